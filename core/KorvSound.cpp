/*
 * Loads a sound file or raw PCM into an OpenAL buffer, attaches it to a source and steers playback
 * through that source. A file that cannot be opened is replaced by the default sound; one that
 * cannot be decoded leaves buffer 0 and a silent source. Volume, pitch and distances are kept in
 * fields as well as on the source, so that a reload can write them to the new one. Calls need a
 * current OpenAL context, and failures are logged, not thrown.
 */
#include "KorvSound.h"

#include "KorvData.h"
#include "KorvLittleEndian.h"
#include "KorvLogger.h"
#include "KorvObjectLife.h"
#include "KorvOggFile.h"
#include "KorvSoundFormat.h"
#include "KorvSoundManager.h"
#include "KorvWaveFile.h"
#include "OSBasics.h"

#include <AL/al.h>

#include <cfloat>
#include <cstdio>

namespace Korvid {

namespace {

const char* const defaultSoundFile = "default/default.wav";

const char* describeALError(ALenum error)
{
    switch (error) {
    case AL_INVALID_NAME:
        return "AL error: a bad name (ID) was passed to an OpenAL function";
    case AL_INVALID_ENUM:
        return "AL error: an invalid enum value was passed to an OpenAL function";
    case AL_INVALID_VALUE:
        return "AL error: an invalid value was passed to an OpenAL function";
    case AL_INVALID_OPERATION:
        return "AL error: the requested operation is not valid";
    case AL_OUT_OF_MEMORY:
        return "AL error: the requested operation resulted in OpenAL running out of memory";
    default:
        return "AL error: unknown error";
    }
}

// Any channel count but 1 is taken as stereo and any depth but 8 as 16 bits, so callers must rule
// out other values beforehand.
ALenum formatFor(int channels, int bitsPerSample)
{
    if (channels == 1)
        return bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

ALfloat al(double value)
{
    return static_cast<ALfloat>(value);
}

// Keeps the value in its field and hands it to the source.
void setSourceValue(ALuint source, ALenum parameter, double& field, double value)
{
    field = value;
    alSourcef(source, parameter, al(value));
}

} // namespace

size_t custom_readfunc(void* destination, size_t size, size_t count, void* stream)
{
    return OSBasics::read(destination, size, count, static_cast<OSFILE*>(stream));
}

// Returns 0 on success and nonzero on failure, as the decoder expects. Without the range check an
// offset of 3000000000 would wrap to a negative 32-bit value and seek to the wrong place.
int custom_seekfunc(void* stream, int64_t offset, int origin)
{
    // The file layer seeks with a 32-bit offset: farther seeks cannot be made.
    if (offset > INT32_MAX || offset < INT32_MIN)
        return -1;
    OSFILE* file = static_cast<OSFILE*>(stream);
    int result = OSBasics::seek(file, static_cast<int32_t>(offset), origin);
    // The decoder wants 0 on success; archive seeks answer nonzero on success.
    if (file->fileType == OS_FILE_ARCHIVE)
        return result ? 0 : -1;
    return result;
}

int custom_closefunc(void* stream)
{
    return OSBasics::close(static_cast<OSFILE*>(stream));
}

long custom_tellfunc(void* stream)
{
    return OSBasics::tell(static_cast<OSFILE*>(stream));
}

Sound::Sound(const String& fileName)
    : maxDistance(FLT_MAX)
{
    SoundManager::watchSound(this);
    // This creates the source, so it has to come before the calls that set properties on it.
    loadFile(fileName);
    setNonPositional();
    alSourcef(soundSource, AL_GAIN, 1.0f);
    alSourcef(soundSource, AL_PITCH, 1.0f);
}

Sound::Sound(const char* data, int size, int channels, int frequency, int bitsPerSample)
    : maxDistance(FLT_MAX)
{
    SoundManager::watchSound(this);
    // loadBytes takes the frequency before the channels, the reverse of this constructor.
    buffer = loadBytes(data, size, frequency, channels, bitsPerSample);
    soundSource = GenSource(buffer);
    setNonPositional();
    // Lets a later loadFile know that there is a source and buffer to free first.
    sourceCreated = true;
    alSourcef(soundSource, AL_GAIN, 1.0f);
    alSourcef(soundSource, AL_PITCH, 1.0f);
}

Sound::~Sound()
{
    announceEnd();
    Logger::log("destroying sound...\n");
    // Nothing to free once the sound manager freed it, and maybe no context to free it in.
    if (soundSource) {
        // The source goes before the buffer, because OpenAL refuses to delete a buffer that is
        // still attached to a source.
        alDeleteSources(1, &soundSource);
        checkALError("destroying sound");
    }
    if (buffer) {
        alDeleteBuffers(1, &buffer);
        checkALError("deleting buffer");
    }
}

// A source at zero relative to the listener sits at the listener, so distance does not weaken it.
// The zeros also wipe any position, velocity or direction left from positional use.
void Sound::setNonPositional()
{
    isPositional = false;
    alSourcei(soundSource, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(soundSource, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(soundSource, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alSource3f(soundSource, AL_DIRECTION, 0.0f, 0.0f, 0.0f);
}

// Zeroing both names keeps the destructor from deleting them again, perhaps after the context has
// gone.
void Sound::releaseSourceAndBuffer()
{
    alDeleteSources(1, &soundSource);
    alDeleteBuffers(1, &buffer);
    soundSource = 0;
    buffer = 0;
}

// The name is taken by value because a file that cannot be opened changes it to the default's,
// which getFileName then reports.
void Sound::loadFile(String name)
{
    // The old pair is freed before the new file is tried, so a reload ends the current playback
    // even if loading fails.
    if (sourceCreated)
        releaseSourceAndBuffer();

    // Opened only to learn whether it can be, then closed; the loaders open it again themselves.
    OSFILE* probe = OSBasics::open(name, "rb");
    if (probe)
        OSBasics::close(probe);
    else
        name = defaultSoundFile;

    buffer = loadByFormat(name);
    fileName = name;

    soundSource = GenSource(buffer);
    // A new source starts with OpenAL's own defaults, so the kept settings are written again: a
    // volume of 0.5 set before a reload stays 0.5.
    alSourcef(soundSource, AL_GAIN, al(volume));
    alSourcef(soundSource, AL_PITCH, al(pitch));
    alSourcef(soundSource, AL_REFERENCE_DISTANCE, al(referenceDistance));
    alSourcef(soundSource, AL_MAX_DISTANCE, al(maxDistance));
    sourceCreated = true;
}

// A result of 0 is still handed to GenSource by loadFile, which then makes a source with nothing
// to play.
unsigned int Sound::loadByFormat(const String& name)
{
    switch (soundFormatOf(name)) {
    case SoundFormat::Wave:
        return loadWAV(name);
    case SoundFormat::OggVorbis:
        return loadOGG(name);
    case SoundFormat::Unknown:
        break;
    }
    soundError("Not a sound file (neither RIFF WAVE nor Ogg Vorbis): " + name);
    return 0;
}

unsigned int Sound::loadWAV(const String& name)
{
    // Reports and clears an error left by earlier calls, so that it is not blamed on this buffer.
    checkALError("loadWAV: pre-generate buffer");
    Data file;
    if (!file.loadFromFile(name)) {
        soundError("LoadWav: Could not load wav from " + name);
        return 0;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.getData());
    WaveFile wave;
    if (!wave.parse(std::vector<unsigned char>(bytes, bytes + file.dataSize))) {
        soundError(String(wave.error) + name);
        return 0;
    }
    return loadBytes(
        wave.samples.data(), static_cast<int>(wave.samples.size()), wave.sampleRate, wave.channels, wave.bitsPerSample);
}

unsigned int Sound::loadOGG(const String& name)
{
    OSFILE* file = OSBasics::open(name, "rb");
    if (!file) {
        soundError("Error loading OGG file!\n");
        return 0;
    }
    OggFile ogg;
    // decode closes the file whether it succeeds or not, so there is no close here.
    if (!ogg.decode(file)) {
        soundError(String(ogg.error) + name);
        return 0;
    }
    unsigned int oggBuffer = bufferFromPCM(ogg.samples, ogg.sampleRate, ogg.channels, 16);
    // Two bytes make one sample, counted over both channels: a second of stereo at 44100 Hz is
    // 176400 bytes and gives 88200.
    sampleLength = static_cast<int>(ogg.samples.size() / 2);
    return oggBuffer;
}

unsigned int Sound::bufferFromPCM(const std::vector<char>& pcm, int frequency, int channels, int bitsPerSample)
{
    unsigned int newBuffer = 0;
    alGenBuffers(1, &newBuffer);
    alBufferData(
        newBuffer, formatFor(channels, bitsPerSample), pcm.data(), static_cast<ALsizei>(pcm.size()), frequency);
    // The field is set as well as the result returned, so that the sound owns the buffer and its
    // destructor can free it.
    buffer = newBuffer;
    return newBuffer;
}

unsigned int Sound::loadBytes(const char* data, int size, int frequency, int channels, int bitsPerSample)
{
    // Counts samples over all channels, so 4000 bytes at 16 bits give 2000. Sounds of 8 bits get
    // -1 in place of a count.
    sampleLength = bitsPerSample > 8 ? size / (bitsPerSample / 8) : -1;
    checkALError("LoadBytes: pre-generate buffer");
    alGenBuffers(1, &buffer);
    checkALError("LoadBytes: generate buffer");
    // A failed check is only logged, and loading carries on.
    soundCheck(buffer != 0, "LoadBytes: Did not generate buffer");
    alBufferData(buffer, formatFor(channels, bitsPerSample), data, size, frequency);
    checkALError("LoadBytes: load buffer data");
    return buffer;
}

unsigned int Sound::GenSource()
{
    // Drops any pending error, so that the checks below report only what happens here.
    alGetError();
    unsigned int source = 0;
    alGenSources(1, &source);
    checkALError("Generating sources");
    alSourcef(source, AL_PITCH, 1.0f);
    alSourcef(source, AL_GAIN, 1.0f);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alSourcei(source, AL_LOOPING, AL_FALSE);
    checkALError("Setting source properties");
    return source;
}

// Builds on the plain overload and then attaches the buffer. Buffer 0 is valid and means that none
// is attached.
unsigned int Sound::GenSource(unsigned int sourceBuffer)
{
    alGetError();
    unsigned int source = GenSource();
    alSourcei(source, AL_BUFFER, static_cast<ALint>(sourceBuffer));
    checkALError("Setting source buffer");
    return source;
}

// Looping is set on each call, so Play() after Play(true) no longer loops. Playing a sound that is
// already playing starts it again from the beginning.
void Sound::Play(bool loop)
{
    alSourcei(soundSource, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    checkALError("Play: loop");
    alSourcePlay(soundSource);
    checkALError("Play: play");
}

void Sound::Stop()
{
    alSourceStop(soundSource);
    checkALError("Stop");
}

bool Sound::isPlaying()
{
    // Starting from 0, which is not a state, makes a failed query count as not playing.
    ALint state = 0;
    alGetSourcei(soundSource, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void Sound::setVolume(double newVolume)
{
    setSourceValue(soundSource, AL_GAIN, volume, newVolume);
}

void Sound::setPitch(double newPitch)
{
    setSourceValue(soundSource, AL_PITCH, pitch, newPitch);
}

void Sound::setReferenceDistance(double distance)
{
    setSourceValue(soundSource, AL_REFERENCE_DISTANCE, referenceDistance, distance);
}

void Sound::setMaxDistance(double distance)
{
    setSourceValue(soundSource, AL_MAX_DISTANCE, maxDistance, distance);
}

void Sound::setPositionalProperties(double reference, double maximum)
{
    setReferenceDistance(reference);
    setMaxDistance(maximum);
}

void Sound::setIsPositional(bool positional)
{
    if (!positional) {
        setNonPositional();
        return;
    }
    // Only the listener-relative flag changes here. Position, velocity and direction stay at zero
    // until they are set.
    isPositional = true;
    alSourcei(soundSource, AL_SOURCE_RELATIVE, AL_FALSE);
}

// While the sound is not positional the value is dropped, not remembered, so setIsPositional(true)
// has to come first. Velocity and direction follow the same rule.
void Sound::setSoundPosition(Vector3 position)
{
    if (isPositional)
        alSource3f(soundSource, AL_POSITION, al(position.x), al(position.y), al(position.z));
}

void Sound::setSoundVelocity(Vector3 velocity)
{
    if (isPositional)
        alSource3f(soundSource, AL_VELOCITY, al(velocity.x), al(velocity.y), al(velocity.z));
}

void Sound::setSoundDirection(Vector3 direction)
{
    if (isPositional)
        alSource3f(soundSource, AL_DIRECTION, al(direction.x), al(direction.y), al(direction.z));
}

void Sound::setOffset(int offset)
{
    alSourcei(soundSource, AL_SAMPLE_OFFSET, offset);
}

int Sound::getOffset()
{
    // Stays -1 when the query fails, which tells failure apart from the start of the sound.
    ALint offset = -1;
    alGetSourcei(soundSource, AL_SAMPLE_OFFSET, &offset);
    return offset;
}

double Sound::getPlaybackTime()
{
    ALfloat time = 0.0f;
    alGetSourcef(soundSource, AL_SEC_OFFSET, &time);
    return time;
}

// A time past the end is ignored, not clamped: on a sound of 2 seconds, seekTo(2.5) changes
// nothing. Without a buffer the duration is 0, so any later time is ignored.
void Sound::seekTo(double time)
{
    if (time <= getPlaybackDuration())
        alSourcef(soundSource, AL_SEC_OFFSET, al(time));
}

// Works from the buffer attached to the source, so the answer holds for files and raw data alike.
double Sound::getPlaybackDuration()
{
    ALint sourceBuffer = 0, size = 0, channels = 0, bits = 0, frequency = 0;
    alGetSourcei(soundSource, AL_BUFFER, &sourceBuffer);
    ALuint bufferName = static_cast<ALuint>(sourceBuffer);
    // Asking about buffer 0 would leave an error pending for the next check to report.
    if (bufferName == 0)
        return 0.0;
    alGetBufferi(bufferName, AL_SIZE, &size);
    alGetBufferi(bufferName, AL_CHANNELS, &channels);
    alGetBufferi(bufferName, AL_BITS, &bits);
    alGetBufferi(bufferName, AL_FREQUENCY, &frequency);
    // Either value being zero would make one of the divisions below divide by zero.
    if (channels * bits == 0 || frequency == 0)
        return 0.0;
    // Bytes become bits, then frames: 176400 bytes of 16-bit stereo are 1411200 / 32 = 44100
    // frames, one second at 44100 Hz. The product is 64-bit because sizes from 268435456 bytes
    // would overflow an int.
    long long samples = static_cast<long long>(size) * 8 / (channels * bits);
    return static_cast<double>(samples) / frequency;
}

// alGetError also clears the error, so a check covers the calls since the one before, and the
// label should name the step just made. The result is nonzero on failure.
int Sound::checkALError(const String& label)
{
    ALenum error = alGetError();
    if (error != AL_NO_ERROR)
        soundError(label + ": " + describeALError(error));
    return error;
}

void Sound::soundError(const String& message)
{
    Logger::log("SOUND ERROR: %s\n", message.c_str());
}

void Sound::soundCheck(bool condition, const String& message)
{
    if (!condition)
        soundError(message);
}

// The lowest byte comes first: hexadecimal 44 AC 00 00 gives 44100.
unsigned long Sound::readByte32(const unsigned char bytes[4])
{
    return readLittleEndian<uint32_t>(bytes);
}

unsigned short Sound::readByte16(const unsigned char bytes[2])
{
    return readLittleEndian<uint16_t>(bytes);
}

} // namespace Korvid
