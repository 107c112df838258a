// Faults of the disk and the system, put into a program of the tests by LD_PRELOAD: the file that
// KORV_FAULTS names holds one line per fault, read again at every call it concerns, so a test
// changes the faults while the program runs (writing the file whole, by a rename).
//   sync fail     fsync and fdatasync fail with EIO, as a failing disk reports
//   sync delay N  fsync and fdatasync take N milliseconds longer, as a slow disk's do
//   kill-at N S   a write that would take a file whose path holds S past N bytes writes up to
//                 byte N and then ends the program by SIGKILL, as a kill at that moment would
//   read stall S  a read of a file whose path holds S waits for as long as the line stays, as a
//                 read of a disk that does not answer
//   lock stall S  an flock of a file whose path holds S waits for as long as the line stays, as
//                 if the system ran other programs alone just then
//   rename stall S  a rename whose first path holds S waits the same way
//   exit stall    an exit handler, registered as the program starts, waits for ever, as a
//                 library's that waits on a thread of its own does
// A stalled call makes the file "<the faults file>.stalled" as it begins to wait, so that a test
// acts, as those other programs, within the moment held open.
// The calls go to the system by their own numbers, so nothing here calls what it replaces.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

namespace {

struct Faults {
    bool syncFails = false;
    bool exitStalls = false;
    long syncDelay = 0;
    long long killAt = -1;
    char killedPath[256] = {};
    char readStalledPath[256] = {};
    char lockStalledPath[256] = {};
    char renameStalledPath[256] = {};
};

Faults readFaults()
{
    Faults faults;
    const char* path = std::getenv("KORV_FAULTS");
    if (!path)
        return faults;
    const int descriptor = static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, O_RDONLY | O_CLOEXEC));
    if (descriptor < 0)
        return faults;
    char text[1024];
    const long length = syscall(SYS_read, descriptor, text, sizeof text - 1);
    syscall(SYS_close, descriptor);
    text[length > 0 ? length : 0] = '\0';
    char* rest = nullptr;
    for (char* line = strtok_r(text, "\n", &rest); line; line = strtok_r(nullptr, "\n", &rest)) {
        if (std::strcmp(line, "sync fail") == 0)
            faults.syncFails = true;
        if (std::strcmp(line, "exit stall") == 0)
            faults.exitStalls = true;
        std::sscanf(line, "sync delay %ld", &faults.syncDelay);
        std::sscanf(line, "kill-at %lld %255s", &faults.killAt, faults.killedPath);
        std::sscanf(line, "read stall %255s", faults.readStalledPath);
        std::sscanf(line, "lock stall %255s", faults.lockStalledPath);
        std::sscanf(line, "rename stall %255s", faults.renameStalledPath);
    }
    return faults;
}

// Applies the sync faults; -1 with errno for a sync that fails, else 0.
int syncFault()
{
    const Faults faults = readFaults();
    if (faults.syncDelay > 0) {
        const timespec delay{faults.syncDelay / 1000, (faults.syncDelay % 1000) * 1'000'000};
        nanosleep(&delay, nullptr);
    }
    if (!faults.syncFails)
        return 0;
    errno = EIO;
    return -1;
}

// Whether the path of the descriptor's file holds `part`.
bool pathHolds(int descriptor, const char* part)
{
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    const long length = syscall(SYS_readlinkat, AT_FDCWD, link, path, sizeof path - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    return std::strstr(path, part) != nullptr;
}

// The bytes of a write that may go before the program ends, or -1 when it does not end.
long long killingWrite(int descriptor, size_t count)
{
    const Faults faults = readFaults();
    if (faults.killAt < 0 || !pathHolds(descriptor, faults.killedPath))
        return -1;
    const long long offset = syscall(SYS_lseek, descriptor, 0, SEEK_CUR);
    if (offset < 0 || offset + static_cast<long long>(count) <= faults.killAt)
        return -1;
    return faults.killAt > offset ? faults.killAt - offset : 0;
}

// The test of whether a stall concerns a call on the descriptor's file.
auto fileHolding(int descriptor)
{
    return [descriptor](const char* part) { return pathHolds(descriptor, part); };
}

// Makes the file that says a call waits.
void markStall()
{
    const char* path = std::getenv("KORV_FAULTS");
    char marker[4096];
    std::snprintf(marker, sizeof marker, "%s.stalled", path ? path : "");
    const long descriptor = syscall(SYS_openat, AT_FDCWD, marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor >= 0)
        syscall(SYS_close, descriptor);
}

// Waits while the faults hold, in the member `stalled`, a part that `concerns` finds in the call.
template <typename Concerns>
void awaitStall(char (Faults::*stalled)[256], Concerns concerns)
{
    constexpr timespec pause{0, 50'000'000};
    bool marked = false;
    for (Faults faults = readFaults(); *(faults.*stalled) && concerns(faults.*stalled); faults = readFaults()) {
        if (!std::exchange(marked, true))
            markStall();
        nanosleep(&pause, nullptr);
    }
}

void stallForEver()
{
    constexpr timespec pause{1, 0};
    for (;;)
        nanosleep(&pause, nullptr);
}

__attribute__((constructor)) void registerExitStall()
{
    if (readFaults().exitStalls)
        std::atexit(stallForEver);
}

} // namespace

extern "C" int fsync(int descriptor)
{
    return syncFault() != 0 ? -1 : static_cast<int>(syscall(SYS_fsync, descriptor));
}

extern "C" int fdatasync(int descriptor)
{
    return syncFault() != 0 ? -1 : static_cast<int>(syscall(SYS_fdatasync, descriptor));
}

extern "C" ssize_t read(int descriptor, void* bytes, size_t count)
{
    awaitStall(&Faults::readStalledPath, fileHolding(descriptor));
    return syscall(SYS_read, descriptor, bytes, count);
}

extern "C" ssize_t write(int descriptor, const void* bytes, size_t count)
{
    const long long allowed = killingWrite(descriptor, count);
    if (allowed < 0)
        return syscall(SYS_write, descriptor, bytes, count);
    syscall(SYS_write, descriptor, bytes, static_cast<size_t>(allowed));
    syscall(SYS_kill, syscall(SYS_getpid), SIGKILL);
    return -1;
}

extern "C" int flock(int descriptor, int operation)
{
    awaitStall(&Faults::lockStalledPath, fileHolding(descriptor));
    return static_cast<int>(syscall(SYS_flock, descriptor, operation));
}

extern "C" int rename(const char* from, const char* to)
{
    awaitStall(&Faults::renameStalledPath, [from](const char* part) { return std::strstr(from, part) != nullptr; });
    return static_cast<int>(syscall(SYS_rename, from, to));
}
