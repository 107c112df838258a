#pragma once

#include <string>
#include <vector>

namespace Korvid {

// While one lives, what its thread logs through the Logger is kept in it instead of written,
// so that the caller can write it with what the code that logged it does not know (the file
// and element a line is about). Captures nest: the innermost keeps the text.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The innermost capture of the calling thread, or null.
    static LogCapture* current();
    // Keeps text the Logger was given.
    void keep(const std::string& logged);
    // The text kept so far, one entry a line, without the line ends.
    std::vector<std::string> lines() const;

private:
    std::string text;
    LogCapture* outer;
};

} // namespace Korvid
