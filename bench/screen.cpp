// One frame of a screen (updates, matrices, drawing) over 1,000 to 100,000 screen
// entities, in a flat tree and in chains 100 levels deep, on the recording renderer and
// on the GL renderer of a hidden window; one mouse press routed through the same trees; and
// the updates of entities alone, many children under one parent and a few under many. The
// "Sending" rows repeat a frame and the updates with the first entity sending an event nobody
// hears in every update (as a sprite does once its one-shot animation ended): an object ends
// during the walks every frame; in the "AllSending" rows every entity sends one.

#include "KorvBenchWindow.h"
#include "KorvCoreServices.h"
#include "KorvEntity.h"
#include "KorvEvent.h"
#include "KorvGLRenderer.h"
#include "KorvInputEvent.h"
#include "KorvMesh.h"
#include "KorvRecordingRenderer.h"
#include "KorvScreen.h"
#include "KorvScreenManager.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Korvid;

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
constexpr int CHAIN_DEPTH = 100;
// The pixels a GL frame must cover at least: the smallest tree, 1,000 tiles in chains,
// covers 2,000 to 4,000 as its tiles shift.
constexpr long COVERED_PIXELS = 1000;

// A 4 x 4 square that moves a little every update and draws one quad.
class Tile : public ScreenEntity {
public:
    explicit Tile(Mesh* quad)
        : quad(quad)
    {
        setWidth(4);
        setHeight(4);
        processInputEvents = true;
    }
    void Update() override
    {
        step = -step;
        position.x += step;
    }
    void Render() override
    {
        renderer->pushDataArrayForMesh(quad, RENDER_ARRAY_POSITIONS);
        renderer->drawArrays(quad->getMeshType());
    }

private:
    Mesh* quad;
    double step = 0.5;
};

// An entity of the kind `Base` that sends a new event, which nobody hears, in every update.
template <class Base>
class Sending : public Base {
public:
    using Base::Base;
    void Update() override
    {
        Base::Update();
        this->dispatchEvent(new Event(), EVENT_COMPLETE);
    }
};

enum class Shape { Flat, Deep };
// Which entities of a tree send an event in every update: none, the first, or every one.
enum class Sender { None, First, Every };

bool sends(Sender sender, int64_t entity)
{
    return sender == Sender::Every || (sender == Sender::First && entity == 0);
}

// A screen whose root owns `count` tiles: all children of the root, or chains of
// CHAIN_DEPTH tiles each hanging below the previous one.
struct TileScreen {
    TileScreen(int count, Shape shape, Sender sender = Sender::None)
        : quad(MESH_QUADS)
    {
        auto* square = new Polygon();
        square->addVertex(-2, -2, 0);
        square->addVertex(2, -2, 0);
        square->addVertex(2, 2, 0);
        square->addVertex(-2, 2, 0);
        quad.addPolygon(square);
        screen = std::make_unique<Screen>();
        screen->rootEntity.ownsChildren = true;
        ScreenEntity* parent = &screen->rootEntity;
        for (int i = 0; i < count; ++i) {
            auto* tile = sends(sender, i) ? new Sending<Tile>(&quad) : new Tile(&quad);
            tile->ownsChildren = true;
            const bool chainStart = shape == Shape::Flat || i % CHAIN_DEPTH == 0;
            if (chainStart)
                parent = &screen->rootEntity;
            tile->setPosition(chainStart ? (i / CHAIN_DEPTH) % 200 * 4.0 : 0.5, chainStart ? i % 150 * 4.0 : 0.5);
            parent->addChild(tile);
            if (shape == Shape::Deep)
                parent = tile;
        }
    }

    Mesh quad;
    std::unique_ptr<Screen> screen;
};

Shape shapeOf(const benchmark::State& state)
{
    return state.range(1) != 0 ? Shape::Deep : Shape::Flat;
}

void entitiesPerSecond(benchmark::State& state)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void treeSizes(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({"entities", "deep"});
    for (int deep : {0, 1}) {
        for (int count : {1000, 10000, 100000})
            bench->Args({count, deep});
    }
}

