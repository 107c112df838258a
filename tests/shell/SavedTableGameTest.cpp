// A game's table saved with saveTableIntoFile in the real program: loaded back, it is the table
// saved; killed in the middle of a save, the file is the old table or the new one, whole, and the
// old file is never written into.
#include "KorvObject.h"
#include "TableCases.h"
#include "TanselSession.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using KorvTest::TanselSession;
namespace fs = std::filesystem;

constexpr int kEntries = 200000;

// Saves generation 1 as it loads, and each further generation at a press of S; "saving n"
// is logged as a save begins and "saved n" once it is done.
const char* const kSavingRoom = R"lua(local bridge = project_bridge()
local function save(generation)
	local entries = {}
	for i = 1, 200000 do entries[i] = generation .. ":" .. i end
	debugPrint("saving " .. generation)
	bridge:saveTableIntoFile("big.xml", "big", {generation = generation, entries = entries})
	debugPrint("saved " .. generation)
end
save(1)
generation = 1
keys = {}
function keys:handleEvent(event)
	if event:keyCode() == 115 then
		generation = generation + 1
		save(generation)
	end
end
keys.handler = EventHandler(keys)
bridge:coreServices():getCore():getInput():addEventListener(keys.handler, EVENT.KEYDOWN)
debugPrint("ready to save")
)lua";

// The generation of the table in the file when it is one whole table as the room saves it;
// 0 otherwise.
int wholeTableGeneration(const std::string& path)
{
    Korvid::Object object;
    int generation = 0;
    const Korvid::ObjectEntry* kept = object.loadFromXML(path) ? object.root["generation"] : nullptr;
    const Korvid::ObjectEntry* entries = object.root["entries"];
    if (kept && entries && entries->children.size() == static_cast<size_t>(kEntries)) {
        generation = kept->intVal;
        const std::string prefix = std::to_string(generation) + ":";
        std::vector<bool> seen(kEntries + 1, false);
        for (const Korvid::ObjectEntry* entry : entries->children) {
            const std::string& value = entry->stringVal.getSTLString();
            const int index = value.rfind(prefix, 0) == 0 ? std::atoi(value.c_str() + prefix.size()) : 0;
            if (index < 1 || index > kEntries || seen[index])
                generation = 0;
            else
                seen[index] = true;
        }
    }
    object.root.Clear();
    return generation;
}

// The size of the file at `path`; -1 when there is none.
intmax_t sizeOf(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? static_cast<intmax_t>(status.st_size) : -1;
}

// The largest file the save has written so far: a file the folder did not hold before it, or
// big.xml once its inode or size differs from the old one's.
intmax_t writtenSoFar(const std::string& folder, const std::set<std::string>& before, const struct stat& old)
{
    intmax_t largest = -1;
    for (const auto& item : fs::directory_iterator(folder)) {
        const std::string name = item.path().filename().string();
        if (!before.count(name))
            largest = std::max(largest, sizeOf(item.path().string()));
    }
    struct stat now;
    const std::string target = folder + "/big.xml";
    if (stat(target.c_str(), &now) == 0 && (now.st_ino != old.st_ino || now.st_size != old.st_size))
        largest = std::max(largest, static_cast<intmax_t>(now.st_size));
    return largest;
}

// Where the second save is when the program is killed.
struct KillPoint {
    const char* name;
    // Whether the save has reached the point, given the bytes written so far (-1 for none)
    // and the old file's size.
    bool (*reached)(intmax_t written, intmax_t oldSize);
    // The point is reached once the log holds this text, whatever was written.
    const char* logged = nullptr;
};

const KillPoint kKillPoints[] = {
    {"as the save begins", [](intmax_t, intmax_t) { return false; }, "saving 2"},
    {"once writing has begun", [](intmax_t written, intmax_t) { return written >= 0; }},
    {"with half the file written", [](intmax_t written, intmax_t oldSize) { return written >= oldSize / 2; }},
    {"once the save is done", [](intmax_t, intmax_t) { return false; }, "saved 2"},
};

