// What a game maker sees of a script's saves in the real program: each save says whether it
// saved, a failed one says why in one line of the log (and nowhere else), and a save replaces
// only what it should.
#include "TanselSession.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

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

// Each kind of save a script makes, to "<kind>.out" and to "<kind>.blocked", logging
// "<kind> saved <first result> <second result>"; then the level record.
const char* const kEverySave = R"lua(local bridge = project_bridge()
local saves = {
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
    session.writeRoom("g", {{"screen", "Screen"}, {"onLoad.lua", kEverySave}});
    session.start();
    ASSERT_TRUE(session.waitForLog("every save made")) << session.output() << session.log();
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
    session.expectCleanQuit();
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
    session.expectCleanQuit();
    fs::permissions(folder.file("locked"), fs::perms::owner_all);
}

} // namespace
