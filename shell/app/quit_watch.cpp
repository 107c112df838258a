#include "quit_watch.h"

#include "KorvLogFile.h"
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

// Writes the whole text to the descriptor, unless it fails.
void writeAll(int descriptor, const char* text, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = write(descriptor, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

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
    // A request from outside, or a script stopped after the game's own quit.
    const std::int64_t requested = first_quit_request();
    const std::int64_t stopped = linger_watch::stoppedAt();
    if ((requested || stopped) && !counting) {
        counting = true;
        deadlineStart = seen(requested ? requested : stopped);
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
    char line[360];
    snprintf(line, sizeof line, "The game did not end within 2 seconds of %s: it was %s; it ends now\n",
        ownQuit ? "stopping its script after its own quit" : "the quit request", doing);
    const std::size_t length = std::strlen(line);
    writeAll(STDERR_FILENO, line, length);
    Korvid::LogFile::appendTo(terminal_auto::log_path, line, length);
    _exit(ownQuit ? 0 : kOverdueStatus);
}
