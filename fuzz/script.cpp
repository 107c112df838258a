#include "KorvFuzz.h"
#include "KorvScriptFuzzer.h"

// Built once per mode (see CMakeLists.txt): KORV_SCRIPT_FUZZ_MODE names the target's mode.

std::vector<KorvFuzz::Bytes> KorvFuzz::seeds()
{
    std::vector<Bytes> made;
    for (unsigned int seed = 1; seed <= 4; ++seed)
        made.push_back(seededChoices(seed, 8192));
    return made;
}

void KorvFuzz::read(const Bytes& input)
{
    runScriptProgram(KORV_SCRIPT_FUZZ_MODE, input);
}
