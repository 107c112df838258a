#include "KorvLogger.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>

namespace Korvid {

void Logger::log(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
}

void Logger::logw(const char* text)
{
    // A stream keeps the orientation of its first output: writing wide characters to a
    // byte-oriented standard output would fail, and making it wide would silence every
    // later narrow print, so the text goes out in whichever form the stream already has.
    if (std::fwide(stdout, 0) > 0) {
        for (const char* byte = text; *byte; ++byte)
            std::fputwc(static_cast<wchar_t>(static_cast<unsigned char>(*byte)), stdout);
        std::fputwc(L'\n', stdout);
    } else {
        std::fputs(text, stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
}

} // namespace Korvid
