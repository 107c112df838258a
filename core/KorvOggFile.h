#pragma once

#include <string>
#include <vector>

namespace Korvid {

class OSFILE;

// The PCM samples of an Ogg Vorbis file, decoded whole to 16-bit little-endian samples.
// A file that is not Ogg Vorbis, is truncated or corrupt, or has other than one or two
// channels is refused.
class OggFile {
public:
    // Decodes the file from its current position and closes it. True when it holds a
    // playable sound; otherwise `error` says why, in the words of the sound's log lines
    // (the file name follows them).
    bool decode(OSFILE* file);

    int channels = 0;
    int sampleRate = 0;
    std::vector<char> samples;
    std::string error;
};

} // namespace Korvid
