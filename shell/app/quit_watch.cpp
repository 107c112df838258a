#include "quit_watch.h"

#include "KorvLogger.h"
#include "activity_record.h"
#include "quit_request.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr std::chrono::milliseconds kTick{20};
// How long the main thread stays away from its message loop before the watch takes closes.
constexpr std::int64_t kBusy = 100'000'000;
// From the first quit request to the overdue line; writing it and ending stay under 2 seconds.
constexpr std::int64_t kDeadline = 1'500'000'000;

} // namespace

QuitWatch::QuitWatch()
    : lastPump(steady_now())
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
    std::unique_lock<std::mutex> lock(stopMutex);
    while (!stopped.wait_for(lock, kTick, [this] { return stopping; }))
        look(steady_now());
}

void QuitWatch::look(std::int64_t now)
{
    const std::int64_t requested = first_quit_request();
    if (requested && now - requested >= kDeadline)
        endOverdue();
    if (!requested && watchingWindow.load() && now - lastPump.load(std::memory_order_relaxed) >= kBusy
        && TakeWindowClose())
        request_quit();
}

void QuitWatch::endOverdue()
{
    char doing[200];
    if (!read_activity(doing, sizeof doing))
        snprintf(doing, sizeof doing, "in the engine, in no script and loading no file");
    char line[300];
    snprintf(
        line, sizeof line, "The game did not end within 2 seconds of the quit request: it was %s; it ends now", doing);
    Korvid::Logger::log("%s\n", line);
    if (Korvid::Logger::gameLog)
        Korvid::Logger::gameLog(line);
    _exit(kOverdueStatus);
}
