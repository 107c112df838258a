#include "startup.h"

#include "KorvCoreServices.h"
#include "KorvResourceManager.h"
#include "dos.h"
#include "terminal.h"

#include <physfs.h>

#include <cstdio>

namespace {

// Reads one settings file of the working folder. False when it cannot be opened; a file
// that opens but does not parse leaves `root` null.
bool read_settings_file(const char* path, Korvid::Object& tree, Korvid::ObjectEntry*& root)
{
    FILE* stream = std::fopen(path, "r");
    if (!stream)
        return false;
    if (tree.loadFromXMLString(filedrain(stream)))
        root = &tree.root;
    return true;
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
    read_settings_file("settings.xml", userSettingsObject, userSettings);
    debugMode = read_settings_file("debug.xml", debugSettingsObject, debugSettings);
}

WindowChoice choose_window(Korvid::ObjectEntry* settings, int desktopWidth, int desktopHeight)
{
    WindowChoice choice;
    choice.fullScreen = switchSetting(settings, "fullscreen", true);
    choice.vSync = switchSetting(settings, "aa", true);
    choice.width = desktopWidth;
    choice.height = choice.fullScreen ? desktopHeight : static_cast<int>(desktopWidth / 1.6);
    if (const int width = intCheck(settings, "width", 0))
        choice.width = width;
    if (const int height = intCheck(settings, "height", 0))
        choice.height = height;
    return choice;
}

void mount_content()
{
    PHYSFS_mount("mod", nullptr, 1);
    Korvid::ResourceManager* resources = Korvid::CoreServices::getInstance()->getResourceManager();
    resources->addArchive("mod.zip");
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
