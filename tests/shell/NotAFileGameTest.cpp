// What a game maker meets when a path the game reads names no file, in the real program: a pipe, a
// device or a socket in a file's place is not read (a pipe that nothing writes into would hold the
// game for ever, /dev/zero keep it reading, /dev/urandom fill its memory), nor is a path holding a
// zero byte (which would name the file before that byte); each refusal is one line naming the
// path and the reason, and the game runs on. A link in the game's folder is read as what it names.
#include "KorvImage.h"
#include "TanselSession.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <utility>

namespace {

using KorvTest::occurrences;
using KorvTest::TanselSession;

void makePipe(const std::string& path)
{
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
}

void makeLink(const std::string& target, const std::string& path)
{
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
}

// One file the program reads as it starts, put in the working folder as something else.
struct StartupCase {
    const char* name;
    const char* file;
    // Makes the thing at the path; empty for a named pipe, else the file a link names.
    const char* linkedTo;
    // What the refusal says it is.
    const char* kind;
    // A line that says what the refusal leaves out, if any.
    const char* consequence;
};

const StartupCase kStartupCases[] = {
    {"the save file, a named pipe", "save.xml", "", "a named pipe", nullptr},
    {"the save file, a link to dev zero", "save.xml", "/dev/zero", "a character device", nullptr},
    {"the save file, a link to dev full", "save.xml", "/dev/full", "a character device", nullptr},
    {"the save file, a link to dev urandom", "save.xml", "/dev/urandom", "a character device", nullptr},
    {"the settings, a named pipe", "settings.xml", "", "a named pipe", nullptr},
    {"the debug settings, a named pipe", "debug.xml", "", "a named pipe", nullptr},
    {"the game's archive, a named pipe", "mod.zip", "", "a named pipe",
        "mod.zip is not an archive the game can read; its files are not used\n"},
    {"the game's folder, a named pipe", "mod", "", "a named pipe",
        "mod is neither a folder nor an archive the game can read; its files are not used\n"},
};

class StartupFile : public testing::TestWithParam<StartupCase> {};

// The program reads these before its first room, before there is a game log: what it refuses is
// said on the error stream, as any file it could not read then.
TEST_P(StartupFile, TheFirstRoomShowsAndTheRefusalIsSaidOnce)
{
    const StartupCase& c = GetParam();
    TanselSession session({});
    const std::string path = session.folder().file(c.file);
    std::filesystem::remove(path);
    if (*c.linkedTo)
        makeLink(c.linkedTo, path);
    else
        makePipe(path);
    session.start();
    ASSERT_TRUE(session.waitForLog("Demo room running")) << session.output() << session.log();
    const std::string output = session.output();
    const std::string refusal = "Refused to read \"" + std::string(c.file) + "\": " + c.kind + ", not a regular file\n";
    EXPECT_EQ(occurrences(output, refusal), 1) << refusal << "in:\n" << output;
    EXPECT_EQ(occurrences(output, "Error reading"), 0) << "the refusal is the one line about it\n" << output;
    if (c.consequence) {
        EXPECT_EQ(occurrences(output, c.consequence), 1) << c.consequence << "in:\n" << output;
    }
    EXPECT_EQ(session.endBySignal(SIGTERM), 0) << session.output();
}

INSTANTIATE_TEST_SUITE_P(NotAFileGame, StartupFile, testing::ValuesIn(kStartupCases),
    [](const testing::TestParamInfo<StartupCase>& info) { return KorvTest::caseNameOf(info.param.name); });

// The game's log as a named pipe that nothing reads holds nothing up: the program says once that
// it cannot write the log, and its lines go to the error stream instead.
TEST(NotAFileGame, TheLogAsANamedPipeThatNothingReadsSendsTheLinesToTheErrorStream)
{
    TanselSession session({});
    const std::string log = session.folder().file("debug_log.txt");
    std::filesystem::remove(log);
    makePipe(log);
    session.start();
    ASSERT_TRUE(session.waitForOutput("Demo room running")) << session.output();
    EXPECT_EQ(occurrences(session.output(), "debug_log.txt cannot be written (No such device or address)"), 1)
        << session.output();
    EXPECT_EQ(session.endBySignal(SIGTERM), 0) << session.output();
}

// Reads a room makes and the reads of its script, each of something that is no file.
const char* const kReads = R"lua(-- each read of something that is no file gives nothing
local bridge = project_bridge()
local function said(what, value) debugPrint(what .. " gives " .. tostring(value)) end
said("a table of a pipe in the run folder", bridge:loadTableFromFile("pipe.xml", true))
said("a table of a pipe on the search path", bridge:loadTableFromFile("media/pipe.xml"))
said("the text of a pipe in the run folder", "[" .. bridge:filedump_external("pipe.txt") .. "]")
said("the text of a pipe on the search path", "[" .. bridge:filedump("media/pipe.txt") .. "]")
said("data of a link to dev zero", Data():loadFromFile("zero.bin"))
said("an image of a link to dev urandom", Image("random.png"):isLoaded())
said("a module that is a pipe", (pcall(require, "piped")))
said("the text of a link to dev zero in the game", "[" .. bridge:filedump("media/zero.txt") .. "]")
said("an image of a link to dev zero in the game", Image("media/zero.png"):isLoaded())
said("a module that is a link to dev zero", (pcall(require, "zeroed")))
debugPrint("every read made")
)lua";

