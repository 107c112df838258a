#pragma once

#include <string>

// The progress record: the highest level reached and the room file list it was reached in.
// It lives in "save.xml" of the working folder, read and written natively, so a copy on the
// archive search path neither hides nor blocks it.
class save_file {
public:
    static constexpr const char* PATH = "save.xml";

    save_file() = default;

    // Reads "save.xml"; a missing file leaves both fields as they are, an unreadable or
    // unparsable one does too, with a log line, and so does one that is no file (a pipe, a
    // device: see Korvid::ReadableFile).
    void load();
    // Puts the record in place of "save.xml" (see Korvid::ReplacingFile), so a crash mid-write
    // leaves the previous record whole. True when the new record is in place; else the old
    // file is kept and a line naming it and the reason is in the game's log.
    bool save();

    int priority = 0;
    std::string file;
};

// The one record of the process, loaded at start-up.
extern save_file save;
