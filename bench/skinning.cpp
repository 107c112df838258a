// Skinning a 10,000-vertex mesh with a chain of 50 bones, two bones a vertex, every
// frame: the scene mesh's skinning alone, beside the same sums done assignment by
// assignment (two matrix applications each, every bone's chain walked each time) as the
// reference, and a whole frame that skins and draws the mesh through GL.

#include "KorvBenchWindow.h"
#include "KorvBone.h"
#include "KorvMesh.h"
#include "KorvSceneMesh.h"
#include "KorvSkeleton.h"
#include "KorvSkeletonFiles.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <memory>

using namespace Korvid;

namespace {

constexpr int BONES = 50;
constexpr int QUADS_ACROSS = 50; // 50 x 50 quads of 4 vertices: 10,000 vertices
constexpr double BEND_DEGREES = 0.5;
// The pixels a frame must cover at least: the bent grid covers about 29,000.
constexpr long COVERED_PIXELS = 10000;

// A chain of bones one unit apart along y, each under the one before.
KorvTest::Bytes boneChain()
{
    std::vector<KorvTest::BoneSpec> bones;
    for (int id = 0; id < BONES; ++id) {
        bones.emplace_back("bone" + std::to_string(id), id - 1);
        bones.back().position = Vector3(0, id == 0 ? 0 : 1, 0);
        bones.back().restPosition = bones.back().position;
    }
    return KorvTest::skeletonFile(bones);
}

// A grid of quads over the chain's height, each vertex shared by the bone at its height
// and the next one.
struct SkinnedGrid {
    SkinnedGrid()
        : sceneMesh(new Mesh(MESH_QUADS))
    {
        skeleton.loadSkeletonFromBytes(boneChain(), "chain");
        const double step = static_cast<double>(BONES) / QUADS_ACROSS;
        for (int row = 0; row < QUADS_ACROSS; ++row) {
            for (int column = 0; column < QUADS_ACROSS; ++column) {
                auto* quad = new Polygon();
                const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                for (const auto& corner : corners)
                    addVertex(*quad, (column + corner[0]) * step * 0.1, (row + corner[1]) * step);
                sceneMesh.getMesh()->addPolygon(quad);
            }
        }
        sceneMesh.setSkeleton(&skeleton);
    }

    static void addVertex(Polygon& quad, double x, double y)
    {
        Vertex* vertex = quad.addVertex(x, y, 0);
        vertex->restNormal = Vector3(0, 0, 1);
        const int lower = std::min(static_cast<int>(y), BONES - 1);
        const double share = y - lower;
        vertex->addBoneAssignment(static_cast<uint32_t>(lower), 1 - share);
        vertex->addBoneAssignment(static_cast<uint32_t>(std::min(lower + 1, BONES - 1)), share);
    }

    // Bends every bone a little more each frame.
    void animate()
    {
        ++frame;
        Quaternion bend;
        bend.createFromAxisAngle(0, 0, 1, BEND_DEGREES * (frame % 40));
        for (int id = 1; id < BONES; ++id) {
            Matrix4 matrix = bend.createMatrix();
            matrix.setPosition(0, 1, 0);
            skeleton.getBone(id)->setBoneMatrix(matrix);
        }
    }

    Skeleton skeleton;
    SceneMesh sceneMesh;
    int frame = 0;
};

void BM_SkinMesh(benchmark::State& state)
{
    SkinnedGrid grid;
    for (auto _ : state) {
        grid.animate();
        grid.sceneMesh.skinMesh();
        benchmark::DoNotOptimize(grid.sceneMesh.getMesh()->getPolygon(0)->getVertex(0)->x);
    }
    state.counters["vertices"] = grid.sceneMesh.getMesh()->getVertexCount();
}
BENCHMARK(BM_SkinMesh)->Unit(benchmark::kMillisecond);

// The sums written out per assignment, with every bone's matrices combined afresh.
void BM_SkinMeshReferencePerAssignment(benchmark::State& state)
{
    SkinnedGrid grid;
    Mesh* mesh = grid.sceneMesh.getMesh();
    for (auto _ : state) {
        grid.animate();
        for (unsigned int p = 0; p < mesh->getPolygonCount(); ++p) {
            Polygon* polygon = mesh->getPolygon(p);
            for (unsigned int v = 0; v < polygon->getVertexCount(); ++v) {
                Vertex* vertex = polygon->getVertex(v);
                Vector3 position, normal;
                for (const auto& assignment : vertex->boneAssignments) {
                    const Matrix4 rest = assignment->bone->getRestMatrix();
                    const Matrix4 final = assignment->bone->getFinalMatrix();
                    position += final * (rest * vertex->restPosition) * assignment->weight;
                    normal += final.rotateVector(rest.rotateVector(vertex->restNormal)) * assignment->weight;
                }
                normal.Normalize();
                vertex->set(position.x, position.y, position.z);
                vertex->setNormal(normal.x, normal.y, normal.z);
            }
        }
        benchmark::DoNotOptimize(mesh->getPolygon(0)->getVertex(0)->x);
    }
}
BENCHMARK(BM_SkinMeshReferencePerAssignment)->Unit(benchmark::kMillisecond);

KorvBench::BenchWindow& window()
{
    static auto* shared = new KorvBench::BenchWindow(800, 600);
    return *shared;
}

void BM_SkinnedMeshFrame(benchmark::State& state)
{
    OpenGLRenderer& renderer = window().renderer;
    SkinnedGrid grid;
    grid.sceneMesh.setPosition(-2.5, -25, -70);
    grid.sceneMesh.rebuildTransformMatrix();
    grid.sceneMesh.setRenderer(&renderer);
    for (auto _ : state) {
        renderer.BeginRender();
        renderer.setPerspectiveMode();
        grid.animate();
        grid.sceneMesh.transformAndRender();
        glFinish();
    }
    window().requireDrawn(state, COVERED_PIXELS);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SkinnedMeshFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
