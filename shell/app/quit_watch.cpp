#include "quit_watch.h"

#include "KorvProcessEnd.h"
#include "activity_record.h"
#include "linger_watch.h"
#include "quit_request.h"
#include "quit_signals.h"
#include "terminal.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::chrono::milliseconds kTick{20};
// The main thread's own time (UndelayedClock) away from its message loop before the watch takes
// closes.
constexpr std::int64_t kBusy = 100'000'000;
// The main thread's own time from the first quit request to the overdue line; writing it and
// ending stay under 2 seconds.
constexpr std::int64_t kDeadline = 1'500'000'000;

} // namespace

QuitWatch::QuitWatch()
    : mainThreadClock(gettid())
    , lastPump(steady_now())
    , thread([this] { run(); })
{
}

QuitWatch::~QuitWatch()
{
    {
        const std::lock_guard<std::mutex> lock(stopMutex);
        stopping = true;
    }
    stopped.notify_one();
    thread.join();
    if (watchingWindow.load())
        WatchWindowClose(nullptr);
}

void QuitWatch::watchWindow(HWND window)
{
    notePump();
    watchingWindow.store(WatchWindowClose(window) != FALSE);
}

void QuitWatch::notePump()
{
    lastPump.store(steady_now(), std::memory_order_relaxed);
}

void QuitWatch::run()
{
    block_quit_signals();
    std::unique_lock<std::mutex> lock(stopMutex);
    while (!stopped.wait_for(lock, kTick, [this] { return stopping; }))
        look();
}

void QuitWatch::look()
{
    const std::int64_t steady = steady_now();
    const std::int64_t now = mainThreadClock.now();
    // A time the main thread noted on the monotonic clock, on mainThreadClock: the time since then
    // counts in full.
    const auto seen = [&](std::int64_t noted) { return now - (steady - noted); };
    const std::int64_t pumped = lastPump.load(std::memory_order_relaxed);
    if (pumped != pumpSeen) {
        pumpSeen = pumped;
        pumpedAt = seen(pumped);
    }
    // A request from outside, a script stopped after the game's own quit, or the program's end.
    if (!counting) {
        std::int64_t first = 0;
        for (const std::int64_t start : {first_quit_request(), linger_watch::stoppedAt(), program_end_time()}) {
            if (start != 0 && (first == 0 || start < first))
                first = start;
        }
        if (first != 0) {
            counting = true;
            deadlineStart = seen(first);
        }
    }
    if (counting && now - deadlineStart >= kDeadline)
        endOverdue();
    // A close the watch takes counts from when it took it.
    if (!counting && watchingWindow.load() && now - pumpedAt >= kBusy && TakeWindowClose()) {
        counting = true;
        deadlineStart = now;
        ask_main_thread_to_quit();
    }
}

void QuitWatch::endOverdue()
{
    char doing[200];
    if (!read_activity(doing, sizeof doing))
        snprintf(doing, sizeof doing, "in the engine, in no script and loading no file");
    // The game's own quit ends with success, however it ended.
    const bool ownQuit = first_quit_request() == 0;
    const char* since = !ownQuit         ? "the quit request"
        : linger_watch::stoppedAt() != 0 ? "stopping its script after its own quit"
                                         : "its own quit";
    char line[360];
    snprintf(line, sizeof line, "The game did not end within 2 seconds of %s: it was %s; it ends now\n", since, doing);
    Korvid::endProcessSaying(line, std::strlen(line), terminal_auto::log_path, ownQuit ? 0 : kOverdueStatus);
}
