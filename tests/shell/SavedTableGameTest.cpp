// A game's table saved with saveTableIntoFile in the real program: loaded back, it is the table
// saved; killed in the middle of a save (or ended there by a write past a file size limit), the
// file is the old table or the new one, whole, and the old file is never written into.
#include "CraftedNames.h"
#include "KorvObject.h"
#include "KorvStrictXml.h"
#include "TableCases.h"
#include "TanselSession.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using KorvTest::namesIn;
using KorvTest::TanselSession;
namespace fs = std::filesystem;

// Entries enough for a file of about 500 kB.
constexpr int kEntries = 20000;

// Saves generation 1 as it loads, and each further generation at a press of S; "saving n"
// is logged as a save begins and "saved n" once it is done.
std::string savingRoom()
{
    return "local entryCount = " + std::to_string(kEntries) + "\n" + R"lua(local bridge = project_bridge()
local function save(generation)
	local entries = {}
	for i = 1, entryCount do entries[i] = generation .. ":" .. i end
	debugPrint("saving " .. generation)
	bridge:saveTableIntoFile("big.xml", "big", {generation = generation, entries = entries})
	debugPrint("saved " .. generation)
end
save(1)
generation = 1
)lua" + TanselSession::onKeyS("generation = generation + 1 save(generation)")
        + "debugPrint(\"ready to save\")\n";
}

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

// The largest file the save has written: a file the folder did not hold before it, or big.xml
// once its inode or size differs from the old one's; -1 when there is none.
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

// Where the second save is when the program dies.
struct KillPoint {
    const char* name;
    // Killed once the log holds this text; when null, killed by the write that takes the new file
    // past this share of the old file's size (TanselSession::setFaults).
    const char* logged;
    double share;
};

const KillPoint kKillPoints[] = {
    {"as the save begins", "saving 2", 0},
    {"a third into the new file", nullptr, 1.0 / 3},
    {"two thirds into the new file", nullptr, 2.0 / 3},
    {"once the save is done", "saved 2", 0},
};

// Saves the tricky table, loads it back from the file and logs what it got.
const char* const kRoundTripRoom = R"lua(local bridge = project_bridge()
local saved = tricky()
bridge:saveTableIntoFile('tricky.xml', 'tricky', saved)
local back = bridge:loadTableFromFile('tricky.xml', true)
debugPrint('difference: ' .. tostring(back == nil and 'nothing loaded' or differs(saved, back)))
debugPrint(string.format('seen: %s %s, %s %s, %.17g, %d %s, %q, %s', type(back.strings[1]), back.strings[1],
	type(back.strings[3]), back.strings[3], back.numbers[3], #back.mixed, back.mixed.y, back.list[1], back[''] ))
)lua";

// The file is one XML document, also to readers of namespaces.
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
    const std::string text = KorvTest::readFile(session.folder().file("tricky.xml"));
    EXPECT_TRUE(KorvTest::isOneXmlDocument(text));
    EXPECT_TRUE(KorvTest::isOneNamespacedXmlDocument(text));
}

// Saves tables that the checks before reading once refused, names of one shape, a history as
// deep as the writer keeps tables and a chain at the nesting limit, loads each back and logs what
// it got.
const char* const kShapedAndDeepRoom = R"lua(local bridge = project_bridge()
local function roundTrip(name, saved)
	local wrote = bridge:saveTableIntoFile(name .. '.xml', name, saved)
	local back = bridge:loadTableFromFile(name .. '.xml', true)
	debugPrint(string.format('%s: saved %s, difference %s', name, tostring(wrote),
		tostring(back == nil and 'nothing loaded' or differs(saved, back))))
end
local regions = {}
for i = 1, 40000 do regions[string.format('saves/profile_1/worlds/world_%05d/region.dat', i)] = true end
roundTrip('regions', regions)
roundTrip('history', history(900, 50))
roundTrip('chain', chain(1000))
debugPrint('done')
)lua";

TEST(SavedTableRoundTripGame, NamesOfOneShapeAndDeepTablesSavedToFilesLoadBackEqualFromOneXmlDocumentEach)
{
    TanselSession session(TanselSession::debugMode());
    session.writeRoom("saving",
        {{"onLoad.lua",
            std::string(KorvTest::kDeepCompare) + KorvTest::kHistory + KorvTest::kChain + kShapedAndDeepRoom}});
    session.start();
    ASSERT_TRUE(session.waitForLog("done")) << session.output() << session.log();
    const std::string log = session.log();
    const std::string saved[] = {"regions", "history", "chain"};
    for (const std::string& name : saved)
        EXPECT_NE(log.find(name + ": saved true, difference nil"), std::string::npos) << log;
    session.expectCleanQuit();
    for (const std::string& name : saved) {
        const std::string text = KorvTest::readFile(session.folder().file(name + ".xml"));
        EXPECT_TRUE(KorvTest::isOneXmlDocument(text)) << name;
        EXPECT_TRUE(KorvTest::isOneNamespacedXmlDocument(text)) << name;
    }
}

// Defines dropNames(), which makes and drops 60,000 names of the shape of the asset paths: the
// interpreter holds them until it collects them.
const char* const kDroppedNames = R"lua(
function dropNames()
	local dropped = {}
	for i = 1, 60000 do
		dropped[string.format('media/levels/world_01/chapter_two/stage_assets/background_layers/layer_%06d.png',
			200000 + i)] = i
	end
