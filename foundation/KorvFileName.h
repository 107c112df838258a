#pragma once

#include <string>

namespace Korvid {

// The rule for the path of a file as a script gives it, which the script's bindings pass on whole
// (zero bytes included, where other text stops at the first): the file layer refuses a path
// holding a zero byte instead of opening the file that the bytes before it name.
class FileName {
public:
    FileName() = delete;

    // Whether `path` can name a file: one holding a zero byte, which the system would read up to
    // that byte, is refused with a line in the game's log (`Refused to <action> "slot\0two.xml": a
    // file name cannot hold a zero byte`).
    static bool namesAFile(const std::string& path, const char* action);
};

} // namespace Korvid
