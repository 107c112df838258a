#pragma once

#include <cstddef>

// What the main thread is doing, for a line written from another thread when the program has to
// end without it: "running media/game/onUpdate.lua", "loading media/big/room.svg". Guards on the
// main thread keep a short stack of such texts; another thread reads the innermost without a lock
// (each entry is written under a sequence count and read again when it changed meanwhile), so a
// main thread stopped anywhere holds nothing the reader waits for.
class activity_guard {
public:
    // Records "<doing> <what>" (cut to the record's room) until the guard ends.
    activity_guard(const char* doing, const char* what);
    ~activity_guard();
    activity_guard(const activity_guard&) = delete;
    activity_guard& operator=(const activity_guard&) = delete;
};

// Copies the innermost recorded activity into `text` (at most size - 1 bytes and a zero);
// false, with `text` empty, when the main thread records none. Any thread.
bool read_activity(char* text, std::size_t size);
