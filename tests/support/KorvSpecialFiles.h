#pragma once

#include <string>

namespace KorvTest {

// A named pipe made at the path, held open for writing by the test while this lives, so that no
// open of it waits (a read of it still waits for bytes).
class HeldPipe {
public:
    explicit HeldPipe(const std::string& path);
    ~HeldPipe();
    HeldPipe(const HeldPipe&) = delete;
    HeldPipe& operator=(const HeldPipe&) = delete;

    bool made() const { return descriptor >= 0; }

private:
    int descriptor = -1;
};

// The file of a socket bound at the path, which nothing can open as a file.
class SocketFile {
public:
    explicit SocketFile(const std::string& path);
    ~SocketFile();
    SocketFile(const SocketFile&) = delete;
    SocketFile& operator=(const SocketFile&) = delete;

    bool made() const { return bound; }

private:
    int descriptor = -1;
    bool bound = false;
};

} // namespace KorvTest