TEST(NotAFileGame, ReadsOfWhatIsNoFileGiveNothingAndOneLineEach)
{
    TanselSession session(TanselSession::debugMode());
    session.writeMod({
        {"media/init.txt", "media/g,media/pipe.svg,media/zero.svg"},
        {"media/g/screen", "Screen"},
        {"media/g/onLoad.lua", kReads},
    });
    for (const char* pipe : {"mod/media/g/notes.txt", "mod/media/pipe.svg", "mod/media/pipe.xml", "mod/media/pipe.txt",
             "mod/piped.lua", "pipe.xml", "pipe.txt"})
        makePipe(session.folder().file(pipe));
    makeLink("/dev/zero", session.folder().file("zero.bin"));
    makeLink("/dev/urandom", session.folder().file("random.png"));
    for (const char* link :
        {"mod/media/g/zero.txt", "mod/media/zero.svg", "mod/media/zero.txt", "mod/media/zero.png", "mod/zeroed.lua"})
        makeLink("/dev/zero", session.folder().file(link));
    session.start();
    ASSERT_TRUE(session.waitForLog("every read made")) << session.output() << session.log();
    const std::string log = session.log();
    for (const char* line : {
             // The room's folder, whose every file the room reads, and its drawing.
             "Refused to read \"media/g/notes.txt\": not a regular file\n",
             "Refused to read \"media/pipe.svg\": not a regular file\n",
             "Refused to read \"pipe.xml\": a named pipe, not a regular file\n",
             "a table of a pipe in the run folder gives nil\n",
             "Refused to read \"media/pipe.xml\": not a regular file\n",
             "a table of a pipe on the search path gives nil\n",
             "Refused to read \"pipe.txt\": a named pipe, not a regular file\n",
             "the text of a pipe in the run folder gives []\n",
             "Refused to read \"media/pipe.txt\": not a regular file\n",
             "the text of a pipe on the search path gives []\n",
             "Refused to read \"zero.bin\": a character device, not a regular file\n",
             "data of a link to dev zero gives false\n",
             "Refused to read \"random.png\": a character device, not a regular file\n",
             "an image of a link to dev urandom gives false\n",
             "Refused to read \"piped.lua\": not a regular file\n",
             "a module that is a pipe gives false\n",
             // Links in the game's folder to a device, read as the room, the drawing, a text,
             // an image and a module.
             "Refused to read \"media/g/zero.txt\": not a regular file\n",
             "Refused to read \"media/zero.svg\": not a regular file\n",
             "Refused to read \"media/zero.txt\": not a regular file\n",
             "the text of a link to dev zero in the game gives []\n",
             "Refused to read \"media/zero.png\": not a regular file\n",
             "an image of a link to dev zero in the game gives false\n",
             "Refused to read \"zeroed.lua\": not a regular file\n",
             "a module that is a link to dev zero gives false\n",
         })
        EXPECT_EQ(occurrences(log, line), 1) << line << "in:\n" << log;
    EXPECT_EQ(occurrences(log, "Refused to read"), 14) << log;
    session.expectCleanQuit();
}

