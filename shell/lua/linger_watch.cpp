#include "linger_watch.h"

#include "KorvDetachedThread.h"
#include "quit_request.h"

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

constexpr std::chrono::milliseconds kLook{5};

// What the main thread tells the watch, read on the watch's thread: lock-free atomics, never
// destroyed (the thread outlives every destructor).
struct shared_counts {
    std::atomic<bool> watching{false};
    // The outermost call under way (0 for none), when it began and what its finished saves took,
    // on the main thread's processor clock; when the save under way began (0 for none).
    std::atomic<std::uint64_t> call{0};
    std::atomic<std::int64_t> callBegan{0};
    std::atomic<std::int64_t> saved{0};
    std::atomic<std::int64_t> saveBegan{0};
    // The call the signal was raised for, and when it was first raised.
    std::atomic<std::uint64_t> overdueCall{0};
    std::atomic<std::int64_t> stopped{0};
};

struct watch_thread {
    std::mutex mutex;
    std::condition_variable started;
    pthread_t mainThread;
    clockid_t mainClock;
    bool running = false;
};

shared_counts& counts()
{
    static shared_counts* const shared = new shared_counts;
    return *shared;
}

watch_thread& watcher()
{
    static watch_thread* const shared = new watch_thread;
    return *shared;
}

// Main thread only; no one else writes this.
std::uint64_t callsBegun = 0;

std::int64_t nanoseconds(clockid_t clock)
{
    timespec time;
    clock_gettime(clock, &time);
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

std::int64_t mainThreadTime()
{
    return nanoseconds(CLOCK_THREAD_CPUTIME_ID);
}

// One look: raises the signal when the call under way has run its allowance.
void look(clockid_t mainClock, pthread_t mainThread)
{
    shared_counts& shared = counts();
    const std::uint64_t call = shared.call.load();
    if (call == 0 || shared.saveBegan.load() != 0 || shared.overdueCall.load() == call)
        return;
    const std::int64_t ran = nanoseconds(mainClock) - shared.callBegan.load() - shared.saved.load();
    // What was read belongs to one call only when that call is still the one under way.
    if (ran < linger_watch::ALLOWANCE || shared.call.load() != call || shared.saveBegan.load() != 0)
        return;
    shared.overdueCall.store(call);
    std::int64_t none = 0;
    shared.stopped.compare_exchange_strong(none, steady_now());
    pthread_kill(mainThread, linger_watch::SIGNAL);
}

void run()
{
    watch_thread& thread = watcher();
    std::unique_lock<std::mutex> lock(thread.mutex);
    for (;;) {
        thread.started.wait(lock, [] { return counts().watching.load(); });
        lock.unlock();
        look(thread.mainClock, thread.mainThread);
        std::this_thread::sleep_for(kLook);
        lock.lock();
    }
}

} // namespace

void linger_watch::start(void (*handler)(int), bool callUnderWay)
{
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGNAL, &action, nullptr);
    shared_counts& shared = counts();
    if (callUnderWay)
        callBegins();
    watch_thread& thread = watcher();
    const std::lock_guard<std::mutex> lock(thread.mutex);
    if (!thread.running) {
        thread.mainThread = pthread_self();
        if (pthread_getcpuclockid(thread.mainThread, &thread.mainClock) != 0)
            return;
        thread.running = Korvid::startDetachedThread(run);
    }
    shared.watching.store(true);
    thread.started.notify_one();
}

void linger_watch::stop()
{
    counts().watching.store(false);
}

void linger_watch::callBegins()
{
    shared_counts& shared = counts();
    // The call's number last, so that a look that finds it reads the times of that call.
    shared.call.store(0);
    shared.callBegan.store(mainThreadTime());
    shared.saved.store(0);
    shared.call.store(++callsBegun);
}

void linger_watch::callEnds()
{
    counts().call.store(0);
}

bool linger_watch::overdue()
{
    const shared_counts& shared = counts();
    const std::uint64_t call = shared.call.load();
    return call != 0 && shared.overdueCall.load() == call;
}

std::int64_t linger_watch::stoppedAt()
{
    return counts().stopped.load();
}

void linger_watch::saveBegins()
{
    counts().saveBegan.store(mainThreadTime());
}

void linger_watch::saveEnds()
{
    shared_counts& shared = counts();
    shared.saved.fetch_add(mainThreadTime() - shared.saveBegan.load());
    shared.saveBegan.store(0);
}