end
)lua";

// Saves each shape a game makes (TableCases.h) into its own file and says whether it saved, each
// right after the game dropped names of the shape of one of them.
const char* const kSavingShapesRoom = R"lua(local bridge = project_bridge()
for i, shape in ipairs(shapes) do
	dropNames()
	local saved = bridge:saveTableIntoFile('shape' .. i .. '.xml', 'shape', make(shape))
	debugPrint(string.format('saved %d: %s', i, tostring(saved)))
end
debugPrint('done')
)lua";

// Reads each shape's file, right after dropping names, and a file of names made to share a chain,
// and says what it got.
const char* const kReadingShapesRoom = R"lua(local bridge = project_bridge()
for i, shape in ipairs(shapes) do
	dropNames()
	local back = bridge:loadTableFromFile('shape' .. i .. '.xml', true)
	debugPrint(string.format('read %d: %s', i, tostring(back ~= nil and holds(back, shape))))
end
debugPrint('crafted: ' .. tostring(bridge:loadTableFromFile('crafted.xml', true)))
debugPrint('done')
)lua";

// Names of one shape that games make are saved, and the game's next run reads them back whole; a
// file of names made to share one chain, which would take its interpreter many seconds, is read
// until it has cost what a load may and no further, and the log says so.
TEST(SavedTableRoundTripGame, NamesOfOneShapeAGameSavedAreReadByItsNextRunAndCraftedOnesAreNot)
{
    TanselSession saving(TanselSession::debugMode());
    saving.writeRoom(
        "saving", {{"onLoad.lua", std::string(KorvTest::kShapesGamesMake) + kDroppedNames + kSavingShapesRoom}});
    saving.start();
    ASSERT_TRUE(saving.waitForLog("done")) << saving.output() << saving.log();
    const std::string saved = saving.log();
    const int shapes = KorvTest::occurrences(saved, "saved ");
    EXPECT_EQ(KorvTest::occurrences(saved, ": true"), shapes) << saved;
    saving.expectCleanQuit();

    TanselSession reading(TanselSession::debugMode());
    reading.writeRoom(
        "reading", {{"onLoad.lua", std::string(KorvTest::kShapesGamesMake) + kDroppedNames + kReadingShapesRoom}});
    for (int shape = 1; shape <= shapes; ++shape) {
        const std::string name = "shape" + std::to_string(shape) + ".xml";
        reading.folder().write(name, KorvTest::readFile(saving.folder().file(name)));
    }
    reading.folder().write("crafted.xml", KorvTest::listXml(KorvTest::namesOfOneShape(80000, 32, false)));
    reading.start();
    ASSERT_TRUE(reading.waitForLog("done")) << reading.output() << reading.log();
    const std::string log = reading.log();
    EXPECT_EQ(KorvTest::occurrences(log, ": true"), shapes) << log;
    EXPECT_NE(
        log.find("Refused to read crafted.xml: making its table took the interpreter more than "), std::string::npos)
        << log;
    EXPECT_NE(log.find(" seconds of processor\ncrafted: nil"), std::string::npos) << log;
    reading.expectCleanQuit();
}

TEST(SavedTableGame, AKillDuringASaveLeavesTheOldTableOrTheNewWholeAndTheOldFileUnwritten)
{
    for (const KillPoint& point : kKillPoints) {
        SCOPED_TRACE(point.name);
        TanselSession::Setup setup = TanselSession::debugMode();
        setup.faults = true;
        TanselSession session(setup);
        session.writeRoom("saving", {{"onLoad.lua", savingRoom()}});
        session.start();
        ASSERT_TRUE(session.waitForLog("ready to save")) << session.output() << session.log();
        const std::string target = session.folder().file("big.xml");
        const std::string link = session.folder().file("old-link");
        ASSERT_TRUE(session.waitUntil([&] { return wholeTableGeneration(target) == 1; }))
            << KorvTest::readFile(target).substr(0, 200);
        fs::create_hard_link(target, link);
        const std::string old = KorvTest::readFile(target);
        struct stat oldStatus;
        ASSERT_EQ(stat(target.c_str(), &oldStatus), 0);
        const std::set<std::string> before = namesIn(session.folder().path());

        if (point.logged) {
            session.pressKey(XK_s);
            EXPECT_TRUE(session.waitForLog(point.logged)) << session.log();
            EXPECT_EQ(session.endBySignal(SIGKILL), -1);
        } else {
            const auto limit = static_cast<intmax_t>(point.share * static_cast<double>(old.size()));
            session.setFaults("kill-at " + std::to_string(limit) + " big.xml");
            session.pressKey(XK_s);
            EXPECT_EQ(session.waitForExit(), -1) << session.output();
            EXPECT_EQ(writtenSoFar(session.folder().path(), before, oldStatus), limit) << "ended in the new file";
        }
        const bool saved = session.log().find("saved 2") != std::string::npos;

        const int generation = wholeTableGeneration(target);
        EXPECT_TRUE(generation == 1 || generation == 2) << sizeOf(target) << " bytes left of " << old.size();
        EXPECT_TRUE(KorvTest::readFile(link) == old) << "the old file was written into";
        // A save that returned put its file in place, and left no other file.
        if (saved) {
            EXPECT_EQ(generation, 2);
            EXPECT_EQ(namesIn(session.folder().path()), before) << "no file but the saved one is left after a save";
        }
    }
}

} // namespace
