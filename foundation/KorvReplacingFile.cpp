#include "KorvReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace Korvid {

namespace {

// Names tried for the new file before creation gives up; each is taken only by a race.
constexpr int NAME_ATTEMPTS = 64;
// Characters of the target's name kept in the new file's name, well within any name limit.
constexpr size_t NAME_CHARACTERS_KEPT = 100;

// The file a symbolic link leads to, which is replaced while the link stays; any other path
// (a link leading nowhere included) as it is.
std::string followedLink(const std::string& path)
{
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return path;
    const std::string file(resolved);
    std::free(resolved);
    return file;
}

// A device or a pipe: there is no file to replace, and what is written goes to it directly.
bool holdsNoFile(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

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

// Marks a failure that set no errno.
bool failedWith(int reason)
{
    if (errno == 0)
        errno = reason;
    return false;
}

bool syncFolder(const std::string& folder)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    const int reason = errno;
    const bool closed = ::close(descriptor) == 0;
    if (!synced)
        errno = reason;
    return synced && closed;
}

} // namespace

ReplacingFile::ReplacingFile(const String& target)
    : target(followedLink(target.getSTLString()))
{
    create();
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
    if (holdsNoFile(target)) {
        handle.file = std::fopen(target.c_str(), "wb");
        failure = handle.file ? 0 : errno;
        return;
    }
    const std::string prefix = folderOf(target) + "/." + nameOf(target).substr(0, NAME_CHARACTERS_KEPT) + ".";
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        const std::string name = prefix + uniqueSuffix();
        const int descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno == EEXIST)
            continue;
        if (descriptor < 0)
            break;
        temporary = name;
        handle.file = ::fdopen(descriptor, "wb");
        if (handle.file)
            return;
        failure = errno;
        ::close(descriptor);
        discard();
        errno = failure;
        return;
    }
    failure = errno;
}

bool ReplacingFile::commit()
{
    if (!isOpen()) {
        errno = failure;
        return false;
    }
    FILE* stream = std::exchange(handle.file, nullptr);
    errno = 0;
    const bool synced = (std::ferror(stream) == 0 || failedWith(EIO)) && std::fflush(stream) == 0
        && (temporary.empty() || ::fsync(::fileno(stream)) == 0);
    const int reason = errno;
    const bool closed = std::fclose(stream) == 0;
    if (!synced)
        errno = reason;
    if (temporary.empty())
        return synced && (closed || failedWith(EIO));
    const bool done = synced && closed && std::rename(temporary.c_str(), target.c_str()) == 0;
    if (!done) {
        failedWith(EIO);
        discard();
        return false;
    }
    temporary.clear();
    return syncFolder(folderOf(target));
}

void ReplacingFile::discard()
{
    const int reason = errno;
    if (handle.file)
        std::fclose(std::exchange(handle.file, nullptr));
    if (!temporary.empty())
        ::unlink(temporary.c_str());
    temporary.clear();
    errno = reason;
}

} // namespace Korvid
