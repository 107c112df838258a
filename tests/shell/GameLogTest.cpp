// The game's log takes lines from any thread: every line reaches it once and whole, whatever
// the other threads write meanwhile.
#include "KorvLogger.h"
#include "ShellTestFixture.h"
#include "terminal.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 4;
constexpr int kLinesEach = 150;
// Longer than any stream's buffer, so that a line written in pieces would show it.
constexpr size_t kLineLength = 20000;

// The line number `index` of the writer `writer`: its name, then one letter of its own.
std::string lineOf(const std::string& writer, int index)
{
    const std::string name = writer + " " + std::to_string(index) + " ";
    return name + std::string(kLineLength - name.size(), static_cast<char>('a' + index % 26));
}

using GameLog = KorvTest::ShellFixture;

TEST_F(GameLog, LinesFromTheEngineOnOtherThreadsAndFromScriptsReachTheLogOnceAndWhole)
{
    startConsole(false);
    std::vector<std::thread> engineThreads;
    for (int thread = 0; thread < kThreads; ++thread) {
        engineThreads.emplace_back([thread] {
            for (int index = 0; index < kLinesEach; ++index)
                Korvid::Logger::logForGame("%s\n", lineOf("engine" + std::to_string(thread), index).c_str());
        });
    }
    ASSERT_TRUE(console->execute("for i = 0, " + std::to_string(kLinesEach - 1)
        + " do local name = 'script ' .. i .. ' '\n"
          "debugPrint(name .. string.rep(string.char(97 + i % 26), "
        + std::to_string(kLineLength) + " - #name)) end"));
    for (std::thread& thread : engineThreads)
        thread.join();

    std::map<std::string, int> seen;
    std::istringstream log(logText());
    for (std::string line; std::getline(log, line);)
        ++seen[line];
    std::vector<std::string> writers = {"script"};
    for (int thread = 0; thread < kThreads; ++thread)
        writers.push_back("engine" + std::to_string(thread));
    size_t expected = 0;
    for (const std::string& writer : writers) {
        for (int index = 0; index < kLinesEach; ++index, ++expected) {
            const auto found = seen.find(lineOf(writer, index));
            ASSERT_NE(found, seen.end()) << writer << " line " << index << " is missing or torn";
            EXPECT_EQ(found->second, 1) << writer << " line " << index;
        }
    }
    EXPECT_EQ(seen.size(), expected) << "no line but the written ones, whole";
}

} // namespace
