#include "KorvBackgroundSync.h"

#include "KorvDetachedThread.h"
#include "KorvFilePaths.h"
#include "KorvLogger.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <utility>
#include <vector>

namespace Korvid {

namespace {

using Clock = std::chrono::steady_clock;

// One file on its way.
struct Job {
    // Canonical paths (FilePaths::canonical); `temporary` empty for a file written in place.
    std::string target;
    std::string temporary;
    // The target as the save named it, for the game's log.
    std::string shownAs;
    // -1 once closed, or when it was not held: the file is opened again for its sync.
    int descriptor = -1;
    bool waitedFor = true;
    bool done = false;
    // The outcome once done: 0, or the reason it failed.
    int error = 0;
};

using Jobs = std::vector<std::shared_ptr<Job>>;

// Never destroyed: its thread runs until the process ends, past every destructor.
struct Queue {
    std::mutex mutex;
    std::condition_variable added;
    std::condition_variable settled;
    // Jobs not taken yet, in the order they came, and the batch the thread works on.
    std::deque<std::shared_ptr<Job>> waiting;
    Jobs working;
    // Jobs on their way that hold a descriptor, and whose save stopped waiting.
    size_t held = 0;
    size_t givenUp = 0;
    // What is left of the saves' waiting time, as of `budgetAt`.
    Clock::duration budget = BackgroundSync::WAIT_BUDGET;
    Clock::time_point budgetAt;
    // The thread's time in calls to the disk that ended, and when the call under way began (0 for
    // none), in nanoseconds of the steady clock: a save's wait counts only these, not the time the
    // thread waits for a processor on a busy machine.
    std::atomic<std::int64_t> diskTime{0};
    std::atomic<std::int64_t> diskCallBegan{0};
    bool threadRunning = false;
    // Jobs not done, read without the lock by awaitFile.
    std::atomic<size_t> onTheirWay{0};
};

Queue& queue()
{
    static Queue* const shared = new Queue;
    return *shared;
}

std::int64_t nanoseconds(Clock::time_point time)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

// Counts the thread's time in the calls to the disk it makes while it lives.
class DiskCalls {
public:
    explicit DiskCalls(Queue& shared)
        : shared(shared)
    {
        shared.diskCallBegan.store(nanoseconds(Clock::now()));
    }
    ~DiskCalls() { shared.diskTime.fetch_add(nanoseconds(Clock::now()) - shared.diskCallBegan.exchange(0)); }
    DiskCalls(const DiskCalls&) = delete;
    DiskCalls& operator=(const DiskCalls&) = delete;

private:
    Queue& shared;
};

// The thread's time in calls to the disk so far, the call under way included.
Clock::duration diskTime(const Queue& shared)
{
    const std::int64_t began = shared.diskCallBegan.load();
    const std::int64_t underWay = began != 0 ? nanoseconds(Clock::now()) - began : 0;
    return std::chrono::nanoseconds(shared.diskTime.load() + std::max<std::int64_t>(underWay, 0));
}

int closeChecked(int descriptor)
{
    return ::close(descriptor) == 0 ? 0 : errno;
}

int synced(int descriptor)
{
    int status;
    do {
        status = ::fsync(descriptor);
    } while (status != 0 && errno == EINTR);
    return status == 0 ? 0 : errno;
}

// Syncs the job's file, closes it and renames it over its target; the error, or 0. A file that
// failed is removed.
int place(Job& job)
{
    const std::string& file = job.temporary.empty() ? job.target : job.temporary;
    // Opened again as it was written: its mode may let the process write it and no more.
    const int descriptor =
        job.descriptor >= 0 ? std::exchange(job.descriptor, -1) : ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    int error = descriptor < 0 ? errno : synced(descriptor);
    if (descriptor >= 0) {
        const int closing = closeChecked(descriptor);
        error = error ? error : closing;
    }
    if (job.temporary.empty())
        return error;
    if (!error && std::rename(job.temporary.c_str(), job.target.c_str()) != 0)
        error = errno;
    if (error)
        ::unlink(job.temporary.c_str());
    return error;
}

// Syncs the folder; the error, or 0.
int syncFolder(const std::string& folder)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return errno;
    const int error = synced(descriptor);
    ::close(descriptor);
    return error;
}

void logFailure(const Job& job, int error)
{
    Logger::logForGame("Error saving %s: %s; %s\n", job.shownAs.c_str(), std::strerror(error),
        job.temporary.empty() ? "the file may not hold the save" : "the file is as it was before the save");
}

void logFolderFailure(const Job& job, int error)
{
    Logger::logForGame("Error saving %s: %s; its folder was not synced, so a power cut may lose the save\n",
        job.shownAs.c_str(), std::strerror(error));
}

// The jobs of a batch whose folders changed, their folders synced once each. Logs the failures.
void syncFolders(const Jobs& renamed)
{
    std::set<std::string> folders;
    for (const auto& job : renamed)
        folders.insert(FilePaths::folderOf(job->target));
    for (const std::string& folder : folders) {
        const int error = syncFolder(folder);
        for (const auto& job : renamed) {
            if (error && FilePaths::folderOf(job->target) == folder)
                logFolderFailure(*job, error);
        }
    }
}

// Ends the job with its outcome, under the lock: its save learns it, or the log does when its save
// stopped waiting (logged by the caller once the lock is released). Answers whether to log.
bool settle(Queue& shared, Job& job, int error)
{
    job.done = true;
    job.error = error;
    shared.onTheirWay.fetch_sub(1, std::memory_order_relaxed);
    if (job.descriptor >= 0)
        ::close(std::exchange(job.descriptor, -1));
    if (!job.waitedFor)
        --shared.givenUp;
    shared.settled.notify_all();
    return !job.waitedFor && error;
}

// The newest job on its way to the target, or null.
const Job* newestFor(const Queue& shared, const std::string& target)
{
    const auto same = [&](const std::shared_ptr<Job>& job) { return !job->done && job->target == target; };
    const auto waiting = std::find_if(shared.waiting.rbegin(), shared.waiting.rend(), same);
    if (waiting != shared.waiting.rend())
        return waiting->get();
    const auto working = std::find_if(shared.working.rbegin(), shared.working.rend(), same);
    return working != shared.working.rend() ? working->get() : nullptr;
}

// The target's canonical path, links followed, or empty when nothing is on its way.
std::string targetOnItsWay(const Queue& shared, const std::string& path)
{
    if (shared.onTheirWay.load(std::memory_order_relaxed) == 0)
        return {};
    const std::string linked = FilePaths::linkedFile(path);
    return FilePaths::canonical(linked.empty() ? path : linked);
}

// Works through one batch without the lock, which it holds again when it returns.
void workOn(Queue& shared, std::unique_lock<std::mutex>& lock)
{
    Jobs batch(std::make_move_iterator(shared.waiting.begin()), std::make_move_iterator(shared.waiting.end()));
    shared.waiting.clear();
    shared.working = batch;
    lock.unlock();
    Jobs renamed;
    for (const auto& job : batch) {
        const bool held = job->descriptor >= 0;
        const int error = [&] {
            const DiskCalls calls(shared);
            return place(*job);
        }();
        if (!error && !job->temporary.empty())
            renamed.push_back(job);
        lock.lock();
        shared.held -= held ? 1 : 0;
        const bool logged = settle(shared, *job, error);
        lock.unlock();
        if (logged)
            logFailure(*job, error);
    }
    {
        const DiskCalls calls(shared);
        syncFolders(renamed);
    }
    lock.lock();
    shared.working.clear();
    shared.settled.notify_all();
}

void run()
{
    Queue& shared = queue();
    std::unique_lock<std::mutex> lock(shared.mutex);
    for (;;) {
        shared.added.wait(lock, [&] { return !shared.waiting.empty(); });
        workOn(shared, lock);
    }
}

// Drops a job not taken yet for the same target: the new file replaces it before it is in place.
void supersede(Queue& shared, const std::string& target)
{
    for (auto at = shared.waiting.begin(); at != shared.waiting.end(); ++at) {
        Job& old = **at;
        if (old.target != target)
            continue;
        shared.held -= old.descriptor >= 0 ? 1 : 0;
        if (!old.temporary.empty())
            ::unlink(old.temporary.c_str());
        settle(shared, old, 0);
        shared.waiting.erase(at);
        return;
    }
}

// The saves' waiting time, refilled at a quarter of the time passed since it was last taken.
void refill(Queue& shared, Clock::time_point now)
{
    if (shared.budgetAt != Clock::time_point())
        shared.budget =
            std::min<Clock::duration>(BackgroundSync::WAIT_BUDGET, shared.budget + (now - shared.budgetAt) / 4);
    shared.budgetAt = now;
}

// Waits for the job while the budget lasts and no file whose save stopped waiting is on its way.
// The budget pays for the thread's time in calls to the disk meanwhile, not for the time it waits
// for a processor.
void waitFor(Queue& shared, std::unique_lock<std::mutex>& lock, Job& job)
{
    refill(shared, Clock::now());
    const Clock::duration before = diskTime(shared);
    Clock::duration waited{0};
    while (!job.done && shared.givenUp == 0 && waited < shared.budget) {
        shared.settled.wait_for(lock, shared.budget - waited);
        waited = diskTime(shared) - before;
    }
    shared.budget -= std::min(shared.budget, waited);
    shared.budgetAt = Clock::now();
    if (!job.done) {
        job.waitedFor = false;
        ++shared.givenUp;
    }
}

// The job done on the caller's thread, where no thread of the queue could be started.
bool placeAlone(const std::shared_ptr<Job>& job)
{
    const int error = place(*job);
    if (!error && !job->temporary.empty())
        syncFolders({job});
    errno = error;
    return error == 0;
}

// Around a fork the queue is held, so the child gets it whole; the child has no thread of the
// parent's, and leaves the parent's files to it.
void holdForFork()
{
    queue().mutex.lock();
}

void releaseInParent()
{
    queue().mutex.unlock();
}

// The parent's thread may have been waiting on the conditions, which would then wait for it in
// the child: the child's queue starts afresh, unlocked, in place of the parent's, with the child's
// copies of the descriptors closed and the parent's files left where they are.
void releaseInChild()
{
    Queue& shared = queue();
    for (const auto& job : shared.waiting) {
        if (job->descriptor >= 0)
            ::close(job->descriptor);
    }
    for (const auto& job : shared.working) {
        if (job->descriptor >= 0)
            ::close(job->descriptor);
    }
    new (&shared) Queue;
}

void finishAtExit()
{
    BackgroundSync::finish();
}

} // namespace

