// What a game maker sees of a script's saves in the real program: each save says whether it
// saved, a failed one says why in one line of the log (and nowhere else), and a save replaces
// only what it should.
#include "KorvReplacingFile.h"
#include "KorvStrictXml.h"
#include "TanselSession.h"

#include <X11/keysym.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using KorvTest::namesIn;
using KorvTest::occurrences;
using KorvTest::TanselSession;
namespace fs = std::filesystem;

const char* const kKinds[] = {"table", "grid", "scene", "image", "mesh", "data", "config"};

// The line of the text that holds `part`, or "" when none does.
std::string lineWith(const std::string& text, const std::string& part)
{
    const size_t found = text.find(part);
    if (found == std::string::npos)
        return {};
    const size_t start = text.rfind('\n', found) + 1;
    return text.substr(start, text.find('\n', found) - start);
}

// The saves of each kind a script makes, in `saves`, each taking its path.
const char* const kSavesOfEveryKind = R"lua(local bridge = project_bridge()
saves = {
	table = function(path) return bridge:saveTableIntoFile(path, "t", {a = 1}) end,
	grid = function(path) return type_automaton():save_text(path) end,
	scene = function(path) return Scene():saveScene(path) end,
	image = function(path) return Image("default/white.png"):savePNG(path) end,
	mesh = function(path)
		local mesh = Mesh(0)
		mesh:createBox(1, 1, 1)
		return mesh:saveToFile(path)
	end,
	data = function(path)
		local data = Data()
		data:setFromString("bytes", 0)
		return data:saveToFile(path)
	end,
	config = function(path)
		local config = Config()
		config:setStringValue("g", "k", "v")
		return config:saveConfig("g", path)
	end,
}
)lua";

// Each kind of save a script makes, to "<kind>.out" and to "<kind>.blocked", logging
// "<kind> saved <first result> <second result>"; then the level record.
const char* const kEverySave = R"lua(local bridge = project_bridge()
for kind, save in pairs(saves) do
	debugPrint(kind .. " saved " .. tostring(save(kind .. ".out")) .. " " .. tostring(save(kind .. ".blocked")))
end
debugPrint("level saved " .. tostring(bridge:set_saved_level(4)))
debugPrint("every save made")
)lua";

TEST(GameSaves, EverySaveAScriptMakesSaysWhetherItSavedAndAFailedOneSaysWhyInOneLineOfTheLog)
{
    TanselSession session(TanselSession::debugMode());
    for (const std::string kind : kKinds)
        fs::create_directory(session.folder().file(kind + ".blocked"));
    session.writeRoom("g", {{"screen", "Screen"}, {"onLoad.lua", std::string(kSavesOfEveryKind) + kEverySave}});
    session.start();
    ASSERT_TRUE(session.waitForLog("every save made")) << session.output() << session.log();
    session.expectCleanQuit();
    // Each line after a line end, the first too.
    const std::string log = "\n" + session.log();
    for (const std::string kind : kKinds) {
        SCOPED_TRACE(kind);
        EXPECT_NE(log.find("\n" + kind + " saved true false\n"), std::string::npos) << log;
        EXPECT_TRUE(fs::is_regular_file(session.folder().file(kind + ".out")));
        EXPECT_EQ(occurrences(log, kind + ".blocked"), 1) << log;
        EXPECT_NE(lineWith(log, kind + ".blocked").find(": Is a directory"), std::string::npos) << log;
    }
    EXPECT_NE(log.find("\nlevel saved true\n"), std::string::npos) << log;
    EXPECT_NE(KorvTest::readFile(session.folder().file("save.xml")).find("priority=\"4\""), std::string::npos);
    EXPECT_EQ(session.output().find(".blocked"), std::string::npos) << "in the log only:\n" << session.output();
}

// The saves of a game whose folder "locked" is set up read-only with its save file writable,
// run without root's override of file permissions.
const char* const kReplacingSaves = R"lua(local bridge = project_bridge()
for _, path in ipairs({"kept.xml", "linked.xml", "locked/best.xml", "locked/new.xml", "readonly.xml"}) do
	debugPrint(path .. " saved " .. tostring(bridge:saveTableIntoFile(path, "t", {path = path})))
