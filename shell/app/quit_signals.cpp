#include "quit_signals.h"

#include "quit_request.h"

#include <csignal>
#include <initializer_list>

namespace {

void requestQuit(int)
{
    request_quit();
}

} // namespace

void catch_quit_signals()
{
    struct sigaction action = {};
    action.sa_handler = requestQuit;
    // The first signal restores the default action for the next one.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM})
        sigaction(signal, &action, nullptr);
}
