#pragma once

#include <csignal>
#include <cstdint>

// How long an outermost script call runs after the game's own quit: the main thread's processor
// time since the call began (since the quit, for the call under way then), leaving out the time
// the saves it called took (script_save). A busy machine's waits do not count, nor do the call's
// waits for anything but a processor. A thread of its own looks at that time every few
// milliseconds; once a call has run ALLOWANCE, and is in no save, it raises SIGNAL on the main
// thread, once for that call. Main thread, but for that thread.
class linger_watch {
public:
    linger_watch() = delete;

    static constexpr std::int64_t ALLOWANCE = 500'000'000;
    static constexpr int SIGNAL = SIGUSR2;

    // Watches from now on, the call under way (when there is one) counted from now; `handler`
    // runs on the main thread when a call has run its allowance. The first start makes the thread.
    static void start(void (*handler)(int), bool callUnderWay);
    // Watches no more.
    static void stop();
    // An outermost script call begins, or ends, while the watch watches.
    static void callBegins();
    static void callEnds();
    // Whether SIGNAL, just come, was raised for the call under way. Async-signal-safe.
    static bool overdue();
    // When SIGNAL was first raised, on steady_now's clock; 0 before. Any thread.
    static std::int64_t stoppedAt();

    // The outermost save a script called begins, or ends (script_save).
    static void saveBegins();
    static void saveEnds();
};