end
debugPrint("every save made")
)lua";

TEST(GameSaves, ASaveKeepsTheFilesModeOwnerAndLinkAndWritesInPlaceWhereItCannotMakeANewFile)
{
    TanselSession::Setup setup = TanselSession::debugMode();
    setup.fileOverride = false;
    TanselSession session(setup);
    const KorvTest::TempDir& folder = session.folder();
    const bool root = geteuid() == 0;
    // Another owner's, which the game writes as a member of its group.
    folder.write("kept.xml", "<t/>");
    ASSERT_EQ(chmod(folder.file("kept.xml").c_str(), 0660), 0);
    if (root) {
        ASSERT_EQ(chown(folder.file("kept.xml").c_str(), 4321, getegid()), 0);
    }
    fs::create_directory(folder.file("saves"));
    fs::create_symlink("saves/linked.xml", folder.file("linked.xml"));
    folder.write("locked/best.xml", "<t/>");
    fs::permissions(folder.file("locked"), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
        fs::perm_options::remove);
    folder.write("readonly.xml", "<t/>");
    fs::permissions(folder.file("readonly.xml"), fs::perms::owner_read);
    session.writeRoom("g", {{"screen", "Screen"}, {"onLoad.lua", kReplacingSaves}});
    session.start();
    EXPECT_TRUE(session.waitForLog("every save made")) << session.output() << session.log();
    // Every file a save put on its way to the disk is in place once the program has ended.
    session.expectCleanQuit();
    // Each line after a line end, the first too.
    const std::string log = "\n" + session.log();

    EXPECT_NE(log.find("\nkept.xml saved true\n"), std::string::npos) << log;
    struct stat status;
    ASSERT_EQ(stat(folder.file("kept.xml").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0660u);
    if (root) {
        EXPECT_EQ(status.st_uid, 4321u);
    }

    EXPECT_NE(log.find("\nlinked.xml saved true\n"), std::string::npos) << log;
    EXPECT_TRUE(fs::is_symlink(folder.file("linked.xml")));
    EXPECT_NE(KorvTest::readFile(folder.file("saves/linked.xml")).find("path=\"linked.xml\""), std::string::npos);

    EXPECT_NE(log.find("\nlocked/best.xml saved true\n"), std::string::npos) << log;
    EXPECT_NE(KorvTest::readFile(folder.file("locked/best.xml")).find("path=\"locked/best.xml\""), std::string::npos);
    EXPECT_NE(log.find("\nlocked/new.xml saved false\n"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(folder.file("locked/new.xml")));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.file("locked")), fs::directory_iterator()), 1);

    EXPECT_NE(log.find("\nreadonly.xml saved false\n"), std::string::npos) << log;
    EXPECT_EQ(KorvTest::readFile(folder.file("readonly.xml")), "<t/>");
    EXPECT_EQ(occurrences(log, "Error saving xml file: "), 2) << log;
    EXPECT_NE(log.find("Error saving xml file: locked/new.xml: Permission denied\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Error saving xml file: readonly.xml: Permission denied\n"), std::string::npos) << log;
    fs::permissions(folder.file("locked"), fs::perms::owner_all);
}

// Each kind of save a script makes, to "<kind>.out", logging "<kind> saved <result>"; then the
// level record.
const char* const kSaveEachOnce = R"lua(local bridge = project_bridge()
for kind, save in pairs(saves) do
	debugPrint(kind .. " saved " .. tostring(save(kind .. ".out")))
end
debugPrint("level saved " .. tostring(bridge:set_saved_level(4)))
debugPrint("every save made")
)lua";

