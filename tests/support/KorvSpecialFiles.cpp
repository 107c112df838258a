/*
 * Makes file system entries that are not regular files. The constructors report failure only
 * through made(), and the destructors close the descriptors but leave the entries on disk.
 */
#include "KorvSpecialFiles.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace KorvTest {

HeldPipe::HeldPipe(const std::string& path)
{
    // Opening for both reading and writing makes this process its own peer, so the open needs no
    // other reader.
    if (mkfifo(path.c_str(), 0644) == 0)
        descriptor = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
}

HeldPipe::~HeldPipe()
{
    if (descriptor >= 0)
        close(descriptor);
}

SocketFile::SocketFile(const std::string& path)
    : descriptor(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // The path must leave room for its terminating null; a longer one is refused rather than bound
    // under a cut name.
    bound = descriptor >= 0 && path.size() < sizeof address.sun_path
        && bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

SocketFile::~SocketFile()
{
    if (descriptor >= 0)
        close(descriptor);
}

} // namespace KorvTest
