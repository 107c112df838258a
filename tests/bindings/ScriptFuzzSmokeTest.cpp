// A short run of the script fuzzer's programs from fixed seeds, in each of the modes the fuzz
// targets run: a fault the fuzzer found, once mended, stays mended.

#include "KorvScriptFuzzer.h"
#include "KorvTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

namespace {

constexpr unsigned int SEEDS = 4;
constexpr std::size_t CHOICES = 8192;

// One program a test, so that a fault names its mode and seed.
class ScriptFuzzSmoke : public testing::TestWithParam<std::tuple<std::string, unsigned int>> {};

TEST_P(ScriptFuzzSmoke, TheSeedsProgramRunsToItsEnd)
{
    const auto& [mode, seed] = GetParam();
    KorvFuzz::runScriptProgram(mode, KorvFuzz::seededChoices(seed, CHOICES));
}

INSTANTIATE_TEST_SUITE_P(Programs, ScriptFuzzSmoke,
    testing::Combine(testing::ValuesIn(KorvFuzz::scriptFuzzModes), testing::Range(1u, SEEDS + 1)),
    [](const auto& info) {
        std::string name = std::get<0>(info.param) + "_" + std::to_string(std::get<1>(info.param));
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// An echoed program runs again on its own: what the programs made and deleted, their handlers
// and frames, as the fuzz target ran them.
TEST(ScriptFuzzEcho, TheEchoedProgramRunsAgain)
{
    KorvTest::TempDir folder;
    const std::string program = folder.file("program.lua");
    ASSERT_EQ(setenv("KORV_SCRIPT_FUZZ_ECHO", program.c_str(), 1), 0);
    KorvFuzz::runScriptProgram("callbacks", KorvFuzz::seededChoices(1, CHOICES));
    unsetenv("KORV_SCRIPT_FUZZ_ECHO");
    const std::string text = KorvTest::readFile(program);
    EXPECT_NE(text.find("function __handleEvent"), std::string::npos);
    EXPECT_NE(text.find("Korvcore.EventHandler"), std::string::npos);
    EXPECT_EQ(KorvFuzz::runScriptFile(program), "");
}

} // namespace
