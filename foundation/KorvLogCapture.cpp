/*
 * Links each thread's captures into a stack through `outer`, so they must end in reverse order, on
 * the thread that made them.
 */
#include "KorvLogCapture.h"

namespace Korvid {

namespace {

thread_local LogCapture* innermost = nullptr;

} // namespace

LogCapture::LogCapture()
    : outer(innermost)
{
    innermost = this;
}

LogCapture::~LogCapture()
{
    innermost = outer;
}

LogCapture* LogCapture::current()
{
    return innermost;
}

void LogCapture::keep(const std::string& logged)
{
    text += logged;
}

std::vector<std::string> LogCapture::lines() const
{
    std::vector<std::string> found;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack its line end: "a\n\nb" gives "a", "" and "b", while "a\n" gives
        // only "a".
        if (end == std::string::npos)
            end = text.size();
        found.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return found;
}

} // namespace Korvid