bool BackgroundSync::put(int descriptor, const std::string& temporary, const std::string& target)
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        ::pthread_atfork(holdForFork, releaseInParent, releaseInChild);
        std::atexit(finishAtExit);
    });
    auto job = std::make_shared<Job>();
    job->target = FilePaths::canonical(target);
    job->temporary = temporary.empty() ? std::string() : FilePaths::canonical(temporary);
    job->shownAs = target;
    job->descriptor = descriptor;
    Queue& shared = queue();
    std::unique_lock<std::mutex> lock(shared.mutex);
    if (!shared.threadRunning)
        shared.threadRunning = startDetachedThread(run);
    if (!shared.threadRunning) {
        lock.unlock();
        return placeAlone(job);
    }
    supersede(shared, job->target);
    if (shared.held >= MOST_HELD) {
        if (const int error = closeChecked(std::exchange(job->descriptor, -1))) {
            if (!job->temporary.empty())
                ::unlink(job->temporary.c_str());
            errno = error;
            return false;
        }
    } else {
        ++shared.held;
    }
    shared.onTheirWay.fetch_add(1, std::memory_order_relaxed);
    shared.waiting.push_back(job);
    shared.added.notify_one();
    waitFor(shared, lock, *job);
    // A save that stopped waiting goes on as if its file were in place.
    errno = job->done ? job->error : 0;
    return errno == 0;
}

void BackgroundSync::awaitFile(const std::string& path)
{
    Queue& shared = queue();
    const std::string target = targetOnItsWay(shared, path);
    if (target.empty())
        return;
    std::unique_lock<std::mutex> lock(shared.mutex);
    shared.settled.wait(lock, [&] { return !newestFor(shared, target); });
}

std::string BackgroundSync::fileToRead(const std::string& path)
{
    Queue& shared = queue();
    const std::string target = targetOnItsWay(shared, path);
    if (target.empty())
        return path;
    const std::lock_guard<std::mutex> lock(shared.mutex);
    const Job* newest = newestFor(shared, target);
    return newest && !newest->temporary.empty() ? newest->temporary : path;
}

void BackgroundSync::finish()
{
    Queue& shared = queue();
    std::unique_lock<std::mutex> lock(shared.mutex);
    shared.settled.wait(lock, [&] { return shared.waiting.empty() && shared.working.empty(); });
}

} // namespace Korvid
