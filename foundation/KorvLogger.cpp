#include "KorvLogger.h"

#include "KorvLogCapture.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <mutex>
#include <string>
#include <utility>

namespace Korvid {

namespace {

// The text that vprintf would write.
std::string formatted(const char* format, va_list arguments)
{
    va_list measured;
    va_copy(measured, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measured);
    va_end(measured);
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, arguments);
    text.pop_back();
    return text;
}

// The game log, and the lock under which lines reach it; recursive, for a log that itself logs.
std::recursive_mutex& gameLogLock()
{
    static std::recursive_mutex* const lock = new std::recursive_mutex;
    return *lock;
}

Logger::GameLog gameLog = nullptr;

} // namespace

Logger::GameLog Logger::setGameLog(GameLog log)
{
    const std::lock_guard<std::recursive_mutex> lock(gameLogLock());
    return std::exchange(gameLog, log);
}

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

void Logger::logForGame(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string line = formatted(format, arguments);
    va_end(arguments);
    const std::lock_guard<std::recursive_mutex> lock(gameLogLock());
    if (!gameLog) {
        std::fputs(line.c_str(), stderr);
        return;
    }
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    gameLog(line.c_str());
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
