/*
 * Hands each input to WaveFile::parse straight from memory; the seeds wrap one square wave in
 * differing headers, the last with an added LIST chunk.
 */
#include "KorvFuzz.h"

#include "KorvTestSound.h"
#include "KorvWaveFile.h"

using namespace Korvid;

std::vector<KorvFuzz::Bytes> KorvFuzz::seeds()
{
    const std::string pcm = KorvTest::squareWave(40, 2, 10);
    return {KorvTest::waveFile(pcm, 2, 44100, 16), KorvTest::waveFile(pcm, 1, 8000, 8, 18),
        KorvTest::waveFile(pcm, 2, 22050, 16, 40, KorvTest::riffChunk("LIST", "INFOtest"))};
}

void KorvFuzz::read(const Bytes& input)
{
    WaveFile wave;
    wave.parse(std::vector<unsigned char>(input.begin(), input.end()));
}
