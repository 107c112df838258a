#include "KorvBackgroundSync.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <system_error>
#include <thread>

namespace Korvid {

namespace {

using Clock = std::chrono::steady_clock;

// A burst of files is synced once it ends, so that its syncs do not hold up its own renames:
// when none was added for QUIET, or MOST after the thread took up its first, or at once when it
// holds MOST_FILES. Each file waiting keeps a descriptor open: past MOST_FILES, the next one
// waits for the thread to take them.
constexpr Clock::duration QUIET = std::chrono::milliseconds(100);
constexpr Clock::duration MOST = std::chrono::seconds(1);
constexpr size_t MOST_FILES = 64;

struct Job {
    int descriptor;
    std::string folder;
};

// By the file's path.
using Jobs = std::map<std::string, Job>;

// Never destroyed: its thread runs until the process ends, past every destructor.
struct Queue {
    std::mutex mutex;
    std::condition_variable added;
    std::condition_variable taken;
    std::condition_variable settled;
    Jobs waiting;
    Clock::time_point lastAdded;
    // Set at exit: what waits is synced at once.
    bool hurry = false;
    bool syncing = false;
    bool threadRunning = false;
};

Queue& queue()
{
    static Queue* const shared = new Queue;
    return *shared;
}

void syncFolder(const std::string& folder)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

// The files first, then each of their folders once, so the names made after the files
// reach the disk after them.
void sync(const Jobs& jobs)
{
    std::set<std::string> folders;
    for (const auto& [file, job] : jobs) {
        if (job.descriptor >= 0) {
            ::fsync(job.descriptor);
            ::close(job.descriptor);
        }
        if (!job.folder.empty())
            folders.insert(job.folder);
    }
    for (const std::string& folder : folders)
        syncFolder(folder);
}

// Waits, holding the lock, until the burst that began at `first` is due.
void waitForBurstEnd(Queue& shared, std::unique_lock<std::mutex>& lock, Clock::time_point first)
{
    while (!shared.hurry && shared.waiting.size() < MOST_FILES) {
        const Clock::time_point due = std::min(shared.lastAdded + QUIET, first + MOST);
        if (Clock::now() >= due)
            return;
        shared.added.wait_until(lock, due);
    }
}

void run()
{
    Queue& shared = queue();
    std::unique_lock<std::mutex> lock(shared.mutex);
    for (;;) {
        shared.added.wait(lock, [&] { return !shared.waiting.empty(); });
        waitForBurstEnd(shared, lock, Clock::now());
        Jobs jobs;
        jobs.swap(shared.waiting);
        shared.taken.notify_all();
        shared.syncing = true;
        lock.unlock();
        sync(jobs);
        lock.lock();
        shared.syncing = false;
        if (shared.waiting.empty())
            shared.settled.notify_all();
    }
}

void drainAtExit()
{
    Queue& shared = queue();
    std::unique_lock<std::mutex> lock(shared.mutex);
    shared.hurry = true;
    shared.added.notify_one();
    shared.settled.wait_for(lock, BackgroundSync::EXIT_LIMIT,
        [&] { return !shared.threadRunning || (shared.waiting.empty() && !shared.syncing); });
}

// Around a fork the queue is held, so the child gets it whole; the child has no thread of
// the parent's, and leaves the parent's files to it.
void holdForFork()
{
    queue().mutex.lock();
}

void releaseInParent()
{
    queue().mutex.unlock();
}

// The parent's thread may have been waiting on the conditions, which would then wait for it in
// the child: the child's queue starts afresh, unlocked, in place of the parent's.
void releaseInChild()
{
    Queue& shared = queue();
    for (const auto& [file, job] : shared.waiting) {
        if (job.descriptor >= 0)
            ::close(job.descriptor);
    }
    shared.waiting.clear();
    new (&shared) Queue;
}

// The thread, with every signal blocked: those meant for the process go to its other threads.
bool startThread()
{
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    bool started = true;
    try {
        std::thread(run).detach();
    } catch (const std::system_error&) {
        started = false;
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return started;
}

} // namespace

void BackgroundSync::add(int descriptor, const std::string& file, const std::string& folder)
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        ::pthread_atfork(holdForFork, releaseInParent, releaseInChild);
        std::atexit(drainAtExit);
    });
    Queue& shared = queue();
    std::unique_lock<std::mutex> lock(shared.mutex);
    if (!shared.threadRunning)
        shared.threadRunning = startThread();
    if (!shared.threadRunning) {
        // The next file added tries again; the system writes the files back by itself meanwhile.
        if (descriptor >= 0)
            ::close(descriptor);
        return;
    }
    shared.taken.wait(lock, [&] { return shared.waiting.size() < MOST_FILES || shared.waiting.count(file); });
    const bool burstBegins = shared.waiting.empty();
    const auto [entry, added] = shared.waiting.try_emplace(file, Job{descriptor, folder});
    if (!added) {
        if (entry->second.descriptor >= 0)
            ::close(entry->second.descriptor);
        entry->second.descriptor = descriptor;
        if (!folder.empty())
            entry->second.folder = folder;
    }
    shared.lastAdded = Clock::now();
    // A file added later in a burst only puts its end off, which the thread finds when it wakes.
    if (burstBegins || shared.waiting.size() >= MOST_FILES)
        shared.added.notify_one();
}

} // namespace Korvid
