#include "linger_watch.h"

#include "KorvDetachedThread.h"
#include "quit_request.h"
#include "undelayed_clock.h"

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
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
    // on the main thread's processor clock; when the save under way began, on that clock and on
    // steady_now's (0 for none).
    std::atomic<std::uint64_t> call{0};
    std::atomic<std::int64_t> callBegan{0};
    std::atomic<std::int64_t> saved{0};
    std::atomic<std::int64_t> saveBegan{0};
    std::atomic<std::int64_t> saveBeganAt{0};
    // The call the signal was raised for, and when it was first raised.
    std::atomic<std::uint64_t> overdueCall{0};
    std::atomic<std::int64_t> stopped{0};
};

// The counts of the call, as one look read them whole.
struct call_counts {
    std::uint64_t call;
    std::int64_t callBegan;
    std::int64_t saved;
    std::int64_t saveBegan;
    std::int64_t saveBeganAt;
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

// The watch's thread's, from one look to the next: the call it saw and the main thread's own time
// in that call's saves; the own and steady times of the look.
struct save_time {
    std::uint64_t call = 0;
    std::int64_t spent = 0;
    std::int64_t ownAt = 0;
    std::int64_t steadyAt = 0;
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
    read = {shared.call.load(), shared.callBegan.load(), shared.saved.load(), shared.saveBegan.load(),
        shared.saveBeganAt.load()};
    return shared.sequence.load() == before;
}

// Adds to the call's saves the main thread's own time since the last look while the save under way
// ran, and keeps this look's times.
void countSaveTime(save_time& saves, const call_counts& read, std::int64_t own, std::int64_t steady)
{
    if (read.call != saves.call) {
        saves.call = read.call;
        saves.spent = 0;
    } else if (read.saveBeganAt != 0) {
        const std::int64_t sinceBegan = steady - std::max(read.saveBeganAt, saves.steadyAt);
        saves.spent += std::clamp<std::int64_t>(sinceBegan, 0, own - saves.ownAt);
    }
    saves.ownAt = own;
    saves.steadyAt = steady;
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
void look(watch_thread& thread, save_time& saves)
{
    call_counts read;
    if (!readCounts(read))
        return;
    const std::int64_t ran = nanoseconds(thread.mainClock);
    countSaveTime(saves, read, thread.mainOwnClock->now(), steady_now());
    const shared_counts& shared = counts();
    if (read.call == 0 || shared.overdueCall.load() == read.call)
        return;
    const std::int64_t saving = read.saveBegan != 0 ? ran - read.saveBegan : 0;
    const std::int64_t script = ran - read.callBegan - read.saved - saving;
    // What was read belongs to one call only when that call is still the one under way.
    if ((script >= linger_watch::ALLOWANCE || saves.spent >= linger_watch::SAVE_ALLOWANCE)
        && shared.call.load() == read.call)
        raiseFor(read.call, thread.mainThread);
}

void run()
{
    watch_thread& thread = watcher();
    save_time saves;
    std::unique_lock<std::mutex> lock(thread.mutex);
    for (;;) {
        thread.started.wait(lock, [] { return counts().watching.load(); });
        lock.unlock();
        look(thread, saves);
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
        shared.saveBeganAt.store(steady_now());
    });
}

void linger_watch::saveEnds()
{
    changeCounts([](shared_counts& shared) {
        shared.saved.fetch_add(mainThreadTime() - shared.saveBegan.load());
        shared.saveBegan.store(0);
        shared.saveBeganAt.store(0);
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