// The recording renderer, cleared between frames so that its log does not grow.
void recordFrames(benchmark::State& state, Sender sender)
{
    KorvTest::RecordingRenderer renderer;
    CoreServices::getInstance()->setRenderer(&renderer);
    TileScreen tiles(static_cast<int>(state.range(0)), shapeOf(state), sender);
    // A first frame sizes the log, so the timed frames reuse its memory.
    tiles.screen->Render();
    renderer.calls.clear();
    for (auto _ : state) {
        tiles.screen->Render();
        state.PauseTiming();
        renderer.calls.clear();
        renderer.pushedArrays.clear();
        state.ResumeTiming();
    }
    entitiesPerSecond(state);
    tiles.screen.reset();
    CoreServices::getInstance()->setRenderer(nullptr);
}

void BM_ScreenFrameRecording(benchmark::State& state)
{
    recordFrames(state, Sender::None);
}
BENCHMARK(BM_ScreenFrameRecording)->Apply(treeSizes)->Unit(benchmark::kMillisecond);

void BM_ScreenFrameRecordingSending(benchmark::State& state)
{
    recordFrames(state, Sender::First);
}
BENCHMARK(BM_ScreenFrameRecordingSending)->Apply(treeSizes)->Unit(benchmark::kMillisecond);

// One window and GL renderer for the whole program.
KorvBench::BenchWindow& window()
{
    static auto* shared = new KorvBench::BenchWindow(WIDTH, HEIGHT);
    return *shared;
}

// Frames as the hub draws them: back to 3D, clear, then the screen manager.
void BM_ScreenFrameGL(benchmark::State& state)
{
    OpenGLRenderer& renderer = window().renderer;
    CoreServices::getInstance()->setRenderer(&renderer);
    TileScreen tiles(static_cast<int>(state.range(0)), shapeOf(state));
    auto frame = [&renderer] {
        renderer.setPerspectiveMode();
        renderer.BeginRender();
        CoreServices::getInstance()->getScreenManager()->Update();
        glFinish();
    };
    frame();
    for (auto _ : state)
        frame();
    window().requireDrawn(state, COVERED_PIXELS);
    entitiesPerSecond(state);
    tiles.screen.reset();
    CoreServices::getInstance()->setRenderer(nullptr);
}
BENCHMARK(BM_ScreenFrameGL)->Apply(treeSizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// One press routed from the screen through every tile: each one is hit-tested.
void BM_RouteMousePress(benchmark::State& state)
{
    TileScreen tiles(static_cast<int>(state.range(0)), shapeOf(state));
    InputEvent press(Vector2(400, 300), 0);
    press.setEventCode(EVENT_MOUSEDOWN);
    tiles.screen->handleInputEvent(&press);
    for (auto _ : state) {
        press.timestamp += 1000;
        tiles.screen->handleInputEvent(&press);
    }
    entitiesPerSecond(state);
}
BENCHMARK(BM_RouteMousePress)->Apply(treeSizes)->Unit(benchmark::kMillisecond);

// One update of a root that holds `parents` entities of `children` children each: the walks
// over children alone, as the entities' own updates do nothing (but the sender's).
void updateChildren(benchmark::State& state, Sender sender)
{
    const auto parents = state.range(0);
    const auto children = state.range(1);
    Entity root;
    root.ownsChildren = true;
    for (int64_t p = 0; p < parents; ++p) {
        auto* parent = new Entity();
        parent->ownsChildren = true;
        for (int64_t c = 0; c < children; ++c)
            parent->addChild(sends(sender, p * children + c) ? new Sending<Entity>() : new Entity());
        root.addChild(parent);
    }
    for (auto _ : state)
        root.doUpdates();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * parents * children);
}

void childCounts(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({"parents", "children"})->Args({1, 10000})->Args({1000, 10});
}

void BM_ChildUpdates(benchmark::State& state)
{
    updateChildren(state, Sender::None);
}
BENCHMARK(BM_ChildUpdates)->Apply(childCounts);

void BM_ChildUpdatesSending(benchmark::State& state)
{
    updateChildren(state, Sender::First);
}
BENCHMARK(BM_ChildUpdatesSending)->Apply(childCounts);

void BM_ChildUpdatesAllSending(benchmark::State& state)
{
    updateChildren(state, Sender::Every);
}
BENCHMARK(BM_ChildUpdatesAllSending)->Apply(childCounts);

} // namespace
