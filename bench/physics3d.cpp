// Stepping 1,000 falling, stacking boxes in a PhysicsScene (entities following their bodies,
// contact events dispatched to no listener, then to one) beside the same world stepped by
// raw Bullet.

#include "KorvCollisionSceneEntity.h"
#include "KorvEventHandler.h"
#include "KorvPhysicsScene.h"
#include "KorvPhysicsSceneEvent.h"
#include "KorvSceneEntity.h"
#include "KorvTestCore.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

using namespace Korvid;

namespace {

// Each benchmark builds a fresh world for every iteration, times only the FRAMES steps and tears
// the world down again with the timer paused. The shared constants and boxPosition give the raw
// Bullet world and the physics scene the same ground and the same starting grid, so their rows can
// be compared. stepPhysicsScene serves both scene rows, and its flag alone decides whether a
// listener is registered. Every row reports frames, not iterations, as its items.
constexpr int COLUMNS = 10;
constexpr int FRAMES = 120;
// At 17 ms a frame is slightly longer than SUB_STEP (about 16.67 ms), so each raw stepSimulation
// call has at least one sub-step due, and its limit of 1 keeps it to exactly one.
constexpr uint32_t FRAME_MS = 17;
constexpr btScalar SUB_STEP = 1.0f / 60.0f;
constexpr double BOX = 1;
constexpr double SPACING = 1.5;

// Box i: a 10 × 10 grid per layer, layers 1.5 apart, the lowest 2 above the ground.
Vector3 boxPosition(int i)
{
    // For i = 123, layer is 1 and cell is 23 (column 3, row 2), which gives (-3, 3.5, -4.5). The
    // spacing leaves gaps of 0.5 between unit boxes, so none touch at the start.
    const int layer = i / (COLUMNS * COLUMNS);
    const int cell = i % (COLUMNS * COLUMNS);
    return Vector3(
        (cell % COLUMNS - COLUMNS / 2) * SPACING, 2 + layer * SPACING, (cell / COLUMNS - COLUMNS / 2) * SPACING);
}

// The ground: a static 100 × 1 × 100 box whose top lies at y = 0.
const Vector3 GROUND_SIZE(100, 1, 100);
const Vector3 GROUND_POSITION(0, -0.5, 0);

// The world the physics scene builds, owned piece by piece.
struct RawWorld {
    RawWorld()
    {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 4096;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 4096;
        configuration = std::make_unique<btDefaultCollisionConfiguration>(info);
        dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
        broadphase = std::make_unique<btDbvtBroadphase>();
        solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        world = std::make_unique<btDiscreteDynamicsWorld>(
            dispatcher.get(), broadphase.get(), solver.get(), configuration.get());
        world->setGravity(btVector3(0, -10, 0));
    }

    ~RawWorld()
    {
        // The world holds raw pointers to the bodies, and the bodies vector is destroyed before
        // the world, so they must be taken out here first.
        for (auto& body : bodies)
            world->removeRigidBody(body.get());
    }

    void addBox(const Vector3& size, const Vector3& position, btScalar mass)
    {
        // btBoxShape takes half extents, while size holds full ones.
        shapes.push_back(
            std::make_unique<btBoxShape>(btVector3(btScalar(size.x / 2), btScalar(size.y / 2), btScalar(size.z / 2))));
        btVector3 inertia(0, 0, 0);
        // A mass of 0 makes the body static, and its inertia stays zero.
        if (mass != 0)
            shapes.back()->calculateLocalInertia(mass, inertia);
        const btTransform start(
            btQuaternion::getIdentity(), btVector3(btScalar(position.x), btScalar(position.y), btScalar(position.z)));
        motionStates.push_back(std::make_unique<btDefaultMotionState>(start));
        bodies.push_back(std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(mass, motionStates.back().get(), shapes.back().get(), inertia)));
        bodies.back()->setFriction(1);
        // Every body is in group 1 with a mask of all bits, so the filter lets every pair through.
        world->addRigidBody(bodies.back().get(), 1, -1);
    }

    // Members are destroyed in reverse order, so the world goes before the solver, broadphase,
    // dispatcher and configuration it points to. Keep this order.
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btDefaultMotionState>> motionStates;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

void BM_RawBullet(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto raw = std::make_unique<RawWorld>();
        raw->addBox(GROUND_SIZE, GROUND_POSITION, 0);
        for (int i = 0; i < count; ++i)
            raw->addBox(Vector3(BOX, BOX, BOX), boxPosition(i), 1);
        state.ResumeTiming();
        for (int frame = 0; frame < FRAMES; ++frame)
            raw->world->stepSimulation(FRAME_MS / 1000.0f, 1, SUB_STEP);
        state.PauseTiming();
        raw.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * FRAMES);
}

class CountingListener : public EventHandler {
public:
    void handleEvent(Event*) override { ++contacts; }
    long contacts = 0;
};

// The vector owns the entity and the caller gets a plain pointer, which stays valid when the
// vector grows because only the unique_ptrs move.
SceneEntity* makeEntity(std::vector<std::unique_ptr<SceneEntity>>& entities, const Vector3& size, const Vector3& at)
{
    entities.push_back(std::make_unique<SceneEntity>());
    SceneEntity* entity = entities.back().get();
    entity->bBox = size;
    entity->setPosition(at);
    return entity;
}

void stepPhysicsScene(benchmark::State& state, bool listening)
{
    const int count = static_cast<int>(state.range(0));
    KorvTest::TestCore core;
    // The clock advances by one frame and the core updates once, before the loop; the timed frames
    // never advance it again.
    core.clock += FRAME_MS;
    core.updateCore();
    CountingListener listener;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<SceneEntity>> entities;
        auto scene = std::make_unique<PhysicsScene>(1, Vector3(200, 200, 200), true);
        if (listening)
            scene->addEventListener(&listener, EVENT_PHYSICS_SCENE_COLLISION);
        scene->addPhysicsChild(makeEntity(entities, GROUND_SIZE, GROUND_POSITION));
        for (int i = 0; i < count; ++i)
            scene->addPhysicsChild(makeEntity(entities, Vector3(BOX, BOX, BOX), boxPosition(i)), SHAPE_BOX, 1);
        state.ResumeTiming();
        for (int frame = 0; frame < FRAMES; ++frame)
            scene->Update();
        state.PauseTiming();
        // The scene goes first, while the entities added to it still exist.
        scene.reset();
        entities.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * FRAMES);
    // The listener outlives the iterations and its count runs on through them, so it is divided by
    // all frames: 3 iterations mean 360.
    if (listening)
        state.counters["contacts/frame"] = double(listener.contacts) / double(state.iterations() * FRAMES);
}

void BM_PhysicsScene(benchmark::State& state)
{
    stepPhysicsScene(state, false);
}

void BM_PhysicsSceneWithListener(benchmark::State& state)
{
    stepPhysicsScene(state, true);
}

} // namespace

BENCHMARK(BM_RawBullet)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicsScene)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicsSceneWithListener)->Arg(1000)->Unit(benchmark::kMillisecond);
