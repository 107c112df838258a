#pragma once

#include "KorvObjectLife.h"
#include "KorvString.h"
#include "KorvVector3.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Korvid {

class OSFILE;

// One playable sound: an OpenAL source with one buffer holding the whole decoded sound.
// Files are read through the file layer: RIFF WAVE (8- or 16-bit PCM, mono or stereo)
// and Ogg Vorbis, told apart by their first bytes (by the extension when those tell
// neither). A sound is positional (placed in the world) or listener-relative. Its sound
// manager watches it (SoundManager::watchSound).
class Sound : public ObjectLife {
public:
    explicit Sound(const String& fileName);
    Sound(const char* data, int size, int channels, int frequency, int bitsPerSample);
    virtual ~Sound();

    void loadFile(String fileName);
    unsigned int loadWAV(const String& fileName);
    unsigned int loadOGG(const String& fileName);
    unsigned int loadBytes(const char* data, int size, int frequency, int channels, int bitsPerSample);

    unsigned int GenSource();
    unsigned int GenSource(unsigned int buffer);

    void Play(bool loop = false);
    void Stop();
    bool isPlaying();

    void setVolume(double newVolume);
    double getVolume() const { return volume; }
    void setPitch(double newPitch);
    double getPitch() const { return pitch; }
    void setReferenceDistance(double distance);
    double getReferenceDistance() const { return referenceDistance; }
    void setMaxDistance(double distance);
    double getMaxDistance() const { return maxDistance; }
    void setPositionalProperties(double referenceDistance, double maxDistance);

    void setIsPositional(bool positional);
    void setSoundPosition(Vector3 position);
    void setSoundVelocity(Vector3 velocity);
    void setSoundDirection(Vector3 direction);

    void setOffset(int offset);
    int getOffset();
    double getPlaybackTime();
    void seekTo(double time);
    double getPlaybackDuration();
    int getSampleLength() const { return sampleLength; }
    // The OpenAL source that plays the sound; 0 before one is made.
    unsigned int getSourceID() const { return soundSource; }
    String getFileName() const { return fileName; }

    // Frees the source and the buffer: the sound plays nothing after. The sound manager frees
    // those of every sound still alive before its context goes.
    void releaseSourceAndBuffer();

    static int checkALError(const String& label);
    static void soundError(const String& message);
    static void soundCheck(bool condition, const String& message);
    static unsigned long readByte32(const unsigned char bytes[4]);
    static unsigned short readByte16(const unsigned char bytes[2]);

private:
    void setNonPositional();
    // The buffer of the file in the format it holds; 0, with a log line, when it is no sound.
    unsigned int loadByFormat(const String& name);
    unsigned int bufferFromPCM(const std::vector<char>& pcm, int frequency, int channels, int bitsPerSample);

    double referenceDistance = 1.0;
    double maxDistance;
    double pitch = 1.0;
    double volume = 1.0;
    String fileName;
    bool sourceCreated = false;
    bool isPositional = false;
    unsigned int buffer = 0;
    unsigned int soundSource = 0;
    int sampleLength = -1;
};

// Stream callbacks of the Ogg Vorbis decoder over the file layer; the stream is an OSFILE.
size_t custom_readfunc(void* destination, size_t size, size_t count, void* stream);
int custom_seekfunc(void* stream, int64_t offset, int origin);
int custom_closefunc(void* stream);
long custom_tellfunc(void* stream);

} // namespace Korvid
