#pragma once

#include "KorvObject.h"

#include <cstdio>
#include <string>
#include <string_view>

// A settings file's tree, which deletes its entries when it ends (a plain tree leaves them).
class SettingsTree : public Korvid::Object {
public:
    ~SettingsTree() override { root.Clear(); }
};

// Process-wide values of the game shell, set once by the start-up.
extern SettingsTree userSettingsObject;
extern SettingsTree debugSettingsObject;
// Root entries of the parsed settings files; null when a file was missing or unparsable.
extern Korvid::ObjectEntry* userSettings;
extern Korvid::ObjectEntry* debugSettings;
// True when "debug.xml" could be opened as a file, parsable or not.
extern bool debugMode;
extern int fullscreen_width;
extern int fullscreen_height;
extern int surface_width;
extern int surface_height;

// Removes the leading and trailing runs of space, tab, line feed and carriage return.
void strip_whitespace(std::string& text);
// Keeps the last path element without its extension: "media/room.svg" becomes "room".
void getBaseName(std::string& path);
bool endsWith(const std::string& text, const std::string& suffix);
// The text after a leading UTF-8 byte-order mark, which some editors write (the XML readers
// skip it too); the text itself when it has none.
std::string_view without_utf8_mark(std::string_view text);

// The entry itself for a null entry or an empty key, else its first child named key (or null).
Korvid::ObjectEntry* objCheck(Korvid::ObjectEntry* entry, const std::string& key);
// The found entry's intVal for a number, integer or boolean, else the fallback.
int intCheck(Korvid::ObjectEntry* entry, const std::string& key, int fallback);
// The found entry's intVal for an integer or boolean, else the fallback.
int intCheckPure(Korvid::ObjectEntry* entry, const std::string& key, int fallback);
// The found entry's NumberVal for a number, integer or boolean, else the fallback.
double numCheck(Korvid::ObjectEntry* entry, const std::string& key, double fallback);
// The found entry's text for a number, integer, boolean or string, else empty.
std::string strCheck(Korvid::ObjectEntry* entry, const std::string& key);

// The rest of the stream as text (up to a zero byte in each 1024-byte block), then
// closes it; empty for a null stream.
std::string filedrain(FILE* stream);
// A native file, relative to the working directory, read whole as text.
std::string filedump_external(const std::string& path);
// A file of the archive search path read whole as text; empty when it cannot be opened.
std::string filedump(const std::string& path);
// A room list file of the archive search path (filedump), without a leading byte-order mark.
std::string room_list_file(const std::string& path);

// Why an XML file (read through the file layer) or text gives no document with an element,
// for a message: "cannot be read", "line 3: Error reading end tag.", the reader's refusal
// ("encoded in UTF-16; only UTF-8 is read") or "no XML element" (also for a text that is no
// XML at all); empty when it gives one.
std::string xml_file_problem(const std::string& path);
std::string xml_text_problem(const std::string& text);

// Whether a native path that a script chose for writing (or reading) stays inside the working
// folder: empty paths, absolute paths, ".." elements and zero bytes are refused with a line in the
// game's log.
bool safe_write_path(const std::string& path);
bool safe_read_path(const std::string& path);
