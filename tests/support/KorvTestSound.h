#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace KorvTest {

// A RIFF WAVE file around the given PCM bytes. `formatChunkSize` 16, 18 or 40 writes the
// plain, extended or extensible form; `chunksBeforeData` are written between 'fmt ' and 'data'.
std::string waveFile(const std::string& pcm, int channels, int sampleRate, int bitsPerSample, int formatChunkSize = 16,
    const std::string& chunksBeforeData = std::string(), uint16_t audioFormat = 1);

// One RIFF chunk: tag, little-endian size, payload and the pad byte of an odd payload.
std::string riffChunk(const char tag[4], const std::string& payload);

// 16-bit PCM bytes of a square wave at full scale.
std::string squareWave(int frames, int channels, int period);

// An Ogg Vorbis file holding the given 16-bit PCM frames.
std::string oggVorbisFile(const std::vector<int16_t>& interleaved, int channels, int sampleRate);

} // namespace KorvTest
