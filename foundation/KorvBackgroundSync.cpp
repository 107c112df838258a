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
#include <vector>

namespace Korvid {

namespace {

using Clock = std::chrono::steady_clock;

// A burst of files is synced once it ends, so that its syncs do not hold up its own renames:
// when none was added for QUIET, or MOST after the thread took up its first, or at once when
// MOST_FILES wait. Each file waiting, and each replaced one, holds a descriptor open: past
// MOST_FILES of either, the next save waits for the thread to take them.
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
    // The replaced files, whose space the thread frees by closing them.
    std::vector<int> released;
    Clock::time_point lastAdded;
    // When the thread took up the first file of the burst that waits; none when none waits.
    Clock::time_point burstBegan;
    // Set at exit: what waits is synced at once.
    bool hurry = false;
    bool busy = false;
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

void closeAll(const std::vector<int>& descriptors)
{
    for (int descriptor : descriptors)
        ::close(descriptor);
}

// Whether the burst waiting is to be synced now; when not, waits (holding the lock) until it
// may be, or until something is added.
bool burstDue(Queue& shared, std::unique_lock<std::mutex>& lock)
{
    if (shared.burstBegan == Clock::time_point())
        shared.burstBegan = Clock::now();
    const Clock::time_point due = std::min(shared.lastAdded + QUIET, shared.burstBegan + MOST);
    if (shared.hurry || shared.waiting.size() >= MOST_FILES || Clock::now() >= due)
        return true;
    shared.added.wait_until(lock, due);
    return false;
}

// Takes what is to be done now and does it without the lock.
void work(Queue& shared, std::unique_lock<std::mutex>& lock, bool syncing)
{
    Jobs jobs;
    if (syncing) {
        jobs.swap(shared.waiting);
        shared.burstBegan = Clock::time_point();
    }
    std::vector<int> released;
    released.swap(shared.released);
    shared.taken.notify_all();
    shared.busy = true;
    lock.unlock();
    sync(jobs);
    closeAll(released);
    lock.lock();
    shared.busy = false;
    if (shared.waiting.empty() && shared.released.empty())
        shared.settled.notify_all();
}

void run()
{
    Queue& shared = queue();
    std::unique_lock<std::mutex> lock(shared.mutex);
    for (;;) {
        if (shared.released.size() >= MOST_FILES || (shared.hurry && !shared.released.empty()))
            work(shared, lock, false);
        else if (!shared.waiting.empty() && burstDue(shared, lock))
            work(shared, lock, true);
        else if (shared.waiting.empty())
            shared.added.wait(lock);
    }
}

void drainAtExit()
{
    Queue& shared = queue();
    std::unique_lock<std::mutex> lock(shared.mutex);
    shared.hurry = true;
    shared.added.notify_one();
    shared.settled.wait_for(lock, BackgroundSync::EXIT_LIMIT,
        [&] { return !shared.threadRunning || (shared.waiting.empty() && shared.released.empty() && !shared.busy); });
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
// the child: the child's queue starts afresh, unlocked, in place of the parent's. The child's
// copies of the descriptors that thread had taken up stay open until the child runs a program
// (each closes on exec) or ends.
void releaseInChild()
{
    Queue& shared = queue();
    for (const auto& [file, job] : shared.waiting) {
        if (job.descriptor >= 0)
            ::close(job.descriptor);
    }
    shared.waiting.clear();
    closeAll(shared.released);
    std::vector<int>().swap(shared.released);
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

void BackgroundSync::add(int descriptor, int replaced, const std::string& file, const std::string& folder)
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
        for (int held : {descriptor, replaced}) {
            if (held >= 0)
                ::close(held);
        }
        return;
    }
    shared.taken.wait(lock, [&] {
        return shared.released.size() < MOST_FILES
            && (shared.waiting.size() < MOST_FILES || shared.waiting.count(file));
    });
    const bool burstBegins = shared.waiting.empty();
    const auto [entry, added] = shared.waiting.try_emplace(file, Job{descriptor, folder});
    if (!added) {
        // The file it replaced, which `replaced` holds, stays until the thread closes that.
        if (entry->second.descriptor >= 0)
            ::close(entry->second.descriptor);
        entry->second.descriptor = descriptor;
        if (!folder.empty())
            entry->second.folder = folder;
    }
    if (replaced >= 0)
        shared.released.push_back(replaced);
    shared.lastAdded = Clock::now();
    // A file added later in a burst only puts its end off, which the thread finds when it wakes.
    if (burstBegins || shared.waiting.size() >= MOST_FILES || shared.released.size() >= MOST_FILES)
        shared.added.notify_one();
}

} // namespace Korvid
