#include "KorvEvent.h"
#include "KorvEventDispatcher.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Korvid;

namespace {

constexpr int kInputCode = 1026;
constexpr int kOtherCode = 1037;
constexpr int kHandlers = 10;

class CountingHandler : public EventHandler {
public:
    void handleEvent(Event* event) override
    {
        count += event->getEventCode();
        benchmark::DoNotOptimize(count);
    }

private:
    long count = 0;
};

// A dispatcher with kHandlers handlers for kInputCode; with interleave, each
// of them is followed by one entry for another code that delivery must skip.
struct DispatcherWithHandlers {
    explicit DispatcherWithHandlers(bool interleave)
        : handlers(kHandlers)
    {
        for (CountingHandler& handler : handlers) {
            dispatcher.addEventListener(&handler, kInputCode);
            if (interleave)
                dispatcher.addEventListener(&handler, kOtherCode);
        }
    }

    std::vector<CountingHandler> handlers;
    EventDispatcher dispatcher;
};

// The path every input event takes each frame: a new event, delivered, then deleted.
void BM_DispatchEvent(benchmark::State& state)
{
    DispatcherWithHandlers setup(state.range(0) != 0);
    for (auto _ : state)
        setup.dispatcher.dispatchEvent(new Event(), kInputCode);
    state.SetItemsProcessed(state.iterations() * kHandlers);
}
BENCHMARK(BM_DispatchEvent)->ArgName("interleaved")->Arg(0)->Arg(1);

// Delivery alone, without the event's allocation.
void BM_DispatchEventNoDelete(benchmark::State& state)
{
    DispatcherWithHandlers setup(state.range(0) != 0);
    Event event;
    for (auto _ : state)
        setup.dispatcher.dispatchEventNoDelete(&event, kInputCode);
    state.SetItemsProcessed(state.iterations() * kHandlers);
}
BENCHMARK(BM_DispatchEventNoDelete)->ArgName("interleaved")->Arg(0)->Arg(1);

} // namespace
