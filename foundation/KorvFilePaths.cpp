#include "KorvFilePaths.h"

#include "KorvBackgroundSync.h"
#include "KorvReadableFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

namespace Korvid {

namespace {

// Links followed before a chain counts as a loop, as the system counts them.
constexpr int MAX_LINKS = 40;
// Looks for the newest save of a file on its way, each after the one found before was placed.
constexpr int OPEN_ATTEMPTS = 3;

} // namespace

std::string FilePaths::folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FilePaths::nameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FilePaths::linkedFile(std::string path)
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

std::string FilePaths::canonical(const std::string& path)
{
    const int reason = errno;
    char folder[PATH_MAX];
    const bool resolved = ::realpath(folderOf(path).c_str(), folder) != nullptr;
    errno = reason;
    if (!resolved)
        return path;
    const std::string prefix(folder);
    return prefix + (prefix.back() == '/' ? "" : "/") + nameOf(path);
}

FILE* FilePaths::open(const std::string& path, const char* mode)
{
    const std::string_view opening(mode);
    if (opening.find_first_of("wa+") != std::string_view::npos) {
        BackgroundSync::awaitFile(path);
        return std::fopen(path.c_str(), mode);
    }
    // The newest save on its way may reach its place (or give way to a newer one) before it is
    // opened: then the file is looked for again.
    for (int attempt = 0; attempt < OPEN_ATTEMPTS; ++attempt) {
        const std::string newest = BackgroundSync::fileToRead(path);
        if (newest == path)
            break;
        if (FILE* file = ReadableFile::openNative(newest, mode))
            return file;
    }
    return ReadableFile::openNative(path, mode);
}

} // namespace Korvid
