// Frames of a scene of 1,000 and 10,000 small boxes spread in front of and around the
// camera, drawn by the scene manager with frustum culling on and off.

#include "KorvBenchWindow.h"
#include "KorvCamera.h"
#include "KorvMesh.h"
#include "KorvScene.h"
#include "KorvSceneEntity.h"
#include "KorvSceneManager.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Korvid;

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
constexpr int ROW = 100;
// The pixels a frame must cover at least: the nearest boxes cover over 170,000.
constexpr long COVERED_PIXELS = 50000;

// The smallest entity that draws: one shared box mesh through client arrays.
class BoxEntity : public SceneEntity {
public:
    explicit BoxEntity(Mesh* mesh)
        : mesh(mesh)
    {
        setBBoxRadius(mesh->getRadius());
    }

    void Render() override
    {
        renderer->pushDataArrayForMesh(mesh, RENDER_ARRAY_POSITIONS);
        renderer->pushDataArrayForMesh(mesh, RENDER_ARRAY_NORMALS);
        renderer->drawArrays(mesh->getMeshType());
    }

private:
    Mesh* mesh;
};

// A grid of boxes ROW wide and count / ROW deep, one unit apart, from two units in
// front of the camera onwards; most of the grid lies outside the 45-degree view.
struct BoxField {
    explicit BoxField(int count)
        : box(MESH_QUADS)
    {
        box.createBox(0.5, 0.5, 0.5);
        for (int i = 0; i < count; ++i) {
            entities.push_back(std::make_unique<BoxEntity>(&box));
            entities.back()->setPosition(i % ROW - ROW / 2, -1, -2 - i / ROW);
            scene.addEntity(entities.back().get());
        }
    }

    Mesh box;
    Scene scene;
    std::vector<std::unique_ptr<BoxEntity>> entities;
};

KorvBench::BenchWindow& window()
{
    static auto* shared = new KorvBench::BenchWindow(WIDTH, HEIGHT);
    return *shared;
}

void BM_SceneOfBoxes(benchmark::State& state)
{
    OpenGLRenderer& renderer = window().renderer;
    BoxField field(static_cast<int>(state.range(0)));
    field.scene.getDefaultCamera()->frustumCulling = state.range(1) != 0;
    SceneManager* manager = CoreServices::getInstance()->getSceneManager();
    for (auto _ : state) {
        renderer.BeginRender();
        renderer.setPerspectiveMode();
        manager->Update();
        glFinish();
    }
    window().requireDrawn(state, COVERED_PIXELS);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SceneOfBoxes)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->ArgNames({"boxes", "culling"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
