#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Korvid {

// The PCM samples of a RIFF WAVE file. Reading walks the file's chunks, so a longer
// 'fmt ' chunk (18 or 40 bytes) and chunks before the data (LIST and others) are fine;
// a file that is truncated, corrupt or not 8- or 16-bit mono or stereo PCM is refused.
class WaveFile {
public:
    // True when the bytes hold a playable sound; otherwise `error` says why, in the
    // words of the sound's log lines (the file name follows them).
    bool parse(const std::vector<unsigned char>& bytes);

    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    std::vector<char> samples;
    std::string error;

private:
    bool parseFormat(const unsigned char* chunk, uint32_t size);
    bool fail(const char* message);
    bool haveFormat = false;
};

} // namespace Korvid
