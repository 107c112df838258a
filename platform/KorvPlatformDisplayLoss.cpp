#include "KorvPlatform.h"

#include "KorvProcessEnd.h"

#include <X11/Xlib.h>
#include <limits.h>
#include <stdio.h>

#include <algorithm>
#include <cstring>

namespace {

// Set once before any thread meets the display's end; trivially destroyed, so an exit elsewhere
// leaves it readable.
struct DisplayLoss {
    char logPath[PATH_MAX] = {};
    int status = 1;
};

DisplayLoss& displayLoss()
{
    static DisplayLoss loss;
    return loss;
}

// Xlib's handler of a broken connection, which must not return.
int endOnDisplayLoss(Display* display)
{
    char line[256];
    const int length = snprintf(line, sizeof line,
        "The display %s was lost (its X server ended or the connection to it broke); the game ends now\n",
        DisplayString(display));
    const std::size_t size = length < 0 ? 0 : std::min(static_cast<std::size_t>(length), sizeof line - 1);
    const DisplayLoss& loss = displayLoss();
    Korvid::endProcessSaying(line, size, loss.logPath, loss.status);
}

} // namespace

void EndOnDisplayLoss(const char* logPath, int status)
{
    DisplayLoss& loss = displayLoss();
    loss.status = status;
    std::strncpy(loss.logPath, logPath ? logPath : "", sizeof loss.logPath - 1);
    XSetIOErrorHandler(endOnDisplayLoss);
}
