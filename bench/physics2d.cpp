// Stepping 100 and 1,000 falling, stacking boxes in a PhysicsScreen (entity sync, contact
// events dispatched to no listener) beside the same world stepped by raw Box2D.

#include "KorvPhysicsScreen.h"
#include "KorvPhysicsScreenEntity.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <memory>
#include <vector>

using namespace Korvid;

namespace {

constexpr int COLUMNS = 20;
constexpr int FRAMES = 120;
constexpr double SCALE = 10;
constexpr double BOX = 10;

// Screen position of box i: columns 12 units apart, rows 11 units apart, above y = 0.
Vector2 boxPosition(int i)
{
    // Box 25 is in column 5 of row 1, so it lies at (60 - 120, -11 - 20) = (-60, -31). Negative y
    // is up. With sides of 10, boxes start 2 units apart across and 1 unit apart in height, and
    // the lowest row falls 15 units to the ground.
    return Vector2((i % COLUMNS) * 12.0 - COLUMNS * 6.0, -(i / COLUMNS) * 11.0 - 20.0);
}

// The ground: a static 1000 × 20 box whose top edge lies at y = 0.
constexpr double GROUND_Y = 10;
constexpr double GROUND_WIDTH = 1000;
constexpr double GROUND_HEIGHT = 20;

void addRawBox(b2World& world, double x, double y, double w, double h, bool isStatic)
{
    // Screen units are divided by SCALE to get Box2D's units, and SetAsBox takes half extents: a
    // box of side 10 becomes a half extent of 0.5.
    b2BodyDef bodyDef;
    bodyDef.type = isStatic ? b2_staticBody : b2_dynamicBody;
    bodyDef.position.Set(static_cast<float>(x / SCALE), static_cast<float>(y / SCALE));
    b2Body* body = world.CreateBody(&bodyDef);
    b2PolygonShape shape;
    shape.SetAsBox(static_cast<float>(w / (2 * SCALE)), static_cast<float>(h / (2 * SCALE)));
    b2FixtureDef fixtureDef;
    fixtureDef.shape = &shape;
    // Friction and density have to equal those that PhysicsScreen gives its bodies, or the two
    // benchmarks would simulate different worlds.
    fixtureDef.friction = 0.1f;
    fixtureDef.density = 1;
    // Box2D copies the shape into the fixture, so the local one may go out of scope.
    body->CreateFixture(&fixtureDef);
}

void BM_RawBox2D(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Each iteration starts from a new world, with its setup and teardown outside the timing.
        // Stepping one world on would soon measure a settled pile instead of falling boxes.
        state.PauseTiming();
        auto world = std::make_unique<b2World>(b2Vec2(0, 10));
        addRawBox(*world, 0, GROUND_Y, GROUND_WIDTH, GROUND_HEIGHT, true);
        for (int i = 0; i < count; ++i)
            addRawBox(*world, boxPosition(i).x, boxPosition(i).y, BOX, BOX, false);
        state.ResumeTiming();
        // 120 steps of 1/60 second simulate two seconds, with 10 velocity and 10 position
        // iterations per step.
        for (int frame = 0; frame < FRAMES; ++frame)
            world->Step(1.0f / 60.0f, 10, 10);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    // An item is one step of the whole world, not one box.
    state.SetItemsProcessed(state.iterations() * FRAMES);
}

ScreenEntity* makeEntity(std::vector<std::unique_ptr<ScreenEntity>>& entities, Vector2 position, double w, double h)
{
    entities.push_back(std::make_unique<ScreenEntity>());
    // The vector owns the entity. The returned pointer stays valid when the vector grows, since
    // only the unique_ptrs move.
    ScreenEntity* entity = entities.back().get();
    entity->setWidth(w);
    entity->setHeight(h);
    entity->setPosition(position.x, position.y);
    return entity;
}

void BM_PhysicsScreen(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<ScreenEntity>> entities;
        auto screen = std::make_unique<PhysicsScreen>();
        screen->addPhysicsChild(
            makeEntity(entities, Vector2(0, GROUND_Y), GROUND_WIDTH, GROUND_HEIGHT), PHYSICS_SHAPE_BOX, true);
        for (int i = 0; i < count; ++i)
            screen->addPhysicsChild(makeEntity(entities, boxPosition(i), BOX, BOX), PHYSICS_SHAPE_BOX);
        state.ResumeTiming();
        for (int frame = 0; frame < FRAMES; ++frame)
            screen->Update();
        state.PauseTiming();
        // The screen goes before the entities, because it was given plain pointers to them.
        screen.reset();
        entities.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * FRAMES);
}

} // namespace

BENCHMARK(BM_RawBox2D)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicsScreen)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
