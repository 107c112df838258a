#pragma once

#include "KorvInputEvent.h"
#include "KorvTestArchive.h"
#include "KorvTestCore.h"
#include "KorvTestSupport.h"
#include "KorvTextureRenderer.h"

#include <gtest/gtest.h>

#include <string>

class terminal_auto;

namespace KorvTest {

// A shell in a fresh working folder: the archive search path with a content folder (the
// game's) and a library folder at the class library's mount point holding a class library that
// loads, a test core whose input state the test drives,
// a texture-making renderer and the font "mono". The shell's globals start from their
// initial values and every automaton left over is deleted afterwards.
class ShellFixture : public ::testing::Test {
protected:
    ShellFixture();
    ~ShellFixture() override;

    // A file of the content folder, which is mounted at the root of the search path.
    void writeContent(const std::string& path, const std::string& text) const;
    // A file of the library folder, mounted as the class library's archives are.
    void writeLibrary(const std::string& path, const std::string& text) const;
    // Creates and inserts the console with that debug mode and window size, its interpreter
    // watched as the application watches it (watch_script_calls).
    terminal_auto* startConsole(bool debug, int width = 1280, int height = 720);
    // The log file as it is on disk.
    std::string logText() const;
    // One key-down through the core's input state, as the frame's input drain sends it.
    void pressKey(Korvid::KorvKEY key, char16_t character = 0);
    // Each character as a key press of its own code.
    void type(const std::string& text);
    // Runs a line through the console: shows it when hidden, types it and presses Return.
    void submit(const std::string& line);

    TempDir folder;
    ArchiveSearchPath archives;
    // Before the core, which deletes the hub (and its textures) first.
    TextureRenderer renderer;
    TestCore core;
    terminal_auto* console = nullptr;

private:
    void writeFolderFile(const std::string& folderName, const std::string& path, const std::string& text) const;

    std::string previousFolder;
};

} // namespace KorvTest
