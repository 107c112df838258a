/*
 * A guard sets the caller's flag if it was clear, and only that guard clears it, so nested calls
 * leave it set.
 */
#include "KorvReentryGuard.h"

#include "KorvLogger.h"

namespace Korvid {

ReentryGuard::ReentryGuard(bool& running, const char* what)
    : running(running)
    , first(!running)
{
    if (first)
        running = true;
    else
        Logger::log("%s called while it runs: the call is ignored\n", what);
}

ReentryGuard::~ReentryGuard()
{
    if (first)
        running = false;
}

} // namespace Korvid
