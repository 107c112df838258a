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
#include <optional>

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

// A window side the settings give as a number; empty when absent or a text.
std::optional<int> sideSetting(Korvid::ObjectEntry* settings, const char* key)
{
    // intCheck answers its fallback for both: two fallbacks tell them from a given 0.
    const int side = intCheck(settings, key, 0);
    if (side == 0 && intCheck(settings, key, 1) == 1)
        return std::nullopt;
    return side;
}

// The game's own folder and archive are optional: one that is not there is not mounted, and
// only one that is there and cannot be mounted (`mount` answers no) is worth a word.
template <typename Mount>
void mountGame(const char* path, const char* kind, Mount mount)
{
    std::error_code unknown;
    if (std::filesystem::exists(path, unknown) && !mount(path))
        Korvid::Logger::log("%s is %s the game can read; its files are not used\n", path, kind);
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
    const int defaultWidth = desktopWidth;
    const int defaultHeight = choice.fullScreen ? desktopHeight : static_cast<int>(desktopWidth / 1.6);
    const std::optional<int> width = sideSetting(settings, "width");
    const std::optional<int> height = sideSetting(settings, "height");
    const int askedWidth = width.value_or(defaultWidth);
    const int askedHeight = height.value_or(defaultHeight);
    // A side of no pixels, or fewer, is no size: the default side holds.
    choice.width = askedWidth > 0 ? askedWidth : defaultWidth;
    choice.height = askedHeight > 0 ? askedHeight : defaultHeight;
    if (choice.width != askedWidth || choice.height != askedHeight)
        Korvid::Logger::log(
            "settings.xml asks for a window of %d x %d; a side of 0 or less is no size, it takes %d x %d\n", askedWidth,
            askedHeight, choice.width, choice.height);
    // Only a side the settings give is cut: the windowed default may stand taller than the display.
    const int fittedWidth = askedWidth > 0 && width ? fitDisplay(choice.width, desktopWidth) : choice.width;
    const int fittedHeight = askedHeight > 0 && height ? fitDisplay(choice.height, desktopHeight) : choice.height;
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
    mountGame(
        "mod", "neither a folder nor an archive", [](const char* path) { return PHYSFS_mount(path, nullptr, 1); });
    Korvid::ResourceManager* resources = Korvid::CoreServices::getInstance()->getResourceManager();
    mountGame("mod.zip", "not an archive", [resources](const char* path) { return resources->addArchive(path); });
    resources->addArchive("Internal/default.pak");
    resources->addDirResource("default", true);
    for (const char* archive :
        {"Internal/api.pak", "Internal/project.pak", "Internal/physics2d.pak", "Internal/UI.pak", "Internal/media.pak"})
        resources->addArchive(archive);
    resources->addDirResource("media/material", false);
    resources->addArchive("Internal/UIThemes.pak");
}

std::string first_room_list()
{
    constexpr const char* kList = "media/init.txt";
    const std::string list = room_list_file(kList);
    if (list.find_first_not_of(" \t\n\r,") != std::string::npos)
        return list;
    const bool found = PHYSFS_isInit() && PHYSFS_exists(kList);
    Korvid::Logger::log("%s %s; the first room is empty\n", kList, found ? "names no room entry" : "is not found");
    return list;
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
