// Input events from the input state, re-dispatched by the service hub to ten
// listeners, against the same ten listeners on the input state directly.
#include "KorvCore.h"
#include "KorvCoreInput.h"
#include "KorvCoreServices.h"

#include "../tests/support/KorvTestCore.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Korvid;

namespace {

constexpr int EVENTS = 10000;
constexpr int LISTENERS = 10;

class CountingListener : public EventHandler {
public:
    void handleEvent(Event* event) override
    {
        // Events for which the conversion gives null are skipped. Summing the timestamps makes
        // each listener read the event.
        if (const InputEvent* input = InputEvent::of(event))
            received += input->timestamp;
    }
    int64_t received = 0;
};

const int SUBSCRIBED_CODES[] = {EVENT_MOUSEDOWN, EVENT_MOUSEMOVE, EVENT_MOUSEUP, EVENT_KEYDOWN, EVENT_KEYUP};

void subscribe(EventDispatcher& dispatcher, std::vector<CountingListener>& listeners)
{
    // Ten listeners with five codes each make 50 registrations.
    for (CountingListener& listener : listeners) {
        for (int code : SUBSCRIBED_CODES) {
            dispatcher.addEventListener(&listener, code);
        }
    }
}

// Key presses, releases, mouse moves and clicks in turn.
void feedEvents(CoreInput& input)
{
    // Each round makes four calls with timestamps i to i + 3, so 2,500 rounds give the 10,000
    // events that the item rate assumes. EVENTS must stay a multiple of 4.
    for (int i = 0; i < EVENTS; i += 4) {
        input.setKeyState(KEY_A + (i / 4) % 26, u'a', true, i);
        input.setKeyState(KEY_A + (i / 4) % 26, 0, false, i + 1);
        input.setMousePosition(i % 640, i % 480, i + 2);
        // Even rounds press and odd rounds release, so each call changes the button's state. The
        // number of rounds is even, so a pass ends released and the next one starts with a press
        // again.
        input.setMouseButtonState(MOUSE_BUTTON1, (i / 4) % 2 == 0, i + 3);
    }
}

void runDispatch(benchmark::State& state, bool throughHub)
{
    KorvTest::TestCore core;
    CoreInput& input = *core.getInput();
    // Sized once and never grown, because the dispatchers are given the elements' addresses.
    std::vector<CountingListener> listeners(LISTENERS);
    if (throughHub) {
        subscribe(*core.getServices(), listeners);
    } else {
        // Clears the handlers already on the input state, so that this run delivers to the ten
        // listeners alone.
        input.removeAllHandlers();
        subscribe(input, listeners);
    }
    for (auto _ : state) {
        feedEvents(input);
    }
    benchmark::DoNotOptimize(listeners.front().received);
    state.SetItemsProcessed(state.iterations() * EVENTS);
}

void BM_InputEventsThroughHub(benchmark::State& state)
{
    runDispatch(state, true);
}

void BM_InputEventsFromInputState(benchmark::State& state)
{
    runDispatch(state, false);
}

} // namespace

BENCHMARK(BM_InputEventsThroughHub);
BENCHMARK(BM_InputEventsFromInputState);
