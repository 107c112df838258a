/*
 * Builds sound files in memory as strings of bytes: RIFF WAVE files assembled chunk by chunk, and
 * Ogg Vorbis files encoded with libvorbis. waveFile() nests what riffChunk() returns in an outer
 * RIFF chunk, and squareWave() yields bytes that can serve as its 16-bit data. oggVorbisFile()
 * takes samples instead of bytes and sends its packets through one Ogg stream, from which
 * appendPages() collects the pages.
 */
#include "KorvTestSound.h"

#include "KorvTestSupport.h"

#include <vorbis/vorbisenc.h>

#include <cstring>

namespace KorvTest {

namespace {

// With `flush` even a partly filled page comes out; without it, packets wait in the stream until
// libogg has enough for a page. A page only points into the stream's memory, so its bytes are
// copied before the next call.
void appendPages(ogg_stream_state& stream, std::string& out, bool flush)
{
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
    }
}

} // namespace

std::string riffChunk(const char tag[4], const std::string& payload)
{
    std::string chunk(tag, 4);
    chunk += littleEndian(static_cast<uint32_t>(payload.size()), 4);
    chunk += payload;
    // The size above leaves the pad byte out: a payload of 3 bytes has size 3 but takes 4 + 4 + 3
    // + 1 = 12 bytes.
    if (payload.size() % 2)
        chunk += '\0';
    return chunk;
}

std::string waveFile(const std::string& pcm, int channels, int sampleRate, int bitsPerSample, int formatChunkSize,
    const std::string& chunksBeforeData, uint16_t audioFormat)
{
    // Bytes in one frame: 2 channels of 16 bits give 4, so 44100 frames a second make 176400 bytes
    // a second.
    const int blockAlign = channels * bitsPerSample / 8;
    std::string format = littleEndian(formatChunkSize == 40 ? 0xFFFE : audioFormat, 2) + littleEndian(channels, 2)
        + littleEndian(static_cast<uint32_t>(sampleRate), 4)
        + littleEndian(static_cast<uint32_t>(sampleRate * blockAlign), 4) + littleEndian(blockAlign, 2)
        + littleEndian(bitsPerSample, 2);
    if (formatChunkSize == 18)
        format += littleEndian(0, 2);
    if (formatChunkSize == 40) {
        format += littleEndian(22, 2) + littleEndian(bitsPerSample, 2) + littleEndian(0, 4);
        // The tag field holds 0xFFFE in this form, so the real format opens the 16-byte subformat
        // instead. The explicit 14 keeps the zero bytes, at which a plain C string would end.
        format +=
            littleEndian(audioFormat, 2) + std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    std::string body = "WAVE" + riffChunk("fmt ", format) + chunksBeforeData + riffChunk("data", pcm);
    return "RIFF" + littleEndian(static_cast<uint32_t>(body.size()), 4) + body;
}

std::string squareWave(int frames, int channels, int period)
{
    std::string pcm;
    for (int frame = 0; frame < frames; ++frame) {
        // One level lasts half a period: a period of 4 gives two frames high, then two low.
        int16_t value = (frame / (period / 2)) % 2 ? -32000 : 32000;
        for (int channel = 0; channel < channels; ++channel)
            pcm += littleEndian(static_cast<uint16_t>(value), 2);
    }
    return pcm;
}

std::string oggVorbisFile(const std::vector<int16_t>& interleaved, int channels, int sampleRate)
{
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, channels, sampleRate, 0.4f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    std::string out;
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    // Flushing here makes the audio start on a page of its own, as Vorbis in Ogg requires.
    appendPages(stream, out, true);

    const int frames = static_cast<int>(interleaved.size()) / channels;
    float** buffer = vorbis_analysis_buffer(&dsp, frames);
    for (int frame = 0; frame < frames; ++frame)
        for (int channel = 0; channel < channels; ++channel)
            buffer[channel][frame] = interleaved[static_cast<size_t>(frame * channels + channel)] / 32768.0f;
    vorbis_analysis_wrote(&dsp, frames);
    // Zero frames mark the end of the input; without this the encoder would hold back its last
    // blocks.
    vorbis_analysis_wrote(&dsp, 0);

    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
            ogg_stream_packetin(&stream, &packet);
            appendPages(stream, out, false);
        }
    }
    appendPages(stream, out, true);

    // The info goes last because the encoder state refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace KorvTest
