// Faults of the disk and the system, put into a program of the tests by LD_PRELOAD: the file that
// KORV_FAULTS names holds one line per fault, read again at every call it concerns, so a test
// changes the faults while the program runs (writing the file whole, by a rename).
//   sync fail     fsync and fdatasync fail with EIO, as a failing disk reports
//   sync delay N  fsync and fdatasync take N milliseconds longer, as a slow disk's do
//   kill-at N S   a write that would take a file whose path holds S past N bytes writes up to
//                 byte N and then ends the program by SIGKILL, as a kill at that moment would
//   read stall S  a read of a file whose path holds S waits for as long as the line stays, as a
//                 read of a disk that does not answer
//   exit stall    an exit handler, registered as the program starts, waits for ever, as a
//                 library's that waits on a thread of its own does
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

namespace {

struct Faults {
    bool syncFails = false;
    bool exitStalls = false;
    long syncDelay = 0;
    long long killAt = -1;
    char killedPath[256] = {};
    char stalledPath[256] = {};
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
        std::sscanf(line, "read stall %255s", faults.stalledPath);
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

// Waits while reads of the descriptor's file stall.
void awaitStalledRead(int descriptor)
{
    constexpr timespec pause{0, 50'000'000};
    for (Faults faults = readFaults(); *faults.stalledPath && pathHolds(descriptor, faults.stalledPath);
         faults = readFaults())
        nanosleep(&pause, nullptr);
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
    awaitStalledRead(descriptor);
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