// The game's first-room list, mod/media/init.txt, as something that is no file: it is not read,
// one line names it, and the first room is empty, whatever the thing is and wherever a link leads.
struct RoomListCase {
    const char* name;
    // Empty for a named pipe, else the path the link names.
    const char* linkedTo;
};

const RoomListCase kRoomListCases[] = {
    {"a named pipe", ""},
    {"a link to dev zero", "/dev/zero"},
    {"a link to dev urandom", "/dev/urandom"},
    {"a link to a named pipe outside the game", "../../list.pipe"},
};

class RoomList : public testing::TestWithParam<RoomListCase> {};

TEST_P(RoomList, IsRefusedWithOneLineAndTheFirstRoomIsEmpty)
{
    const RoomListCase& c = GetParam();
    TanselSession session(TanselSession::debugMode());
    std::filesystem::create_directories(session.folder().file("mod/media"));
    makePipe(session.folder().file("list.pipe"));
    const std::string list = session.folder().file("mod/media/init.txt");
    if (*c.linkedTo)
        makeLink(c.linkedTo, list);
    else
        makePipe(list);
    session.start();
    ASSERT_TRUE(session.waitForOutput("media/init.txt is not a file the game can read; the first room is empty\n"))
        << session.output() << session.log();
    const std::string said = session.output() + session.log();
    EXPECT_EQ(occurrences(said, "Refused to read \"media/init.txt\": not a regular file\n"), 1) << said;
    EXPECT_EQ(occurrences(said, "Refused to read"), 1) << said;
    EXPECT_EQ(occurrences(said, "Demo room running"), 0) << "the built-in first room stands in for no game's\n" << said;
    session.expectCleanQuit();
}

INSTANTIATE_TEST_SUITE_P(NotAFileGame, RoomList, testing::ValuesIn(kRoomListCases),
    [](const testing::TestParamInfo<RoomListCase>& info) { return KorvTest::caseNameOf(info.param.name); });

// A room's reads through links of the game's folder.
const char* const kLinkedReads = R"lua(-- each read through a link of the game's folder
local bridge = project_bridge()
local function said(what, value) debugPrint(what .. " gives " .. tostring(value)) end
said("the text of a linked file", "[" .. bridge:filedump("media/notes.txt") .. "]")
said("an image of a linked file", Image("media/art.png"):isLoaded())
said("a linked module", require("helper"))
debugPrint("every linked read made")
)lua";

// A game's folder may link files and folders kept elsewhere, as a folder of assets that games
// share: each read follows the link to what it names, the first-room list and a room's folder too.
TEST(NotAFileGame, LinksInTheGameFolderToFilesAndFoldersAreFollowed)
{
    TanselSession session(TanselSession::debugMode());
    const KorvTest::TempDir& folder = session.folder();
    folder.write("shared/rooms.txt", "media/linked");
    folder.write("shared/room/screen", "Screen");
    folder.write("shared/room/onLoad.lua", kLinkedReads);
    folder.write("shared/helper.lua", "return 'the module of a linked file'\n");
    folder.write("shared/notes.txt", "linked notes");
    ASSERT_TRUE(Korvid::Image(2, 2, Korvid::Image::IMAGE_RGBA).savePNG(folder.file("shared/art.png")));
    std::filesystem::create_directories(folder.file("mod/media"));
    const std::pair<const char*, const char*> links[] = {
        {"mod/media/init.txt", "../../shared/rooms.txt"},
        {"mod/media/linked", "../../shared/room"},
        {"mod/media/notes.txt", "../../shared/notes.txt"},
        {"mod/media/art.png", "../../shared/art.png"},
        {"mod/helper.lua", "../shared/helper.lua"},
    };
    for (const auto& [link, target] : links)
        makeLink(target, folder.file(link));
    session.start();
    ASSERT_TRUE(session.waitForLog("every linked read made")) << session.output() << session.log();
    const std::string log = session.log();
    for (const char* line : {
             "the text of a linked file gives [linked notes]\n",
             "an image of a linked file gives true\n",
             "a linked module gives the module of a linked file\n",
         })
        EXPECT_EQ(occurrences(log, line), 1) << line << "in:\n" << log;
    EXPECT_EQ(occurrences(session.output() + log, "Refused to read"), 0) << session.output() << log;
    session.expectCleanQuit();
}

