#include "quit_signals.h"

#include "script_interrupt.h"

#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t quitSignals = 0;

void noteQuitSignal(int)
{
    quitSignals = 1;
    interrupt_script_call();
}

} // namespace

void catch_quit_signals()
{
    struct sigaction action = {};
    action.sa_handler = noteQuitSignal;
    // The first signal restores the default action for the next one.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM})
        sigaction(signal, &action, nullptr);
}

bool quit_signal_noted()
{
    return quitSignals != 0;
}

bool take_quit_signal()
{
    if (!quitSignals)
        return false;
    quitSignals = 0;
    return true;
}
