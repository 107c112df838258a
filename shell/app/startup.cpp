#include "startup.h"

#include "KorvCoreServices.h"
#include "KorvLogger.h"
#include "KorvResourceManager.h"
#include "dos.h"
#include "terminal.h"

#include <physfs.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

// Reads one settings file of the working folder. False when it cannot be opened. An empty
// file says nothing; one that does not parse leaves `root` null, logged with the reason and
// `outcome`.
bool read_settings_file(const char* path, Korvid::Object& tree, Korvid::ObjectEntry*& root, const char* outcome)
{
    FILE* stream = std::fopen(path, "r");
    if (!stream)
        return false;
    const std::string text = filedrain(stream);
    if (text.find_first_not_of(" \t\n\r") == std::string::npos)
        return true;
    // Checked first, so the one line that says what is wrong is this one.
    const std::string problem = xml_text_problem(text);
    if (problem.empty() && tree.loadFromXMLString(text, path)) {
        root = &tree.root;
        return true;
    }
    Korvid::Logger::log(
        "%s is not usable XML (%s); %s\n", path, problem.empty() ? "not a tree of settings" : problem.c_str(), outcome);
    return true;
}

// A window side the settings ask for, at most the display's (when that is known).
int fitDisplay(int side, int displaySide)
{
    return displaySide > 0 ? std::min(side, displaySide) : side;
}

// A switch of the settings: -1 when absent or not a number, else 0 or 1.
bool switchSetting(Korvid::ObjectEntry* settings, const char* key, bool fallback)
{
    const int value = intCheck(settings, key, -1);
    return value < 0 ? fallback : value != 0;
}

} // namespace

void read_settings_files()
{
    read_settings_file("settings.xml", userSettingsObject, userSettings, "the default settings hold");
    debugMode = read_settings_file("debug.xml", debugSettingsObject, debugSettings, "debug mode is on without them");
}

WindowChoice choose_window(Korvid::ObjectEntry* settings, int desktopWidth, int desktopHeight)
{
    WindowChoice choice;
    choice.fullScreen = switchSetting(settings, "fullscreen", true);
    choice.vSync = switchSetting(settings, "aa", true);
    choice.width = desktopWidth;
    choice.height = choice.fullScreen ? desktopHeight : static_cast<int>(desktopWidth / 1.6);
    const int width = intCheck(settings, "width", 0);
    const int height = intCheck(settings, "height", 0);
    if (width)
        choice.width = width;
    if (height)
        choice.height = height;
    // Only a side the settings give is cut: the windowed default may stand taller than the display.
    const int fittedWidth = width ? fitDisplay(choice.width, desktopWidth) : choice.width;
    const int fittedHeight = height ? fitDisplay(choice.height, desktopHeight) : choice.height;
    if (fittedWidth != choice.width || fittedHeight != choice.height) {
        Korvid::Logger::log("settings.xml asks for a window of %d x %d, larger than the display; it takes %d x %d\n",
            choice.width, choice.height, fittedWidth, fittedHeight);
        choice.width = fittedWidth;
        choice.height = fittedHeight;
    }
    return choice;
}

void mount_content()
{
    PHYSFS_mount("mod", nullptr, 1);
    Korvid::ResourceManager* resources = Korvid::CoreServices::getInstance()->getResourceManager();
    // The game's own archive is optional: only one that is there and unreadable is worth a word.
    std::error_code unknown;
    if (std::filesystem::exists("mod.zip", unknown) && !resources->addArchive("mod.zip"))
        Korvid::Logger::log("mod.zip is not an archive the game can read; its files are not used\n");
    resources->addArchive("Internal/default.pak");
    resources->addDirResource("default", true);
    for (const char* archive :
        {"Internal/api.pak", "Internal/project.pak", "Internal/physics2d.pak", "Internal/UI.pak", "Internal/media.pak"})
        resources->addArchive(archive);
    resources->addDirResource("media/material", false);
    resources->addArchive("Internal/UIThemes.pak");
}

void publish_layout_globals(terminal_auto& console)
{
    console.inject_global("surface_height", surface_height);
    console.inject_global("surface_width", surface_width);
    console.inject_global("scale", surface_height / 800.0);
    console.inject_global("line_height", console.line_height);
    console.inject_global("max_width", console.max_width);
    console.inject_global("max_height", console.max_height);
    if (debugMode)
        console.inject_global("_DEBUG", 1);
}
