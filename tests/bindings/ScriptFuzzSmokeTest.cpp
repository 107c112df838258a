// A short run of the script fuzzer's programs from fixed seeds, in each of the modes the fuzz
// targets run: a fault the fuzzer found, once mended, stays mended.

#include "KorvScriptFuzzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>

namespace KorvFuzz {

void PrintTo(const ScriptFuzzMode& mode, std::ostream* out)
{
    *out << mode.name;
}

} // namespace KorvFuzz

namespace {

constexpr unsigned int SEEDS = 6;
constexpr std::size_t CHOICES = 2048;

// One program a test, so that a fault names its mode and seed.
class ScriptFuzzSmoke : public testing::TestWithParam<std::tuple<KorvFuzz::ScriptFuzzMode, unsigned int>> {};

TEST_P(ScriptFuzzSmoke, TheSeedsProgramRunsToItsEnd)
{
    const auto& [mode, seed] = GetParam();
    if (mode.deletes && !KorvFuzz::tellsFreedObjects())
        GTEST_SKIP() << "without AddressSanitizer the program cannot avoid the handles of freed objects";
    KorvFuzz::runScriptProgram(mode, KorvFuzz::seededChoices(seed, CHOICES));
}

INSTANTIATE_TEST_SUITE_P(Programs, ScriptFuzzSmoke,
    testing::Combine(testing::ValuesIn(KorvFuzz::scriptFuzzModes), testing::Range(1u, SEEDS + 1)),
    [](const auto& info) {
        std::string name = std::string(std::get<0>(info.param).name) + "_" + std::to_string(std::get<1>(info.param));
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
