#include "KorvLogger.h"

#include "KorvLogCapture.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <string>

namespace Korvid {

namespace {

// The formatted text of a log call.
std::string formatted(const char* format, va_list arguments)
{
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length <= 0)
        return std::string();
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), format, arguments);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

} // namespace

void Logger::log(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    if (LogCapture* capture = LogCapture::current())
        capture->keep(formatted(format, arguments));
    else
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
