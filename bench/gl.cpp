// Frames of 10,000 textured quads drawn through client arrays and through a vertex
// buffer, and the upload of a 1024 x 1024 texture, on the window's GL context.

#include "KorvBenchWindow.h"
#include "KorvMesh.h"
#include "KorvTexture.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Korvid;

namespace {

// The grid fills the window exactly: 100 columns of 8 pixels make 800 and 100 rows of 6 make 600.
// A change to one of these three constants, or to the cell size in Scene, needs the others changed
// with it.
constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
constexpr int QUADS = 10000;
// Every quad covers 7 x 5 pixels of its own 8 x 6 cell; a frame must show most of them.
constexpr long COVERED_PIXELS = QUADS * 7 * 5 / 2;

// One window and renderer for the whole program.
struct Scene {
    Scene()
    {
        std::vector<unsigned char> pixels(64 * 64 * 4, 200);
        texture = renderer.createTexture(64, 64, reinterpret_cast<char*>(pixels.data()), false, true, 1);
        quads = std::make_unique<Mesh>(MESH_QUADS);
        for (int i = 0; i < QUADS; i++) {
            // The index splits into a column (remainder) and a row (quotient). Quad 250 has column
            // 50 and row 2, so it starts at (400, 12) and ends at (407, 17), one pixel short of
            // its neighbours on both axes.
            double x = (i % 100) * 8.0;
            double y = (i / 100) * 6.0;
            auto* polygon = new Polygon();
            polygon->addVertex(x, y, 0, 0, 0);
            polygon->addVertex(x + 7, y, 0, 1, 0);
            polygon->addVertex(x + 7, y + 5, 0, 1, 1);
            polygon->addVertex(x, y + 5, 0, 0, 1);
            quads->addPolygon(polygon);
        }
    }

    void beginFrame()
    {
        renderer.BeginRender();
        renderer.setOrthoMode(0, 0, false);
        renderer.enableDepthTest(false);
        renderer.setTexture(texture);
    }

    void endFrame()
    {
        renderer.setPerspectiveMode();
        // Waits until GL has carried out the frame's commands; without it the loop would time
        // little more than queueing them.
        glFinish();
    }

    // Members are initialised in this order. The window must come first, because renderer refers
    // to a member of it and the constructor body creates the texture through that renderer.
    KorvBench::BenchWindow window{WIDTH, HEIGHT};
    OpenGLRenderer& renderer = window.renderer;
    Texture* texture = nullptr;
    std::unique_ptr<Mesh> quads;
};

Scene& scene()
{
    // Built on the first call, which callers make before their timed loop, and never deleted, so
    // no destructor runs for it at program exit.
    static Scene* shared = new Scene();
    return *shared;
}

void framesPerSecond(benchmark::State& state)
{
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_QuadsThroughClientArrays(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        s.beginFrame();
        s.renderer.pushDataArrayForMesh(s.quads.get(), RENDER_ARRAY_POSITIONS);
        s.renderer.pushDataArrayForMesh(s.quads.get(), RENDER_ARRAY_TEXCOORDS);
        s.renderer.drawArrays(s.quads->getMeshType());
        s.endFrame();
    }
    // Checked after the loop, outside the timing. The threshold is 10,000 * 35 / 2 = 175,000
    // pixels, half of what the quads cover.
    s.window.requireDrawn(state, COVERED_PIXELS);
    framesPerSecond(state);
}
BENCHMARK(BM_QuadsThroughClientArrays)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QuadsThroughVertexBuffer(benchmark::State& state)
{
    Scene& s = scene();
    // The scene outlives one run, and the library may call this function several times with
    // growing iteration counts, so the buffer is created only if an earlier call has not done so.
    if (!s.quads->getVertexBuffer())
        s.renderer.createVertexBufferForMesh(s.quads.get());
    for (auto _ : state) {
        s.beginFrame();
        s.renderer.drawVertexBuffer(s.quads->getVertexBuffer(), false);
        s.endFrame();
    }
    s.window.requireDrawn(state, COVERED_PIXELS);
    framesPerSecond(state);
}
BENCHMARK(BM_QuadsThroughVertexBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Upload1024Texture(benchmark::State& state)
{
    Scene& s = scene();
    const bool mipmaps = state.range(0) != 0;
    std::vector<unsigned char> pixels(1024 * 1024 * 4);
    // The cast keeps the low byte, so the pattern wraps: byte 8 is 248 and byte 9 is 279 - 256 =
    // 23.
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = static_cast<unsigned char>(i * 31);
    for (auto _ : state) {
        Texture* texture =
            s.renderer.createTexture(1024, 1024, reinterpret_cast<char*>(pixels.data()), false, mipmaps, 1);
        glFinish();
        s.renderer.destroyTexture(texture);
    }
    // Counts the 4 MiB handed over per iteration; the smaller levels of the mipmap case are not
    // added.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024 * 1024 * 4);
}
BENCHMARK(BM_Upload1024Texture)->Arg(0)->Arg(1)->ArgName("mipmaps")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
