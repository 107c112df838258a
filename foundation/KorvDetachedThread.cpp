/*
 * Blocks signals around the thread's creation because a new thread inherits its creator's mask,
 * then gives the caller its previous mask back, started or not.
 */
#include "KorvDetachedThread.h"

#include <pthread.h>
#include <signal.h>

#include <system_error>
#include <thread>

namespace Korvid {

bool startDetachedThread(void (*run)())
{
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    bool started = true;
    try {
        std::thread(run).detach();
    } catch (const std::system_error&) {
        started = false;
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return started;
}

} // namespace Korvid
