#include "KorvReadableFile.h"

#include "KorvArchivedPath.h"
#include "KorvFileName.h"
#include "KorvLogger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <physfs.h>

namespace Korvid {

namespace {

const char* const NOT_REGULAR = "not a regular file";

void refuse(const std::string& path, const std::string& reason)
{
    Logger::logForGame("Refused to read \"%s\": %s\n", path.c_str(), reason.c_str());
}

// Why a mode that is neither a regular file's nor a folder's is refused.
std::string irregularReason(mode_t mode)
{
    const char* kind = S_ISFIFO(mode) ? "a named pipe"
        : S_ISCHR(mode)               ? "a character device"
        : S_ISBLK(mode)               ? "a block device"
        : S_ISSOCK(mode)              ? "a socket"
                                      : nullptr;
    return kind ? std::string(kind) + ", " + NOT_REGULAR : NOT_REGULAR;
}

// Whether a file of this mode is read: a regular file is; a folder is not (errno EISDIR);
// anything else is refused.
bool readsAsFile(mode_t mode, const std::string& path)
{
    if (S_ISREG(mode))
        return true;
    if (S_ISDIR(mode)) {
        errno = EISDIR;
        return false;
    }
    refuse(path, irregularReason(mode));
    errno = ReadableFile::REFUSED;
    return false;
}

// Clears O_NONBLOCK, which the open set so that no pipe could hold it.
bool makeBlocking(int descriptor)
{
    const int flags = ::fcntl(descriptor, F_GETFL);
    return flags >= 0 && ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

void closeKeepingErrno(int descriptor)
{
    const int reason = errno;
    ::close(descriptor);
    errno = reason;
}

} // namespace

FILE* ReadableFile::openNative(const std::string& path, const char* mode)
{
    if (!FileName::namesAFile(path, "read")) {
        errno = REFUSED;
        return nullptr;
    }
    // Looked at before the open, so that no device is opened at all.
    struct stat status;
    if (::stat(path.c_str(), &status) != 0 || !readsAsFile(status.st_mode, path))
        return nullptr;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    FILE* stream = nullptr;
    if (::fstat(descriptor, &status) == 0 && readsAsFile(status.st_mode, path) && makeBlocking(descriptor))
        stream = ::fdopen(descriptor, mode);
    if (!stream)
        closeKeepingErrno(descriptor);
    return stream;
}

PHYSFS_File* ReadableFile::openArchived(const std::string& path)
{
    if (!FileName::namesAFile(path, "read") || !PHYSFS_isInit())
        return nullptr;
    if (ArchivedPath::kindOf(path) == ArchivedPath::Kind::OTHER) {
        refuse(path, NOT_REGULAR);
        PHYSFS_setErrorCode(PHYSFS_ERR_NOT_A_FILE);
        return nullptr;
    }
    return PHYSFS_openRead(path.c_str());
}

int ReadableFile::mount(const std::string& path, const char* mountPoint, bool append)
{
    // A path that is not there is the archive layer's to report.
    struct stat status;
    const bool refused = !FileName::namesAFile(path, "read")
        || (::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode) && !readsAsFile(status.st_mode, path));
    if (refused) {
        PHYSFS_setErrorCode(PHYSFS_ERR_NOT_A_FILE);
        return 0;
    }
    return PHYSFS_mount(path.c_str(), mountPoint, append ? 1 : 0);
}

} // namespace Korvid
