/*
 * Records the first outside quit request and the decision to end as monotonic times, where 0 means
 * not yet. Atomics carry them to other threads and out of the signal handler, while quitByGame
 * stays a plain flag for the main thread.
 */
#include "quit_request.h"

#include "activity_record.h"
#include "script_interrupt.h"

#include <atomic>
#include <ctime>

namespace {

std::atomic<std::int64_t> firstRequest{0};
std::atomic<bool> waiting{false};
std::atomic<std::int64_t> endDecided{0};
bool quitByGame = false;

static_assert(std::atomic<std::int64_t>::is_always_lock_free, "written from a signal handler");

} // namespace

void request_quit()
{
    std::int64_t none = 0;
    // Only the first request swaps out the 0, so a repeat cannot move the time; it still refuses
    // and interrupts script calls below.
    if (firstRequest.compare_exchange_strong(none, steady_now())) {
        publish_activity();
        waiting.store(true);
    }
    refuse_script_calls();
    interrupt_script_call();
}

bool request_quit_by_game()
{
    if (quitByGame)
        return false;
    quitByGame = true;
    linger_script_calls();
    return true;
}

void request_close()
{
    if (!quitByGame) {
        request_quit();
        return;
    }
    refuse_script_calls();
    program_ends();
}

void program_ends()
{
    std::int64_t none = 0;
    endDecided.compare_exchange_strong(none, steady_now());
}

std::int64_t program_end_time()
{
    return endDecided.load();
}

std::int64_t first_quit_request()
{
    return firstRequest.load();
}

bool take_quit_request()
{
    return waiting.exchange(false);
}

std::int64_t steady_now()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}
