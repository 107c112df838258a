#include "KorvProcessEnd.h"

#include "KorvLogFile.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

namespace Korvid {

namespace {

// What the error stream's write may take: a disk that throttles its writers pauses one for up to a
// fifth of a second.
constexpr timespec kErrorStreamWait{0, 400'000'000};

// The text and status of the end, for the thread that writes the error stream: one end per process.
struct Ending {
    char text[512];
    std::size_t length;
    int status;
};

Ending ending;

void* writeErrorStreamAndEnd(void*)
{
    const char* text = ending.text;
    std::size_t length = ending.length;
    while (length > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, length);
        if (written <= 0)
            break;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
    ::_exit(ending.status);
}

// Starts the writer with every signal blocked; false when it could not be started.
bool startWriter()
{
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_t writer;
    const bool started = ::pthread_create(&writer, nullptr, writeErrorStreamAndEnd, nullptr) == 0;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return started;
}

} // namespace

void endProcessSaying(const char* text, std::size_t length, const char* logPath, int status)
{
    if (logPath && *logPath)
        LogFile::appendTo(logPath, text, length);
    ending.length = std::min(length, sizeof ending.text);
    std::copy(text, text + ending.length, ending.text);
    ending.status = status;
    if (startWriter())
        ::nanosleep(&kErrorStreamWait, nullptr);
    ::_exit(status);
}

} // namespace Korvid
