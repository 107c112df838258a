#include "KorvReplacingFile.h"

#include "KorvBackgroundSync.h"
#include "KorvFilePaths.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <utility>

namespace Korvid {

namespace {

// Names tried for the new file before creation gives up; each is taken only by a race.
constexpr int NAME_ATTEMPTS = 64;
// Characters of the target's name kept in the new file's name, well within any name limit.
constexpr size_t NAME_CHARACTERS_KEPT = 100;
// How long a pipe or device may take no byte before its save fails.
constexpr int DIRECT_STALL_MILLISECONDS = 1000;

// A suffix no other creation of this process makes, and unlikely in any other process; a
// clash only costs another attempt.
std::string uniqueSuffix()
{
    static std::atomic<uint64_t> made{0};
    const uint64_t ticks = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const uint64_t mixed = ticks * 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(::getpid()) << 32) ^ made++;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(mixed));
    return text;
}

// A new file of that mode beside the target, hidden, its path in `name`; -1 with errno when
// none can be made.
int newFileBeside(const std::string& target, mode_t mode, std::string& name)
{
    const std::string prefix =
        FilePaths::folderOf(target) + "/." + FilePaths::nameOf(target).substr(0, NAME_CHARACTERS_KEPT) + ".";
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        name = prefix + uniqueSuffix();
        const int descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}

// Gives the new file the old one's owner, where the process may, and its mode; false with errno
// when the mode cannot be given.
bool keptOwnerAndMode(int descriptor, const struct stat& old)
{
    if (::fchown(descriptor, old.st_uid, old.st_gid) != 0 && errno != EPERM)
        return false;
    return ::fchmod(descriptor, old.st_mode & 07777) == 0;
}

} // namespace

ReplacingFile::ReplacingFile(const String& target)
    : target(namesAFile(target.getSTLString()) ? FilePaths::linkedFile(target.getSTLString()) : std::string())
{
    static std::once_flag signalsTaken;
    std::call_once(signalsTaken, failWritesWithoutSignals);
    create();
    if (!isOpen())
        errno = failure;
}

ReplacingFile::~ReplacingFile()
{
    discard();
}

bool ReplacingFile::namesAFile(const std::string& path)
{
    if (path.find('\0') == std::string::npos)
        return true;
    errno = EINVAL;
    return false;
}

void ReplacingFile::failWritesWithoutSignals()
{
    for (int signal : {SIGXFSZ, SIGPIPE}) {
        struct sigaction current;
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            std::signal(signal, SIG_IGN);
    }
}

bool ReplacingFile::replace(const String& target, const void* bytes, size_t count)
{
    ReplacingFile file(target);
    if (file.isOpen() && count > 0)
        std::fwrite(bytes, 1, count, file.stream());
    return file.commit();
}

void ReplacingFile::create()
{
    if (target.empty()) {
        failure = errno;
        return;
    }
    struct stat old;
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        failure = EISDIR;
        return;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        openInPlace(Way::direct);
        return;
    }
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        failure = errno;
        return;
    }
    sink.descriptor = newFileBeside(target, exists ? 0600 : 0666, temporary);
    if (sink.descriptor < 0) {
        const int reason = errno;
        temporary.clear();
        if (exists && (reason == EACCES || reason == EPERM))
            openInPlace(Way::inPlace);
        else
            failure = reason;
        return;
    }
    if (exists && !keptOwnerAndMode(sink.descriptor, old)) {
        failure = errno;
        discard();
        return;
    }
    openStream();
}

void ReplacingFile::openInPlace(Way kind)
{
    way = kind;
    // A pipe without a reader, or a device that waits for one, refuses at once instead of holding
    // the save.
    const int waiting = kind == Way::direct ? O_NONBLOCK : 0;
    sink.descriptor = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | waiting);
    if (sink.descriptor < 0) {
        failure = errno;
        return;
    }
    openStream();
}

ssize_t ReplacingFile::writeToSink(void* cookie, const char* bytes, size_t count)
{
    auto* sink = static_cast<Sink*>(cookie);
    size_t written = 0;
    while (written < count) {
        const ssize_t step = ::write(sink->descriptor, bytes + written, count - written);
        if (step < 0 && errno == EINTR)
            continue;
        if (step < 0 && errno == EAGAIN && writable(sink->descriptor))
            continue;
        if (step <= 0) {
            if (sink->failure == 0)
                sink->failure = step < 0 ? errno : EIO;
            break;
        }
        written += static_cast<size_t>(step);
    }
    return static_cast<ssize_t>(written);
}

bool ReplacingFile::writable(int descriptor)
{
    pollfd ready{descriptor, POLLOUT, 0};
    int status;
    do {
        status = ::poll(&ready, 1, DIRECT_STALL_MILLISECONDS);
    } while (status < 0 && errno == EINTR);
    if (status == 0)
        errno = EAGAIN;
    return status > 0;
}

void ReplacingFile::openStream()
{
    const cookie_io_functions_t functions{nullptr, writeToSink, nullptr, nullptr};
    handle.file = ::fopencookie(&sink, "w", functions);
    if (handle.file)
        return;
    failure = errno;
    discard();
}

bool ReplacingFile::commit()
{
    if (!isOpen()) {
        errno = failure;
        return false;
    }
    errno = 0;
    const bool flushed = std::fclose(std::exchange(handle.file, nullptr)) == 0 && sink.failure == 0;
    if (flushed && way != Way::direct)
        return BackgroundSync::put(std::exchange(sink.descriptor, -1), std::exchange(temporary, {}), target);
    const int reason = sink.failure ? sink.failure : errno ? errno : EIO;
    const bool closed = ::close(std::exchange(sink.descriptor, -1)) == 0;
    if (flushed && closed)
        return true;
    discard();
    errno = flushed ? errno : reason;
    return false;
}

bool ReplacingFile::abandon()
{
    const int reason = failure ? failure : sink.failure;
    discard();
    errno = reason;
    return false;
}

void ReplacingFile::discard()
{
    const int reason = errno;
    if (handle.file)
        std::fclose(std::exchange(handle.file, nullptr));
    if (sink.descriptor >= 0)
        ::close(std::exchange(sink.descriptor, -1));
    if (!temporary.empty())
        ::unlink(temporary.c_str());
    temporary.clear();
    errno = reason;
}

} // namespace Korvid
