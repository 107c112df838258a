#pragma once

#include "activity_record.h"

// A save a script called, for as long as it lives: after the game's own quit its time counts apart
// from the script's (linger_watch), and the main thread is "saving <file>" meanwhile
// (activity_guard). Saves nest: only the outermost counts. Main thread.
class script_save {
public:
    // `file` names what is saved and lives at least as long as the save.
    explicit script_save(const char* file);
    ~script_save();
    script_save(const script_save&) = delete;
    script_save& operator=(const script_save&) = delete;

private:
    activity_guard saving;
    bool outermost;
};
