/*
 * Takes the PCM samples out of a WAV file already held in memory. parse checks the RIFF header and
 * then walks the chunks: parseFormat must accept a 'fmt ' chunk before the data chunk is reached,
 * and the first data chunk ends the walk. A refusal passes through fail, which sets the error and
 * empties the samples; the format fields may by then hold values of the refused file.
 */
#include "KorvWaveFile.h"

#include "KorvSound.h"

#include <cstring>

namespace Korvid {

namespace {

constexpr uint16_t formatPCM = 1;
constexpr uint16_t formatExtensible = 0xFFFE;
constexpr uint32_t extensibleFormatSize = 40;
constexpr size_t riffHeaderSize = 12;
constexpr size_t chunkHeaderSize = 8;

bool hasTag(const unsigned char* at, const char* tag)
{
    return std::memcmp(at, tag, 4) == 0;
}

} // namespace

bool WaveFile::fail(const char* message)
{
    error = message;
    samples.clear();
    return false;
}

bool WaveFile::parseFormat(const unsigned char* chunk, uint32_t size)
{
    // The fields read below end at byte 15, so 16 bytes are the least that can be read.
    if (size < 16)
        return fail("Wrong wav file format. This file is not a .wav file ('fmt ' chunk too small, truncated file?): ");
    uint16_t audioFormat = Sound::readByte16(chunk);
    // The extensible form names its sample format in the first two bytes of its sub-format.
    if (audioFormat == formatExtensible && size >= extensibleFormatSize)
        audioFormat = Sound::readByte16(chunk + 24);
    // An extensible chunk shorter than 40 bytes still has 0xFFFE here and is refused.
    if (audioFormat != formatPCM)
        return fail("LoadWav: Wrong wav file format. This file is not a .wav file (audio format is not PCM): ");
    channels = Sound::readByte16(chunk + 2);
    sampleRate = static_cast<int>(Sound::readByte32(chunk + 4));
    bitsPerSample = Sound::readByte16(chunk + 14);
    // Past this check a frame is 1, 2 or 4 bytes, so parse can divide by its size.
    if ((channels != 1 && channels != 2) || (bitsPerSample != 8 && bitsPerSample != 16) || sampleRate <= 0)
        return fail("LoadWav: Unsupported sample format (8- or 16-bit mono or stereo PCM only): ");
    haveFormat = true;
    return true;
}

bool WaveFile::parse(const std::vector<unsigned char>& bytes)
{
    haveFormat = false;
    samples.clear();
    if (bytes.size() < riffHeaderSize)
        return fail("LoadWav: Cannot read wav file ");
    if (!hasTag(bytes.data(), "RIFF"))
        return fail("LoadWav: Wrong wav file format. This file is not a .wav file (no RIFF magic): ");
    if (!hasTag(bytes.data() + 8, "WAVE"))
        return fail("LoadWav: Wrong wav file format. This file is not a .wav file (no WAVE format): ");

    size_t offset = riffHeaderSize;
    // The offset never exceeds the byte count here, so the unsigned subtraction cannot wrap; the
    // break at the loop's end keeps that true.
    while (bytes.size() - offset >= chunkHeaderSize) {
        const unsigned char* header = bytes.data() + offset;
        uint32_t size = static_cast<uint32_t>(Sound::readByte32(header + 4));
        size_t payload = offset + chunkHeaderSize;
        // Compares with the bytes left rather than adding to the offset, so a huge size cannot
        // overflow the sum.
        if (size > bytes.size() - payload)
            return fail("LoadWav: Cannot read wav file ");
        if (hasTag(header, "fmt ") && !parseFormat(bytes.data() + payload, size))
            return false;
        if (hasTag(header, "data")) {
            if (!haveFormat)
                return fail("LoadWav: Wrong wav file format. This file is not a .wav file (no 'fmt ' subchunk): ");
            size_t frameSize = static_cast<size_t>(channels * bitsPerSample / 8);
            // Drops a partial last frame: 10 bytes of 16-bit stereo, at 4 bytes a frame, give 8.
            size_t wholeFrames = size - size % frameSize;
            samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(payload),
                bytes.begin() + static_cast<std::ptrdiff_t>(payload + wholeFrames));
            return true;
        }
        // Chunks are padded to an even length: a 5-byte chunk with its payload at 20 puts the next
        // header at 26. A missing final pad byte takes the offset one past the end.
        offset = payload + size + (size & 1);
        if (offset > bytes.size())
            break;
    }
    if (!haveFormat)
        return fail("LoadWav: Wrong wav file format. This file is not a .wav file (no 'fmt ' subchunk): ");
    return fail("LoadWav: Wrong wav file format. This file is not a .wav file (no data subchunk): ");
}

} // namespace Korvid