// Polls the folder until the point is reached or the second save is done (at most a generous
// while); whether the point was reached.
bool waitForPoint(
    TanselSession& session, const KillPoint& point, const std::set<std::string>& before, const struct stat& old)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    for (int poll = 0; std::chrono::steady_clock::now() < giveUp; ++poll) {
        if (point.reached(writtenSoFar(session.folder().path(), before, old), old.st_size))
            return true;
        if (poll % 16 == 0) {
            const std::string text = session.log();
            if (point.logged && text.find(point.logged) != std::string::npos)
                return true;
            if (text.find("saved 2") != std::string::npos)
                return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
}

std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& item : fs::directory_iterator(folder))
        names.insert(item.path().filename().string());
    return names;
}

// Saves the tricky table, loads it back from the file and logs what it got.
const char* const kRoundTripRoom = R"lua(local bridge = project_bridge()
local saved = tricky()
bridge:saveTableIntoFile('tricky.xml', 'tricky', saved)
local back = bridge:loadTableFromFile('tricky.xml', true)
debugPrint('difference: ' .. tostring(back == nil and 'nothing loaded' or differs(saved, back)))
debugPrint(string.format('seen: %s %s, %s %s, %.17g, %d %s, %q, %s', type(back.strings[1]), back.strings[1],
	type(back.strings[3]), back.strings[3], back.numbers[3], #back.mixed, back.mixed.y, back.list[1], back[''] ))
)lua";

TEST(SavedTableRoundTripGame, ATableSavedToAFileLoadsBackEqual)
{
    TanselSession session(TanselSession::debugMode());
    session.writeRoom(
        "saving", {{"onLoad.lua", std::string(KorvTest::kDeepCompare) + KorvTest::kTrickyTable + kRoundTripRoom}});
    session.start();
    ASSERT_TRUE(session.waitForLog("seen: ")) << session.output() << session.log();
    const std::string log = session.log();
    EXPECT_NE(log.find("difference: nil"), std::string::npos) << log;
    EXPECT_NE(
        log.find("seen: string 007, string true, 3000000000, 3 two, \"  padded  \", empty key"), std::string::npos)
        << log;
    session.expectCleanQuit();
}

TEST(SavedTableGame, AKillDuringASaveLeavesTheOldTableOrTheNewWholeAndTheOldFileUnwritten)
{
    for (const KillPoint& point : kKillPoints) {
        SCOPED_TRACE(point.name);
        TanselSession session(TanselSession::debugMode());
        session.writeRoom("saving", {{"onLoad.lua", kSavingRoom}});
        session.start();
        ASSERT_TRUE(session.waitForLog("ready to save")) << session.output() << session.log();
        const std::string target = session.folder().file("big.xml");
        const std::string link = session.folder().file("old-link");
        ASSERT_EQ(wholeTableGeneration(target), 1) << KorvTest::readFile(target).substr(0, 200);
        fs::create_hard_link(target, link);
        const std::string old = KorvTest::readFile(target);
        struct stat oldStatus;
        ASSERT_EQ(stat(target.c_str(), &oldStatus), 0);
        const std::set<std::string> before = namesIn(session.folder().path());

        session.pressKey(XK_s);
        const bool reached = waitForPoint(session, point, before, oldStatus);
        const bool saved = session.log().find("saved 2") != std::string::npos;
        EXPECT_EQ(session.endBySignal(SIGKILL), -1);

        const int generation = wholeTableGeneration(target);
        EXPECT_TRUE(generation == 1 || generation == 2)
            << "reached: " << reached << ", " << sizeOf(target) << " bytes left of " << old.size();
        EXPECT_TRUE(KorvTest::readFile(link) == old) << "the old file was written into";
        if (saved) {
            EXPECT_EQ(generation, 2);
            EXPECT_EQ(namesIn(session.folder().path()), before) << "no file but the saved one is left after a save";
        }
    }
}

} // namespace
