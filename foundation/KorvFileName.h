#pragma once

#include "KorvString.h"

#include <string>

namespace Korvid {

// The path of a file as a script gives it: whole, where a text is cut at its first zero byte. A
// member that opens the file its parameter names declares the parameter so, and the file layer
// refuses a path holding a zero byte instead of opening the file that the bytes before it name.
class FileName : public String {
public:
    using String::String;
    FileName(const String& text)
        : String(text)
    {
    }

    // Whether `path` can name a file: one holding a zero byte, which the system would read up to
    // that byte, is refused with a line in the game's log (`Refused to <action> "slot\0two.xml": a
    // file name cannot hold a zero byte`).
    static bool namesAFile(const std::string& path, const char* action);
};

} // namespace Korvid
