#include "KorvBackgroundSync.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

namespace Korvid {

namespace {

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
    std::condition_variable settled;
    Jobs waiting;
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

void run()
{
    Queue& shared = queue();
    std::unique_lock<std::mutex> lock(shared.mutex);
    for (;;) {
        shared.added.wait(lock, [&] { return !shared.waiting.empty(); });
        Jobs jobs;
        jobs.swap(shared.waiting);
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

void releaseInChild()
{
    Queue& shared = queue();
    for (const auto& [file, job] : shared.waiting) {
        if (job.descriptor >= 0)
            ::close(job.descriptor);
    }
    shared.waiting.clear();
    shared.syncing = false;
    shared.threadRunning = false;
    shared.mutex.unlock();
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
        // The next file added tries again; the system writes the files back by itself meanwhile.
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
    const std::lock_guard<std::mutex> lock(shared.mutex);
    const auto [entry, added] = shared.waiting.try_emplace(file, Job{descriptor, folder});
    if (!added) {
        if (entry->second.descriptor >= 0)
            ::close(entry->second.descriptor);
        entry->second.descriptor = descriptor;
        if (!folder.empty())
            entry->second.folder = folder;
    }
    if (!shared.threadRunning)
        shared.threadRunning = startThread();
    shared.added.notify_one();
}

} // namespace Korvid
