/*
 * Seeds two Ogg Vorbis files from one ramp of samples, with different channel counts and rates,
 * and decodes each input that opens.
 */
#include "KorvFuzz.h"

#include "KorvOggFile.h"
#include "KorvTestSound.h"
#include "OSBasics.h"

using namespace Korvid;

std::vector<KorvFuzz::Bytes> KorvFuzz::seeds()
{
    std::vector<int16_t> ramp;
    // The ramp runs from -30000 to 399 * 150 - 30000 = 29850, so the cast to 16 bits loses
    // nothing.
    for (int i = 0; i < 400; ++i)
        ramp.push_back(static_cast<int16_t>(i * 150 - 30000));
    return {KorvTest::oggVorbisFile(ramp, 1, 8000), KorvTest::oggVorbisFile(ramp, 2, 22050)};
}

void KorvFuzz::read(const Bytes& input)
{
    if (OSFILE* file = OSBasics::open(inputFile(input), "rb")) {
        OggFile ogg;
        ogg.decode(file);
    }
}