// Each entry that reads a file, given a path holding a zero byte: the file the bytes before it
// name ("slot", with an XML table in it, on the search path and in the run folder) is not read.
const char* const kZeroBytes = R"lua(-- each entry refuses a file name holding a zero byte
local bridge = project_bridge()
local function said(what, value) debugPrint(what .. " gives " .. tostring(value)) end
said("Data:loadFromFile", Data():loadFromFile("slot\0Data"))
said("Config:loadConfig", Config():loadConfig("game", "slot\0Config"))
said("Image", Image("shot\0Image"):isLoaded())
said("Sound", Sound("slot\0Sound"):getFileName() == "slot")
said("filedump", "[" .. bridge:filedump("slot\0filedump") .. "]")
said("filedump_external", "[" .. bridge:filedump_external("slot\0filedump_external") .. "]")
said("loadTableFromFile", bridge:loadTableFromFile("slot\0loadTableFromFile"))
said("loadTableFromFile, external", bridge:loadTableFromFile("slot\0external", true))
local loaded, message = pcall(require, "slot\0require")
said("require", tostring(loaded) .. ", " .. tostring(message))
debugPrint("every entry called")
)lua";

TEST(NotAFileGame, EveryEntryRefusesAFileNameHoldingAZeroByte)
{
    TanselSession session(TanselSession::debugMode());
    const std::string table = "<t a=\"1\"/>";
    session.writeMod({
        {"media/init.txt", "media/g"},
        {"media/g/screen", "Screen"},
        {"media/g/onLoad.lua", kZeroBytes},
        {"slot", table},
        {"slot.lua", "debugPrint('slot.lua ran')\n"},
    });
    session.folder().write("slot", table);
    ASSERT_TRUE(Korvid::Image(2, 2, Korvid::Image::IMAGE_RGBA).savePNG(session.folder().file("shot")));
    session.start();
    ASSERT_TRUE(session.waitForLog("every entry called")) << session.output() << session.log();
    const std::string log = session.log();
    for (const char* entry :
        {"Data", "Config", "Sound", "filedump", "filedump_external", "loadTableFromFile", "external"}) {
        const std::string line =
            "Refused to read \"slot\\0" + std::string(entry) + "\": a file name cannot hold a zero byte\n";
        EXPECT_EQ(occurrences(log, line), 1) << line << "in:\n" << log;
    }
    for (const char* line : {
             "Refused to read \"shot\\0Image\": a file name cannot hold a zero byte\n",
             "Data:loadFromFile gives false\n",
             "Config:loadConfig gives false\n",
             "Image gives false\n",
             "Sound gives false\n",
             "filedump gives []\n",
             "filedump_external gives []\n",
             "loadTableFromFile gives nil\n",
             "loadTableFromFile, external gives nil\n",
             "require gives false, module 'slot\\0require' not found: a module name cannot hold a zero byte\n",
         })
        EXPECT_EQ(occurrences(log, line), 1) << line << "in:\n" << log;
    EXPECT_EQ(occurrences(log, "slot.lua ran"), 0) << log;
    session.expectCleanQuit();
}

} // namespace
