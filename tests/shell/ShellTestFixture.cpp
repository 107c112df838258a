/*
 * Builds the surroundings a shell test runs in and drives the console as a user would. The
 * constructor moves into a temporary folder, mounts the content and library folders, writes stub
 * class modules, and sets up the renderer, the font and the shell's globals. A test then writes
 * its files, calls startConsole, and sends lines with submit, which turns them into key presses on
 * the core's input. The destructor deletes the automata and returns to the earlier folder.
 */
#include "ShellTestFixture.h"

#include "KorvCoreInput.h"
#include "KorvCoreServices.h"
#include "KorvFontManager.h"
#include "dos.h"
#include "module_loader.h"
#include "program.h"
#include "script_interrupt.h"
#include "terminal.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Lua's own search path must not reach outside the test's folders.
const bool luaPathCleared = unsetenv("LUA_PATH") == 0 && unsetenv("LUA_CPATH") == 0;

const char* const kMonoFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// The script class library the host loads at start-up, as modules that load.
const char* const kClassLibrary[] = {"class", "Korvid", "KorvcoreClasses", "defaults", "project_util"};

} // namespace

namespace KorvTest {

// The earlier folder is saved in the initialiser, before the body changes it. The relative
// directory names below land in the temporary folder only because current_path is set first.
ShellFixture::ShellFixture()
    : previousFolder(std::filesystem::current_path().string())
{
    EXPECT_TRUE(luaPathCleared);
    std::filesystem::current_path(folder.path());
    std::filesystem::create_directory("content");
    EXPECT_TRUE(archives.mount(folder.file("content")));
    std::filesystem::create_directory("library");
    EXPECT_TRUE(mount_class_library(folder.file("library").c_str()));
    // Each stub just sets a global, so API/class.lua sets loaded_class, by which a script can tell
    // that the module ran.
    for (const char* module : kClassLibrary)
        writeLibrary(std::string("API/") + module + ".lua", std::string("loaded_") + module + " = true\n");
    Korvid::CoreServices::getInstance()->setRenderer(&renderer);
    Korvid::CoreServices::getInstance()->getFontManager()->registerFont("mono", kMonoFont);
    ticks = 0;
    debugMode = false;
    surface_width = 1280;
    surface_height = 720;
}

// This body runs before the members are destroyed, so the automata go while the core and renderer
// still exist, and the process has left the temporary folder before its TempDir ends.
ShellFixture::~ShellFixture()
{
    delete_all_automata();
    std::filesystem::current_path(previousFolder);
}

void ShellFixture::writeContent(const std::string& path, const std::string& text) const
{
    writeFolderFile("content", path, text);
}

void ShellFixture::writeLibrary(const std::string& path, const std::string& text) const
{
    writeFolderFile("library", path, text);
}

void ShellFixture::writeFolderFile(
    const std::string& folderName, const std::string& path, const std::string& text) const
{
    const std::filesystem::path file = std::filesystem::path(folder.path()) / folderName / path;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk when the
    // call returns. Binary mode keeps line endings as given.
    std::ofstream(file, std::ios::binary) << text;
}

terminal_auto* ShellFixture::startConsole(bool debug, int width, int height)
{
    // The globals are set before the console is constructed, so it already sees this mode and
    // size.
    debugMode = debug;
    surface_width = width;
    surface_height = height;
    console = new terminal_auto();
    console->insert();
    // A quit request a test makes ends with the console (unwatch_script_calls).
    watch_script_calls(console->lua());
    return console;
}

std::string ShellFixture::logText() const
{
    return readFile(folder.file("debug_log.txt"));
}

void ShellFixture::pressKey(Korvid::KorvKEY key, char16_t character)
{
    core.getInput()->setKeyState(key, character, true, 0);
    core.getInput()->setKeyState(key, character, false, 0);
}

void ShellFixture::type(const std::string& text)
{
    for (char character : text)
        pressKey(static_cast<Korvid::KorvKEY>(static_cast<unsigned char>(character)), static_cast<char16_t>(character));
}

void ShellFixture::submit(const std::string& line)
{
    // Tab is pressed only when the console is hidden, so that the typed line reaches a console
    // that is shown.
    if (console->hidden)
        pressKey(Korvid::KEY_TAB);
    type(line);
    pressKey(Korvid::KEY_RETURN, u'\r');
}

} // namespace KorvTest
