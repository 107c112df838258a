#pragma once

#include <csignal>
#include <cstdint>

// How long an outermost script call runs after the game's own quit, in two parts: its script, the
// main thread's processor time since the call began (since the quit, for the call under way then)
// less the time of the saves it called (script_save), of which a busy machine's waits and the
// call's waits for anything but a processor are no part; and its saves, the main thread's own
// time while a save runs (UndelayedClock: the disk's waits count, a busy machine's waits for a
// processor do not), which each save measures from its beginning to its end. A thread of its own
// looks at both every few milliseconds, the save under way included; once a call has run ALLOWANCE
// of script or SAVE_ALLOWANCE in saves, it raises SIGNAL on the main thread, once for that call.
// Main thread, but for that thread.
class linger_watch {
public:
    linger_watch() = delete;

    static constexpr std::int64_t ALLOWANCE = 500'000'000;
    static constexpr std::int64_t SAVE_ALLOWANCE = 5'000'000'000;
    static constexpr int SIGNAL = SIGUSR2;

    // Watches from now on, the call under way (when there is one) counted from now; `handler`
    // runs on the main thread when a call has run an allowance. The first start makes the thread.
    static void start(void (*handler)(int), bool callUnderWay);
    // Watches no more.
    static void stop();
    // An outermost script call begins, or ends, while the watch watches.
    static void callBegins();
    static void callEnds();
    // The outermost save a script called begins, or ends.
    static void saveBegins();
    static void saveEnds();
    // Whether SIGNAL, just come, was raised for the call under way. Async-signal-safe.
    static bool overdue();
    // When SIGNAL was first raised, on steady_now's clock; 0 before. Any thread.
    static std::int64_t stoppedAt();
};
