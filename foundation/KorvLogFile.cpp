#include "KorvLogFile.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

namespace Korvid {

namespace {

// Writes the parts in one call, and what a short write left in further calls, none of which waits
// (the descriptor does not block); false, with errno the reason, when not all of them were
// written.
bool writeWhole(int descriptor, iovec* parts, int count)
{
    while (count > 0) {
        const ssize_t written = ::writev(descriptor, parts, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        if (written == 0) {
            errno = EAGAIN;
            return false;
        }
        size_t left = static_cast<size_t>(written);
        while (count > 0 && left >= parts->iov_len) {
            left -= parts->iov_len;
            ++parts;
            --count;
        }
        if (count > 0) {
            parts->iov_base = static_cast<char*>(parts->iov_base) + left;
            parts->iov_len -= left;
        }
    }
    return true;
}

} // namespace

// A pipe that nothing reads refuses the open at once instead of holding it, and a full one the
// write.
LogFile::LogFile(const char* path)
    : descriptor(::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0666))
{
}

LogFile::~LogFile()
{
    if (descriptor >= 0)
        ::close(descriptor);
}

bool LogFile::append(std::string_view line) const
{
    char end = '\n';
    iovec parts[] = {{const_cast<char*>(line.data()), line.size()}, {&end, 1}};
    return writeWhole(descriptor, parts, 2);
}

void LogFile::appendTo(const char* path, const char* text, std::size_t length)
{
    const int appending = ::open(path, O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK);
    if (appending < 0)
        return;
    iovec part{const_cast<char*>(text), length};
    writeWhole(appending, &part, 1);
    ::close(appending);
}

} // namespace Korvid
