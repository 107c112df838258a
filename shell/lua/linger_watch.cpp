#include "linger_watch.h"

#include "KorvDetachedThread.h"
#include "quit_request.h"
#include "undelayed_clock.h"

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {

constexpr std::chrono::milliseconds kLook{5};

// What the main thread tells the watch, read on the watch's thread: lock-free atomics, never
// destroyed (the thread outlives every destructor). The main thread changes the counts of the call
// under `sequence`, odd meanwhile, so that the watch reads them whole.
struct shared_counts {
    std::atomic<bool> watching{false};
    std::atomic<unsigned> sequence{0};
    // The outermost call under way (0 for none), when it began and what its finished saves took,
    // on the main thread's processor clock and on its UndelayedClock; when the save under way
    // began, on both (0 for none).
    std::atomic<std::uint64_t> call{0};
    std::atomic<std::int64_t> callBegan{0};
    std::atomic<std::int64_t> saved{0};
    std::atomic<std::int64_t> savedOwn{0};
    std::atomic<std::int64_t> saveBegan{0};
    std::atomic<std::int64_t> saveBeganOwn{0};
    // The call the signal was raised for, and when it was first raised.
    std::atomic<std::uint64_t> overdueCall{0};
    std::atomic<std::int64_t> stopped{0};
};

// The counts of the call, as one look read them whole.
struct call_counts {
    std::uint64_t call;
    std::int64_t callBegan;
    std::int64_t saved;
    std::int64_t savedOwn;
    std::int64_t saveBegan;
    std::int64_t saveBeganOwn;
};

struct watch_thread {
    std::mutex mutex;
    std::condition_variable started;
    pthread_t mainThread;
    clockid_t mainClock;
    // The main thread's own time, read on the watch's thread.
    std::optional<UndelayedClock> mainOwnClock;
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

// The main thread's own time; main thread.
std::int64_t mainThreadOwnTime()
{
    static UndelayedClock* const clock = new UndelayedClock;
    return clock->now();
}

// Changes the counts of the call; main thread.
template <class Change>
void changeCounts(Change change)
{
    shared_counts& shared = counts();
    shared.sequence.fetch_add(1);
    change(shared);
    shared.sequence.fetch_add(1);
}

// Reads the counts of the call whole; false while the main thread changes them.
bool readCounts(call_counts& read)
{
    const shared_counts& shared = counts();
    const unsigned before = shared.sequence.load();
    if (before % 2)
        return false;
    read = {shared.call.load(), shared.callBegan.load(), shared.saved.load(), shared.savedOwn.load(),
        shared.saveBegan.load(), shared.saveBeganOwn.load()};
    return shared.sequence.load() == before;
}

void raiseFor(std::uint64_t call, pthread_t mainThread)
{
    shared_counts& shared = counts();
    shared.overdueCall.store(call);
    std::int64_t none = 0;
    shared.stopped.compare_exchange_strong(none, steady_now());
    pthread_kill(mainThread, linger_watch::SIGNAL);
}

// One look: raises the signal when the call under way has run its allowance of script or of saves.
void look(watch_thread& thread)
{
    call_counts read;
    if (!readCounts(read))
        return;
    const std::int64_t ran = nanoseconds(thread.mainClock);
    const std::int64_t own = thread.mainOwnClock->now();
    const shared_counts& shared = counts();
    if (read.call == 0 || shared.overdueCall.load() == read.call)
        return;
    const std::int64_t saving = read.saveBegan != 0 ? ran - read.saveBegan : 0;
    const std::int64_t script = ran - read.callBegan - read.saved - saving;
    const std::int64_t saves = read.savedOwn + (read.saveBeganOwn != 0 ? own - read.saveBeganOwn : 0);
    // What was read belongs to one call only when that call is still the one under way.
    if ((script >= linger_watch::ALLOWANCE || saves >= linger_watch::SAVE_ALLOWANCE) && shared.call.load() == read.call)
        raiseFor(read.call, thread.mainThread);
}

void run()
{
    watch_thread& thread = watcher();
    std::unique_lock<std::mutex> lock(thread.mutex);
    for (;;) {
        thread.started.wait(lock, [] { return counts().watching.load(); });
        lock.unlock();
        look(thread);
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
    if (callUnderWay)
        callBegins();
    watch_thread& thread = watcher();
    const std::lock_guard<std::mutex> lock(thread.mutex);
    if (!thread.running) {
        thread.mainThread = pthread_self();
        if (pthread_getcpuclockid(thread.mainThread, &thread.mainClock) != 0)
            return;
        thread.mainOwnClock.emplace(gettid());
        thread.running = Korvid::startDetachedThread(run);
    }
    counts().watching.store(true);
    thread.started.notify_one();
}

void linger_watch::stop()
{
    counts().watching.store(false);
}

void linger_watch::callBegins()
{
    changeCounts([](shared_counts& shared) {
        shared.call.store(++callsBegun);
        shared.callBegan.store(mainThreadTime());
        shared.saved.store(0);
        shared.savedOwn.store(0);
    });
}

void linger_watch::callEnds()
{
    changeCounts([](shared_counts& shared) { shared.call.store(0); });
}

void linger_watch::saveBegins()
{
    changeCounts([](shared_counts& shared) {
        shared.saveBegan.store(mainThreadTime());
        shared.saveBeganOwn.store(mainThreadOwnTime());
    });
}

void linger_watch::saveEnds()
{
    changeCounts([](shared_counts& shared) {
        shared.saved.fetch_add(mainThreadTime() - shared.saveBegan.load());
        shared.savedOwn.fetch_add(mainThreadOwnTime() - shared.saveBeganOwn.load());
        shared.saveBegan.store(0);
        shared.saveBeganOwn.store(0);
    });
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
