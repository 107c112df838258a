#include "KorvReplacingFile.h"

#include "KorvFilePaths.h"
#include "KorvLogger.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

namespace Korvid {

namespace {

// Names tried for the new file before creation gives up; each is lost only to a race: another
// file that took the name, or another process's sweep that removed the new file before its lock.
constexpr int NAME_ATTEMPTS = 64;
// Characters of the target's name kept in the new file's name, well within any name limit.
constexpr size_t NAME_CHARACTERS_KEPT = 100;
// How long a pipe or device may take no byte before its save fails.
constexpr int DIRECT_STALL_MILLISECONDS = 1000;
// The hexadecimal digits that end the new file's name.
constexpr size_t SUFFIX_CHARACTERS = 16;

// A suffix no other creation of this process makes, and unlikely in any other process; a
// clash only costs another attempt.
std::string uniqueSuffix()
{
    static std::atomic<uint64_t> made{0};
    const uint64_t ticks = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const uint64_t mixed = ticks * 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(::getpid()) << 32) ^ made++;
    char text[SUFFIX_CHARACTERS + 1];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(mixed));
    return text;
}

// The start of the names of the new files made beside the target: ".name.", then the suffix.
std::string hiddenPrefix(const std::string& target)
{
    return "." + FilePaths::nameOf(target).substr(0, NAME_CHARACTERS_KEPT) + ".";
}

// Whether the name, in the folder, names the descriptor's file.
bool namesFileOf(int folder, const char* name, int descriptor)
{
    struct stat named, opened;
    return ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(descriptor, &opened) == 0
        && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// Locks the new file until its descriptor closes; whether its name still names it. A sweep removes
// a file only while it holds its lock, so another process's sweep may have removed the file
// before the lock, and none can after it.
bool lockedUnderItsName(int descriptor, const std::string& name)
{
    int status;
    do {
        status = ::flock(descriptor, LOCK_EX);
    } while (status != 0 && errno == EINTR);
    return namesFileOf(AT_FDCWD, name.c_str(), descriptor);
}

// A new file of that mode beside the target, hidden and locked while this process writes it, its
// path in `name`; -1 with errno when none can be made.
int newFileBeside(const std::string& target, mode_t mode, std::string& name)
{
    const std::string prefix = FilePaths::folderOf(target) + "/" + hiddenPrefix(target);
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        name = prefix + uniqueSuffix();
        const int descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (descriptor < 0 && errno != EEXIST)
            return -1;
        if (descriptor < 0)
            continue;
        if (lockedUnderItsName(descriptor, name))
            return descriptor;
        ::close(descriptor);
    }
    return -1;
}

// Whether the name is one newFileBeside makes with that prefix.
bool isNewFileName(std::string_view name, const std::string& prefix)
{
    if (name.size() != prefix.size() + SUFFIX_CHARACTERS || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return name.find_first_not_of("0123456789abcdef", prefix.size()) == std::string_view::npos;
}

// Removes the new files that saves of the target cut short by a kill or a crash left beside it;
// a file that a save still writes is locked, and stays, and a name that no longer names the file
// the sweep locked stays too. Once per target and process: within a process, every save of the
// target that ended removed its file.
void removeLeftovers(const std::string& target)
{
    static std::mutex swept;
    static std::set<std::string> targets;
    {
        const std::lock_guard<std::mutex> lock(swept);
        if (!targets.insert(FilePaths::canonical(target)).second)
            return;
    }
    const std::string folder = FilePaths::folderOf(target);
    DIR* entries = ::opendir(folder.c_str());
    if (!entries)
        return;
    const std::string prefix = hiddenPrefix(target);
    while (const dirent* entry = ::readdir(entries)) {
        if (!isNewFileName(entry->d_name, prefix))
            continue;
        const int descriptor =
            ::openat(::dirfd(entries), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && namesFileOf(::dirfd(entries), entry->d_name, descriptor))
            ::unlinkat(::dirfd(entries), entry->d_name, 0);
        ::close(descriptor);
    }
    ::closedir(entries);
}

int synced(int descriptor)
{
    int status;
    do {
        status = ::fsync(descriptor);
    } while (status != 0 && errno == EINTR);
    return status == 0 ? 0 : errno;
}

// Syncs the folder, so that a rename in it outlives a power cut; the error, or 0.
int syncFolder(const std::string& folder)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return errno;
    const int error = synced(descriptor);
    ::close(descriptor);
    return error;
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
    removeLeftovers(target);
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
    int error = flushed ? 0 : sink.failure ? sink.failure : errno ? errno : EIO;
    // A pipe or a device has nothing to sync.
    if (!error && way != Way::direct)
        error = synced(sink.descriptor);
    // The new file is renamed while open, and so locked: no sweep of another process removes it
    // first. Synced, it leaves its close nothing to report.
    if (!error && way == Way::beside && std::rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error) {
        discard();
        errno = error;
        return false;
    }
    const int closing = ::close(std::exchange(sink.descriptor, -1)) == 0 ? 0 : errno;
    if (closing && way != Way::beside) {
        errno = closing;
        return false;
    }
    if (way == Way::beside)
        syncFolderOfRenamed();
    temporary.clear();
    errno = 0;
    return true;
}

void ReplacingFile::syncFolderOfRenamed() const
{
    if (const int error = syncFolder(FilePaths::folderOf(target)))
        Logger::logForGame("Error saving %s: %s; its folder was not synced, so a power cut may lose the save\n",
            target.c_str(), std::strerror(error));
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
    // The new file goes while still locked: no sweep of another process takes it in between.
    if (!temporary.empty())
        ::unlink(temporary.c_str());
    temporary.clear();
    if (sink.descriptor >= 0)
        ::close(std::exchange(sink.descriptor, -1));
    errno = reason;
}

} // namespace Korvid
