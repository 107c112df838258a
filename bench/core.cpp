#include "KorvCoreServices.h"
#include "KorvTimerManager.h"
#include "KorvTween.h"
#include "KorvTweenManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Korvid;

// One frame of 10,000 running tweens: the timer manager triggers every tween's
// timer, each tween steps, and the tween manager looks for completed tweens.
static void TweenManagerUpdate10000(benchmark::State& state)
{
    CoreServices* services = CoreServices::getInstance();
    constexpr int count = 10000;
    std::vector<double> values(count);
    std::vector<std::unique_ptr<Tween>> tweens;
    for (int i = 0; i < count; ++i)
        tweens.push_back(std::make_unique<Tween>(&values[i], i % 25, 0.0, 1.0, 1e9, true));
    TimerManager* timers = services->getTimerManager();
    TweenManager* tweenManager = services->getTweenManager();
    uint32_t clock = 1000;
    timers->updateTimers(clock);
    for (auto _ : state) {
        clock += 16;
        timers->updateTimers(clock);
        tweenManager->Update();
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
    tweens.clear();
    delete services;
}
BENCHMARK(TweenManagerUpdate10000);