TEST(GameSaves, ASaveWhoseBytesTheDiskRefusesFailsSaysWhyAndLeavesTheOldFile)
{
    TanselSession::Setup setup = TanselSession::debugMode();
    setup.faults = true;
    TanselSession session(setup);
    for (const std::string kind : kKinds)
        session.folder().write(kind + ".out", "old " + kind);
    session.folder().write("save.xml", "<marrowby_save priority=\"1\" file=\"x\"/>");
    const std::string oldRecord = KorvTest::readFile(session.folder().file("save.xml"));
    session.writeRoom("g", {{"screen", "Screen"}, {"onLoad.lua", std::string(kSavesOfEveryKind) + kSaveEachOnce}});
    session.setFaults("sync fail");
    const std::set<std::string> before = namesIn(session.folder().path());
    session.start();
    ASSERT_TRUE(session.waitForLog("every save made")) << session.output() << session.log();
    const std::string log = "\n" + session.log();
    for (const std::string kind : kKinds) {
        SCOPED_TRACE(kind);
        EXPECT_NE(log.find("\n" + kind + " saved false\n"), std::string::npos) << log;
        EXPECT_EQ(occurrences(log, kind + ".out"), 1) << log;
        EXPECT_NE(lineWith(log, kind + ".out").find("Input/output error"), std::string::npos) << log;
        EXPECT_EQ(KorvTest::readFile(session.folder().file(kind + ".out")), "old " + kind);
    }
    EXPECT_NE(log.find("\nlevel saved false\n"), std::string::npos) << log;
    EXPECT_NE(lineWith(log, "save.xml").find("Input/output error"), std::string::npos) << log;
    EXPECT_EQ(KorvTest::readFile(session.folder().file("save.xml")), oldRecord);
    session.setFaults("");
    session.expectCleanQuit();
    std::set<std::string> after = namesIn(session.folder().path());
    after.erase("debug_log.txt");
    after.erase("output.txt");
    EXPECT_EQ(after, before) << "no new file is left beside the old ones";
}

// On a disk slow to take each file, the game saves and then does to its files what games do:
// removes one, rotates a backup, writes one itself with Lua's io, renames the folder of one, and
// reads one back through the engine. It logs what it reads at once.
const char* const kSavesThenFileOperations = R"lua(local bridge = project_bridge()
local function save(path, value) return bridge:saveTableIntoFile(path, "t", {v = value}) end
local function read(path)
	local file = io.open(path, "rb")
	if not file then return "nothing" end
	local text = file:read("*a")
	file:close()
	return text
end
save("first.xml", "first")
save("deleted.xml", "deleted")
os.remove("deleted.xml")
debugPrint("deleted.xml holds " .. read("deleted.xml"))
save("slot.xml", "A")
os.rename("slot.xml", "slot.bak")
save("slot.xml", "B")
save("mine.xml", "engine")
local mine = io.open("mine.xml", "wb")
mine:write("written by the game")
mine:close()
save("folder/inner.xml", "inner")
os.rename("folder", "moved")
save("again.xml", "again")
debugPrint("again.xml reads back " .. bridge:loadTableFromFile("again.xml", true).v)
debugPrint("file operations done")
)lua";

// What a save that said true wrote is in place at once, for Lua's io and os as for the engine:
// a slow disk delays the game, never the order of its saves and its own file operations.
TEST(GameSaves, OnASlowDiskEverySaveIsInPlaceWhenItReturnsBeforeTheGamesNextFileOperation)
{
    TanselSession::Setup setup = TanselSession::debugMode();
    setup.faults = true;
    TanselSession session(setup);
    session.folder().write("folder/kept.txt", "kept");
    session.writeRoom("g", {{"screen", "Screen"}, {"onLoad.lua", kSavesThenFileOperations}});
    session.setFaults("sync delay 300");
    session.start();
    ASSERT_TRUE(session.waitForLog("file operations done")) << session.output() << session.log();
    session.setFaults("");
    EXPECT_NE(session.log().find("deleted.xml holds nothing"), std::string::npos) << session.log();
    EXPECT_NE(session.log().find("again.xml reads back again"), std::string::npos) << session.log();
    session.expectCleanQuit();

    const auto holds = [&](const std::string& name, const std::string& value) {
        return KorvTest::readFile(session.folder().file(name)).find("v=\"" + value + "\"") != std::string::npos;
    };
    EXPECT_FALSE(fs::exists(session.folder().file("deleted.xml"))) << "a removed save stays removed";
    EXPECT_TRUE(holds("slot.bak", "A")) << KorvTest::readFile(session.folder().file("slot.bak"));
    EXPECT_TRUE(holds("slot.xml", "B")) << KorvTest::readFile(session.folder().file("slot.xml"));
    EXPECT_EQ(KorvTest::readFile(session.folder().file("mine.xml")), "written by the game");
    EXPECT_FALSE(fs::exists(session.folder().file("folder")));
    EXPECT_TRUE(holds("moved/inner.xml", "inner"));
    EXPECT_EQ(namesIn(session.folder().file("moved")), (std::set<std::string>{"inner.xml", "kept.txt"}));
    EXPECT_EQ(session.log().find("Error saving"), std::string::npos) << session.log();
}

