#include "KorvReplacingFile.h"

#include "KorvBackgroundSync.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <utility>

namespace Korvid {

namespace {

// Names tried for the new file before creation gives up; each is taken only by a race.
constexpr int NAME_ATTEMPTS = 64;
// Characters of the target's name kept in the new file's name, well within any name limit.
constexpr size_t NAME_CHARACTERS_KEPT = 100;
// Links followed before a chain counts as a loop, as the system counts them.
constexpr int MAX_LINKS = 40;

// The folder that holds `path`, as a path that opens it.
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that the chain of symbolic links from `path` names, whether or not it exists (a
// relative link read from the link's folder); `path` itself when it is no link. Empty, with
// errno set, for a chain too long to be anything but a loop or a link too long to read.
std::string linkedFile(std::string path)
{
    for (int links = 0; links < MAX_LINKS; ++links) {
        struct stat status;
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        char named[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), named, sizeof named);
        if (length < 0)
            return path;
        if (static_cast<size_t>(length) == sizeof named) {
            errno = ENAMETOOLONG;
            return {};
        }
        const std::string link(named, static_cast<size_t>(length));
        path = link[0] == '/' ? link : folderOf(path) + "/" + link;
    }
    errno = ELOOP;
    return {};
}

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
    const std::string prefix = folderOf(target) + "/." + nameOf(target).substr(0, NAME_CHARACTERS_KEPT) + ".";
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
    : target(linkedFile(target.getSTLString()))
{
    create();
    if (!isOpen())
        errno = failure;
}

ReplacingFile::~ReplacingFile()
{
    discard();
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
    sink.descriptor = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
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
        if (step <= 0) {
            if (sink->failure == 0)
                sink->failure = step < 0 ? errno : EIO;
            break;
        }
        written += static_cast<size_t>(step);
    }
    return static_cast<ssize_t>(written);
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
    // A copy for the disk's sync: closing the written descriptor reports what a network file
    // system could not write.
    const int kept = flushed && way != Way::direct ? ::fcntl(sink.descriptor, F_DUPFD_CLOEXEC, 0) : -1;
    const bool closed = flushed && ::close(std::exchange(sink.descriptor, -1)) == 0;
    // The file replaced, held so that freeing its space falls to the sync thread.
    const int replaced = closed && way == Way::beside ? ::open(target.c_str(), O_PATH | O_CLOEXEC) : -1;
    const bool placed = closed && (way != Way::beside || std::rename(temporary.c_str(), target.c_str()) == 0);
    if (!placed) {
        const int reason = sink.failure ? sink.failure : errno ? errno : EIO;
        for (int held : {kept, replaced}) {
            if (held >= 0)
                ::close(held);
        }
        discard();
        errno = reason;
        return false;
    }
    temporary.clear();
    if (way != Way::direct)
        BackgroundSync::add(kept, replaced, target, way == Way::beside ? folderOf(target) : std::string());
    return true;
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
