#pragma once

#include <cstddef>

// What the main thread is doing, for a line written from another thread when the program has to
// end without it: "running media/game/onUpdate.lua", "loading media/big/room.svg". Guards on the
// main thread keep a short stack of what they do, as plain pointers to texts that outlive them.
// From the first quit request on (publish_activity), the innermost is also kept as text that
// another thread reads without a lock (written under a sequence count and read again when it
// changed meanwhile), so a main thread stopped anywhere holds nothing the reader waits for.
class activity_guard {
public:
    // Records "<doing> <what>" (cut to the record's room) until the guard ends; both texts live
    // at least as long as the guard.
    activity_guard(const char* doing, const char* what);
    ~activity_guard();
    activity_guard(const activity_guard&) = delete;
    activity_guard& operator=(const activity_guard&) = delete;
};

// Keeps the innermost activity readable by read_activity from now on. Main thread;
// async-signal-safe (the quit signals' handler calls it).
void publish_activity();
// Copies the innermost activity kept since publish_activity into `text` (at most size - 1 bytes
// and a zero); false, with `text` empty, when there is none. Any thread.
bool read_activity(char* text, std::size_t size);
