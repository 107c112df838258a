#pragma once

// The steps of the game shell's start-up that stand apart from the window and the core.

#include <string>

namespace Korvid {
class ObjectEntry;
}
class terminal_auto;

// The window the settings ask for; sizes in pixels.
struct WindowChoice {
    int width = 0;
    int height = 0;
    bool fullScreen = true;
    bool vSync = true;
};

// Reads "settings.xml" and "debug.xml" of the working folder into the shell's globals:
// userSettings, debugSettings (null when missing, empty or unparsable, the last logged with
// the reason) and debugMode (a "debug.xml" that opens as a file).
void read_settings_files();

// Full screen and vertical synchronisation from "fullscreen" and "aa" (on unless 0);
// the desktop size in full screen, else the desktop width and that width / 1.6;
// a "width" or "height" that is a whole number above 0 replaces either, cut to the desktop's
// with a log line; any other value given for a side (text, a fraction, an exponent, 0 or less,
// beyond the int range) is refused, with one log line naming it, and the default side holds.
WindowChoice choose_window(Korvid::ObjectEntry* settings, int desktopWidth, int desktopHeight);

// Puts the content on the archive search path in its fixed order: "mod", "mod.zip" (when
// there is one), the archives of "Internal" and the resource folders "default" and
// "media/material"; the class library's archives (api, project, physics2d, UI) go to the
// library's own mount point, ahead of all (mount_class_library).
void mount_content();

// The file list of the first room, "media/init.txt" of the archive search path; one that is
// missing or names nothing is said with a log line.
std::string first_room_list();

// The layout globals scripts read: surface size, scale, the console's line metrics and
// "_DEBUG" in debug mode.
void publish_layout_globals(terminal_auto& console);
