// Frames of one emitter of 10,000 particles in 2D and in 3D: a short lifespan keeps some
// hundreds of particles respawning every frame. "step" runs the emitter's update alone,
// "drawn" the whole frame of the screen or scene manager on GL.

#include "KorvBenchWindow.h"
#include "KorvImage.h"
#include "KorvParticle.h"
#include "KorvScene.h"
#include "KorvSceneManager.h"
#include "KorvSceneParticleEmitter.h"
#include "KorvScreen.h"
#include "KorvScreenManager.h"
#include "KorvScreenParticleEmitter.h"
#include "KorvTimerManager.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

using namespace Korvid;

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
constexpr uint32_t FRAME_MILLISECONDS = 16;
constexpr double LIFESPAN = 0.5;
// The pixels a drawn frame must cover at least: the screen spray covers about 1,200.
constexpr long COVERED_PIXELS = 500;

KorvBench::BenchWindow& window()
{
    static auto* shared = new KorvBench::BenchWindow(WIDTH, HEIGHT);
    return *shared;
}

std::string sparkImage()
{
    static const std::string path = [] {
        std::string file = "/tmp/korv-bench-spark.png";
        Image spark(8, 8, Image::IMAGE_RGBA);
        spark.fill(1, 0.8, 0.2, 1);
        spark.savePNG(file);
        return file;
    }();
    return path;
}

// The timers' clock, moved one frame per call.
void advanceClock()
{
    static uint32_t ticks = 1;
    ticks += FRAME_MILLISECONDS;
    CoreServices::getInstance()->getTimerManager()->updateTimers(ticks);
}

void particlesPerSecond(benchmark::State& state)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void frameKinds(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({"particles", "drawn"});
    for (int drawn : {0, 1})
        bench->Args({10000, drawn});
}

// Runs frames: the clock, then either the emitter's step or the managers' drawing.
template <typename DrawFrame>
void runFrames(benchmark::State& state, Entity& emitter, DrawFrame drawFrame)
{
    OpenGLRenderer& renderer = window().renderer;
    const bool drawn = state.range(1) != 0;
    advanceClock();
    for (auto _ : state) {
        advanceClock();
        if (!drawn) {
            emitter.Update();
            continue;
        }
        renderer.BeginRender();
        drawFrame();
        glFinish();
    }
    if (drawn)
        window().requireDrawn(state, COVERED_PIXELS);
    particlesPerSecond(state);
}

void BM_ScreenParticles(benchmark::State& state)
{
    window();
    Screen screen;
    ScreenParticleEmitter emitter(sparkImage(), PARTICLE_QUAD, EMITTER_CONTINUOUS, LIFESPAN,
        static_cast<unsigned int>(state.range(0)), Vector3(0, -200, 0), Vector3(0, -300, 0), Vector3(150, 150, 0),
        Vector3(40, 10, 0), nullptr, nullptr);
    emitter.setPosition(WIDTH / 2.0, HEIGHT / 2.0);
    emitter.useColorCurves = true;
    screen.addChild(&emitter);
    runFrames(state, emitter, [] { CoreServices::getInstance()->getScreenManager()->Update(); });
    screen.removeChild(&emitter);
}
BENCHMARK(BM_ScreenParticles)->Apply(frameKinds)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SceneParticles(benchmark::State& state)
{
    window();
    Scene scene;
    SceneParticleEmitter emitter("", PARTICLE_QUAD, EMITTER_CONTINUOUS, LIFESPAN,
        static_cast<unsigned int>(state.range(0)), Vector3(0, 4, 0), Vector3(0, 6, 0), Vector3(3, 3, 3),
        Vector3(1, 1, 1), nullptr, nullptr);
    emitter.setPosition(0, 0, -10);
    emitter.particleSize = 0.1;
    emitter.useScaleCurves = true;
    scene.addEntity(&emitter);
    runFrames(state, emitter, [] {
        OpenGLRenderer& renderer = window().renderer;
        renderer.setPerspectiveMode();
        CoreServices::getInstance()->getSceneManager()->Update();
    });
    scene.removeEntity(&emitter);
}
BENCHMARK(BM_SceneParticles)->Apply(frameKinds)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
