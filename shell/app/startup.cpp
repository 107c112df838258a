#include "startup.h"

#include "KorvArchivedPath.h"
#include "KorvCoreServices.h"
#include "KorvLogger.h"
#include "KorvReadableFile.h"
#include "KorvResourceManager.h"
#include "activity_record.h"
#include "dos.h"
#include "module_loader.h"
#include "terminal.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace {

// Reads one settings file of the working folder. False when it cannot be opened or is no file
// (a pipe, a device: see ReadableFile). An empty file says nothing; one that does not parse
// leaves `root` null, logged with the reason and `outcome`.
bool read_settings_file(const char* path, Korvid::Object& tree, Korvid::ObjectEntry*& root, const char* outcome)
{
    const activity_guard reading("reading", path);
    FILE* stream = Korvid::ReadableFile::openNative(path, "r");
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

// What the settings give for one side of the window: nothing, or a text that is a number of at
// least one pixel (its whole part is taken) or is refused.
struct SideSetting {
    const char* key = "";
    bool given = false;
    std::string text;
    std::optional<int> pixels;

    bool refused() const { return given && !pixels; }
};

SideSetting sideSetting(Korvid::ObjectEntry* settings, const char* key)
{
    SideSetting side;
    side.key = key;
    const Korvid::ObjectEntry* found = settings ? objCheck(settings, key) : nullptr;
    if (!found)
        return side;
    side.given = true;
    side.text = found->stringVal.getSTLString();
    std::string digits = side.text;
    strip_whitespace(digits);
    // A decimal number keeps its whole part, as the settings' numbers do.
    const std::size_t point = digits.find('.');
    const std::string whole = digits.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : digits.substr(point + 1);
    const auto allDigits = [](const std::string& text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    int pixels = 0;
    const char* end = whole.data() + whole.size();
    const auto [stop, error] = std::from_chars(whole.data(), end, pixels);
    if (error == std::errc() && stop == end && allDigits(fraction) && pixels > 0)
        side.pixels = pixels;
    return side;
}

// One line naming every side the settings give that is no size, and the window taken instead.
void logRefusedSides(const SideSetting& width, const SideSetting& height, int takenWidth, int takenHeight)
{
    std::string named;
    for (const SideSetting* side : {&width, &height}) {
        if (side->refused())
            named += (named.empty() ? "" : " and ") + std::string(side->key) + " \"" + side->text + "\"";
    }
    if (named.empty())
        return;
    const bool both = width.refused() && height.refused();
    Korvid::Logger::log("settings.xml: %s %s no whole number%s of pixels above 0; the window takes %d x %d\n",
        named.c_str(), both ? "are" : "is", both ? "s" : "", takenWidth, takenHeight);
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

// Why a room list gave no room entry.
const char* unusedListProblem(const char* list)
{
    switch (Korvid::ArchivedPath::kindOf(list)) {
    case Korvid::ArchivedPath::Kind::FILE:
        return "names no room entry";
    case Korvid::ArchivedPath::Kind::MISSING:
        return "is not found";
    default:
        return "is not a file the game can read";
    }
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
    const SideSetting width = sideSetting(settings, "width");
    const SideSetting height = sideSetting(settings, "height");
    // Only a side the settings give is cut: the windowed default may stand taller than the display.
    choice.width = width.pixels ? fitDisplay(*width.pixels, desktopWidth) : desktopWidth;
    const int defaultHeight = choice.fullScreen ? desktopHeight : static_cast<int>(desktopWidth / 1.6);
    choice.height = height.pixels ? fitDisplay(*height.pixels, desktopHeight) : defaultHeight;
    logRefusedSides(width, height, choice.width, choice.height);
    const int askedWidth = width.pixels.value_or(choice.width);
    const int askedHeight = height.pixels.value_or(choice.height);
    if (askedWidth != choice.width || askedHeight != choice.height)
        Korvid::Logger::log("settings.xml asks for a window of %d x %d, larger than the display; it takes %d x %d\n",
            askedWidth, askedHeight, choice.width, choice.height);
    return choice;
}

void mount_content()
{
    mountGame("mod", "neither a folder nor an archive",
        [](const char* path) { return Korvid::ReadableFile::mount(path, nullptr, true); });
    Korvid::ResourceManager* resources = Korvid::CoreServices::getInstance()->getResourceManager();
    mountGame("mod.zip", "not an archive", [resources](const char* path) { return resources->addArchive(path); });
    resources->addArchive("Internal/default.pak");
    resources->addDirResource("default", true);
    // The class library and its lists, which no file of the game stands in for; each goes ahead
    // of those mounted before it.
    for (const char* archive :
        {"Internal/UI.pak", "Internal/physics2d.pak", "Internal/project.pak", "Internal/api.pak"})
        mount_class_library(archive);
    resources->addArchive("Internal/media.pak");
    resources->addDirResource("media/material", false);
    resources->addArchive("Internal/UIThemes.pak");
}

std::string first_room_list()
{
    constexpr const char* kList = "media/init.txt";
    const std::string list = room_list_file(kList);
    if (list.find_first_not_of(" \t\n\r,") != std::string::npos)
        return list;
    Korvid::Logger::log("%s %s; the first room is empty\n", kList, unusedListProblem(kList));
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