// New files that saves cut short by a kill left beside a target (hidden, named for it) are
// removed by the next save of that target; a file that another program's save still writes (it
// holds its lock), a file of another target and the game's own hidden files stay.
TEST(GameSaves, TheNextSaveOfAFileRemovesWhatKilledSavesOfItLeftBesideIt)
{
    TanselSession session(TanselSession::debugMode());
    const std::vector<std::string> leftovers = {".slot.xml.0123456789abcdef", ".slot.xml.fedcba9876543210"};
    const std::set<std::string> kept = {
        ".slot.xml.0123456789abcdeg", ".slot.xml.keep", ".other.xml.0123456789abcdef", ".slot.xml.00000000000000001"};
    for (const std::string& name : leftovers)
        session.folder().write(name, "<t v=\"cut sho");
    for (const std::string& name : kept)
        session.folder().write(name, "mine");
    const std::string writing = ".slot.xml.aaaaaaaaaaaaaaaa";
    session.folder().write(writing, "being written");
    const int lock = open(session.folder().file(writing).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    session.writeRoom("g",
        {{"screen", "Screen"},
            {"onLoad.lua",
                "debugPrint('saved ' .. tostring(project_bridge():saveTableIntoFile("
                "'slot.xml', 't', {v = 1})))\n"}});
    session.start();
    ASSERT_TRUE(session.waitForLog("saved true")) << session.output() << session.log();
    session.expectCleanQuit();
    close(lock);
    std::set<std::string> expected = kept;
    expected.insert(writing);
    for (const std::string& name : namesIn(session.folder().path())) {
        if (name[0] == '.') {
            EXPECT_TRUE(expected.erase(name)) << name << " was left";
        }
    }
    EXPECT_TRUE(expected.empty()) << "a file that was not a leftover was removed";
}

// The game's save of "slot.xml", which logs whether it saved.
const char* const kSlotSave =
    "debugPrint('saved ' .. tostring(project_bridge():saveTableIntoFile('slot.xml', 't', {v = 'game'})))\n";

// The game whose save of "slot.xml" meets the fault, as the program starts.
void startSlotSave(TanselSession& session, const std::string& fault)
{
    session.writeRoom("g", {{"screen", "Screen"}, {"onLoad.lua", kSlotSave}});
    session.setFaults(fault);
    session.start();
}

// Debug mode, with the faults of tests/preload.
TanselSession::Setup withFaults()
{
    TanselSession::Setup setup = TanselSession::debugMode();
    setup.faults = true;
    return setup;
}

// Another program's first save of a file, whose sweep of leftovers comes at any moment of the
// game's save of it (here between the creation of the new file and its lock, and between its sync
// and its rename), leaves the game's new file: the game's save stands, and comes after the other.
TEST(GameSaves, AnotherProgramsFirstSaveOfAFileLeavesTheGamesSaveInProgressWhole)
{
    for (const std::string moment : {"lock stall .slot.xml.", "rename stall .slot.xml."}) {
        SCOPED_TRACE(moment);
        TanselSession session(withFaults());
        startSlotSave(session, moment);
        ASSERT_TRUE(session.waitForStall()) << session.output() << session.log();
        // This test program is the other program.
        EXPECT_TRUE(Korvid::ReplacingFile::replace(session.folder().file("slot.xml"), "theirs", 6));
        session.setFaults("");
        ASSERT_TRUE(session.waitForLog("saved ")) << session.output() << session.log();
        EXPECT_NE(session.log().find("saved true\n"), std::string::npos) << session.log();
        EXPECT_NE(KorvTest::readFile(session.folder().file("slot.xml")).find("v=\"game\""), std::string::npos);
        session.expectCleanQuit();
        for (const std::string& name : namesIn(session.folder().path()))
            EXPECT_NE(name[0], '.') << name << " was left";
    }
}

// A sweep removes a leftover only while its name still names it: a new file of another program's
// save that took the name (a clash of the names' random digits) after the sweep opened the
// leftover stays, though the leftover that the sweep locks is no longer there.
TEST(GameSaves, TheSweepOfALeftoverLeavesTheNewFileThatTookItsName)
{
    TanselSession session(withFaults());
    const std::string name = ".slot.xml.0123456789abcdef";
    session.folder().write(name, "<t v=\"cut sho");
    startSlotSave(session, "lock stall " + name);
    ASSERT_TRUE(session.waitForStall()) << session.output() << session.log();
    ASSERT_EQ(unlink(session.folder().file(name).c_str()), 0);
    session.folder().write(name, "being written");
    const int lock = open(session.folder().file(name).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    session.setFaults("");
    EXPECT_TRUE(session.waitForLog("saved true\n")) << session.output() << session.log();
    session.expectCleanQuit();
    close(lock);
    EXPECT_EQ(KorvTest::readFile(session.folder().file(name)), "being written");
}

// A table of about 200 kB saved when S is pressed, as "big.xml", logging the result and then that
// the game went on.
const std::string kBigSaveOnKey = TanselSession::onKeyS(R"lua(local rows = {}
		for i = 1, 10000 do rows[i] = "row " .. i end
		debugPrint("big saved " .. tostring(project_bridge():saveTableIntoFile("big.xml", "t", rows)))
		debugPrint("the game goes on"))lua")
    + "debugPrint(\"ready to save\")\n";

TEST(GameSaves, ASavePastTheFileSizeLimitFailsSaysWhyAndTheGameGoesOn)
{
    TanselSession session(TanselSession::debugMode());
    session.writeRoom("g", {{"screen", "Screen"}, {"onLoad.lua", kBigSaveOnKey}});
    session.start();
    ASSERT_TRUE(session.waitForLog("ready to save")) << session.output() << session.log();
    const std::set<std::string> before = namesIn(session.folder().path());
    session.limitFileSize(20 * 1024);
    session.pressKey(XK_s);
    ASSERT_TRUE(session.waitForLog("the game goes on")) << session.output() << session.log();
    const std::string log = "\n" + session.log();
    EXPECT_NE(log.find("\nbig saved false\n"), std::string::npos) << log;
    EXPECT_NE(lineWith(log, "big.xml").find("File too large"), std::string::npos) << log;
    EXPECT_EQ(namesIn(session.folder().path()), before) << "no unfinished file is left";
    session.expectCleanQuit();
}

// A named pipe in a save's place: with nothing reading it, the save fails at once; with a reader
// that reads nothing, once the pipe has taken no byte for a second. Either way the game goes on.
TEST(GameSaves, ASaveIntoAPipeThatNothingReadsFailsSaysWhyAndTheGameGoesOn)
{
    TanselSession session(TanselSession::debugMode());
    session.writeRoom("g", {{"screen", "Screen"}, {"onLoad.lua", kBigSaveOnKey}});
    const std::string pipe = session.folder().file("big.xml");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    session.start();
    ASSERT_TRUE(session.waitForLog("ready to save")) << session.output() << session.log();
    session.pressKey(XK_s);
    ASSERT_TRUE(session.waitForLog("the game goes on")) << session.output() << session.log();
    EXPECT_NE(session.log().find("big saved false"), std::string::npos) << session.log();
    EXPECT_NE(lineWith(session.log(), "big.xml").find("No such device or address"), std::string::npos) << session.log();

    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    session.pressKey(XK_s);
    ASSERT_TRUE(session.waitForLog("the game goes on", 2)) << session.output() << session.log();
    EXPECT_EQ(occurrences(session.log(), "big saved false"), 2) << session.log();
    EXPECT_EQ(occurrences(session.log(), "Resource temporarily unavailable"), 1) << session.log();
    close(reader);
    session.expectCleanQuit();
}

// What a save cannot keep is said in the game's log: a file name holding a zero byte is refused
// (no file is written under the name up to it), and a table inside itself is saved without its
// inner copy.
const char* const kOddSaves = R"lua(local bridge = project_bridge()
debugPrint("table saved " .. tostring(bridge:saveTableIntoFile("slot\0two.xml", "t", {a = 1})))
debugPrint("image saved " .. tostring(Image("default/white.png"):savePNG("shot\0two.png")))
local loop = {a = 1}
loop.self = loop
debugPrint("loop saved " .. tostring(bridge:saveTableIntoFile("loop.xml", "t", loop)))
debugPrint("every save made")
)lua";

TEST(GameSaves, WhatASaveCannotKeepIsSaidInTheGamesLog)
{
    TanselSession session(TanselSession::debugMode());
    session.writeRoom("g", {{"screen", "Screen"}, {"onLoad.lua", kOddSaves}});
    session.start();
    ASSERT_TRUE(session.waitForLog("every save made")) << session.output() << session.log();
    const std::string log = "\n" + session.log();
    EXPECT_NE(log.find("\ntable saved false\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\nimage saved false\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Refused to write \"slot\\0two.xml\": a file name cannot hold a zero byte"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Refused to write \"shot\\0two.png\": a file name cannot hold a zero byte"), std::string::npos)
        << log;
    EXPECT_FALSE(fs::exists(session.folder().file("slot")));
    EXPECT_FALSE(fs::exists(session.folder().file("shot")));
    EXPECT_NE(log.find("\nloop saved true\n"), std::string::npos) << log;
    EXPECT_NE(log.find("A table that contains itself is converted without its inner copy"), std::string::npos) << log;
    session.expectCleanQuit();
}

// A config of keys and texts of every kind a script gives, saved and loaded back by a new config;
// each text that comes back otherwise is logged.
const char* const kAnyConfig = R"lua(local cases = {
	{'high score', '10'}, {'<b a="1">&amp;', '<i>'}, {'a:b', 'x'}, {'', 'no name'}, {'1st', 'first'},
	{'tab\there\1', 'bell\7 and escape\27[0m'}, {'\255\254', 'caf\233'}, {'caf\195\169', '\226\130\172 5'},
	{'padded', '  two  spaces  '}, {'empty', ''}, {'level', '3'}, {'zero\0byte', 'nul\0and after'}, {'zero', 'its own'},
}
local config = Config()
for _, case in ipairs(cases) do config:setStringValue('scores', case[1], case[2]) end
local saved = config:saveConfig('scores', 'scores.xml')
local loaded = Config()
local read = loaded:loadConfig('scores', 'scores.xml')
local differing = 0
for _, case in ipairs(cases) do
	local back = loaded:getStringValue('scores', case[1])
	if back ~= case[2] then
		differing = differing + 1
		debugPrint(string.format('%q came back as %q', case[2], back))
	end
end
debugPrint('config saved ' .. tostring(saved) .. ', loaded ' .. tostring(read) .. ', ' .. differing .. ' differing')
)lua";

TEST(GameSaves, AConfigOfAnyKeysAndTextsIsOneXmlDocumentThatLoadsBackEqual)
{
    TanselSession session(TanselSession::debugMode());
    session.writeRoom("g", {{"screen", "Screen"}, {"onLoad.lua", kAnyConfig}});
    session.start();
    ASSERT_TRUE(session.waitForLog("config saved")) << session.output() << session.log();
    EXPECT_NE(session.log().find("config saved true, loaded true, 0 differing"), std::string::npos) << session.log();
    session.expectCleanQuit();
    const std::string saved = KorvTest::readFile(session.folder().file("scores.xml"));
    EXPECT_TRUE(KorvTest::isOneXmlDocument(saved)) << saved;
    EXPECT_TRUE(KorvTest::isOneNamespacedXmlDocument(saved)) << saved;
}

} // namespace
