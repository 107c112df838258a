#pragma once

#include <cstddef>
#include <string_view>

namespace Korvid {

// A log that any thread appends lines to, each whole: a line and its end go out in one write on
// a descriptor opened for appending, which the system keeps apart from every other append to the
// file, whichever descriptor or process makes it. Nothing is buffered, so nothing is shared
// between the threads that write. No write waits: a line the file cannot take at once (a pipe
// that is not read, a full disk, the limit of a file's size) is left out.
class LogFile {
public:
    // Opens the file at `path`, emptied; isOpen() tells whether it could be, with errno the reason
    // (a named pipe that nothing reads is refused at once).
    explicit LogFile(const char* path);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    bool isOpen() const { return descriptor >= 0; }
    // Appends the line and a line end; false, with errno the reason, when they were not all
    // written.
    bool append(std::string_view line) const;

    // Appends the text, which holds its own line end, to the file at `path` if it exists, through
    // a descriptor of its own and without waiting: for a thread that ends the process, as it
    // allocates nothing.
    static void appendTo(const char* path, const char* text, std::size_t length);

private:
    int descriptor;
};

} // namespace Korvid
