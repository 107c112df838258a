#include "quit_signals.h"

#include "quit_request.h"

#include <pthread.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace {

// The signal by which another thread asks the main thread to make a quit request.
constexpr int kQuitAskedSignal = SIGUSR1;

pthread_t mainThread;

void requestQuit(int)
{
    const int savedErrno = errno;
    if (pthread_equal(pthread_self(), mainThread))
        request_quit();
    else
        ask_main_thread_to_quit();
    errno = savedErrno;
}

void catchSignal(int signal, int flags)
{
    struct sigaction action = {};
    action.sa_handler = requestQuit;
    action.sa_flags = flags | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

} // namespace

void catch_quit_signals()
{
    mainThread = pthread_self();
    // The first signal restores the default action for the next one.
    for (int signal : {SIGINT, SIGTERM})
        catchSignal(signal, SA_RESETHAND);
    catchSignal(kQuitAskedSignal, 0);
}

void ask_main_thread_to_quit()
{
    pthread_kill(mainThread, kQuitAskedSignal);
}

void block_quit_signals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGINT, SIGTERM, kQuitAskedSignal})
        sigaddset(&signals, signal);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}
