#pragma once

#include "KorvPlatform.h"
#include "undelayed_clock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// A thread that sees every quit request through to the end of the process, whatever the main
// thread does meanwhile (a finalizer or a call into C that no hook reaches, a long load, a frame
// stuck in the driver, a library's end). While the main thread stays away from its message loop
// (kBusy), it takes a close of the watched window from the windowing system itself
// (TakeWindowClose) and turns it into a quit request. It touches no interpreter: the main thread
// makes each request (ask_main_thread_to_quit). The game's own quit is no request here: a request
// from outside (a signal, or a close that is not the game's own) starts the deadline, as do a
// script stopped for running on after the game's own quit (linger_watch), which a finalizer, a call
// into C or a save may keep from stopping, and the program's decision to end (program_ends). Once
// kDeadline has passed since the first of these (or the close the watch took) and the process still
// runs, it says what the main thread was doing (read_activity) in one line to the game log and the
// error stream and ends the process (endProcessSaying): with kOverdueStatus after a request from
// outside, with 0 after the game's own quit alone. Both times are the main thread's own
// (UndelayedClock): on a busy machine, the time it waits for a CPU does not count. One per process,
// made on the main thread: on WinMain's stack from before the window until the process ends.
class QuitWatch {
public:
    static constexpr int kOverdueStatus = 3;

    QuitWatch();
    // Ends the watch (no deadline after this) and forgets the window.
    ~QuitWatch();
    QuitWatch(const QuitWatch&) = delete;
    QuitWatch& operator=(const QuitWatch&) = delete;

    // Looks for closes of this window from now on (WatchWindowClose); main thread.
    void watchWindow(HWND window);
    // The main thread is at its message loop, which takes closes itself.
    void notePump();

private:
    void run();
    void look();
    [[noreturn]] void endOverdue();

    // The watch thread's.
    UndelayedClock mainThreadClock;
    // When the main thread last pumped, on the monotonic clock (steady_now).
    std::atomic<std::int64_t> lastPump;
    std::atomic<bool> watchingWindow{false};
    // The watch thread's, on mainThreadClock: the pump it saw last and when that was, and whether
    // and since when the deadline counts.
    std::int64_t pumpSeen = 0;
    std::int64_t pumpedAt = 0;
    bool counting = false;
    std::int64_t deadlineStart = 0;
    bool stopping = false;
    std::mutex stopMutex;
    std::condition_variable stopped;
    std::thread thread;
};
