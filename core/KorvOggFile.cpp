/*
 * Decodes a whole Ogg Vorbis stream into memory through the sound code's file callbacks, accepting
 * only mono or stereo.
 */
#include "KorvOggFile.h"

#include "KorvSound.h"
#include "OSBasics.h"

#include <vorbis/vorbisfile.h>

namespace Korvid {

namespace {

constexpr size_t SCRATCH_BYTES = 32768;

} // namespace

bool OggFile::decode(OSFILE* file)
{
    samples.clear();
    const ov_callbacks callbacks = {custom_readfunc, custom_seekfunc, custom_closefunc, custom_tellfunc};
    OggVorbis_File stream;
    if (ov_open_callbacks(file, &stream, nullptr, 0, callbacks) != 0) {
        // A failed open leaves the file to the caller, so it is closed here; after a successful
        // open, ov_clear closes it through the callback.
        OSBasics::close(file);
        error = "LoadOgg: Not an Ogg Vorbis file: ";
        return false;
    }
    vorbis_info* info = ov_info(&stream, -1);
    channels = info ? info->channels : 0;
    sampleRate = info ? static_cast<int>(info->rate) : 0;

    std::vector<char> scratch(SCRATCH_BYTES);
    int bitstream = 0;
    long got;
    while ((got = ov_read(&stream, scratch.data(), static_cast<int>(scratch.size()), 0, 2, 1, &bitstream)) > 0)
        samples.insert(samples.end(), scratch.begin(), scratch.begin() + got);
    ov_clear(&stream);

    // A negative read means damaged data. The test waits until after ov_clear, so a refusal leaks
    // neither decoder nor file.
    if (got < 0 || channels < 1 || channels > 2 || sampleRate <= 0) {
        samples.clear();
        error = "LoadOgg: Corrupt, truncated or unsupported Ogg Vorbis file: ";
        return false;
    }
    return true;
}

} // namespace Korvid
