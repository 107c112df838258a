/*
 * Times the stages of preparing a triangle mesh: building it with flat normals, smoothing the
 * normals and filling the vertex streams for drawing. All benchmarks take their mesh from one
 * builder, which makes a wavy height grid. The first builds it inside the timed loop, while the
 * others build it beforehand and repeat their own stage on the same mesh. A second smoothing
 * benchmark does the averaging through the mesh's public calls, as a yardstick for the built-in
 * one.
 */
#include "KorvMesh.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace Korvid;

namespace {

// A grid of side x side quads split into triangles, vertices repeated per face as
// meshes hold them: 6 vertices per quad.
void buildTriangleGrid(Mesh& mesh, int side)
{
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            double x = column, z = row;
            // The first digit of each name is the step in x, the second the step in z.
            // Neighbouring quads evaluate the same formula at the same whole coordinates, so their
            // shared corners get identical positions although each face has its own vertices.
            double y00 = std::sin(x * 0.3) * std::cos(z * 0.2), y10 = std::sin((x + 1) * 0.3) * std::cos(z * 0.2);
            double y01 = std::sin(x * 0.3) * std::cos((z + 1) * 0.2);
            double y11 = std::sin((x + 1) * 0.3) * std::cos((z + 1) * 0.2);
            // Both triangles contain the diagonal from (x, z) to (x + 1, z + 1) and run the same
            // way round, so their face normals point to the same side of the surface.
            Polygon* first = new Polygon();
            first->addVertex(x, y00, z);
            first->addVertex(x, y01, z + 1);
            first->addVertex(x + 1, y11, z + 1);
            mesh.addPolygon(first);
            Polygon* second = new Polygon();
            second->addVertex(x, y00, z);
            second->addVertex(x + 1, y11, z + 1);
            second->addVertex(x + 1, y10, z);
            mesh.addPolygon(second);
        }
    }
}

void BuildGrid100x100(benchmark::State& state)
{
    for (auto _ : state) {
        // The mesh is created and destroyed in each iteration, so allocating and freeing its
        // 20,000 polygons is part of the result.
        Mesh mesh(MESH_TRIANGLES);
        buildTriangleGrid(mesh, 100);
        mesh.calculateNormals(false, 0);
        benchmark::DoNotOptimize(mesh.getPolygonCount());
    }
}
BENCHMARK(BuildGrid100x100)->Unit(benchmark::kMillisecond);

// Smoothing at a given vertex count: the grid side is chosen so that 6 side^2 is near it.
void SmoothNormals(benchmark::State& state)
{
    // For 1000 the root of 166.7 is 12.9, which rounds to side 13 and gives 6 * 169 = 1,014
    // vertices.
    int side = static_cast<int>(std::lround(std::sqrt(state.range(0) / 6.0)));
    Mesh mesh(MESH_TRIANGLES);
    buildTriangleGrid(mesh, side);
    for (auto _ : state) {
        mesh.calculateNormals(true, 90);
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = mesh.getVertexCount();
    // The complexity fit uses the real vertex count, as the rounded side seldom meets the argument
    // exactly.
    state.SetComplexityN(mesh.getVertexCount());
}
BENCHMARK(SmoothNormals)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// Reference: the smoothing written face by face, each vertex asking for its connected faces.
void SmoothNormalsByConnectedFaces(benchmark::State& state)
{
    int side = static_cast<int>(std::lround(std::sqrt(state.range(0) / 6.0)));
    Mesh mesh(MESH_TRIANGLES);
    buildTriangleGrid(mesh, side);
    mesh.calculateNormals(false, 0);
    for (auto _ : state) {
        for (unsigned int p = 0; p < mesh.getPolygonCount(); ++p) {
            Polygon* polygon = mesh.getPolygon(p);
            for (unsigned int v = 0; v < polygon->getVertexCount(); ++v) {
                // Looks up the connected faces anew for each vertex, so the cost of that search
                // dominates how this version scales. Only vertex normals are written, so the face
                // normals being averaged stay the same throughout.
                std::vector<Polygon*> faces = mesh.getConnectedFaces(polygon->getVertex(v));
                Vector3 sum;
                for (Polygon* face : faces)
                    sum = sum + face->getFaceNormal();
                Vector3 mean = sum / static_cast<double>(faces.size());
                mean.Normalize();
                polygon->getVertex(v)->normal = mean;
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = mesh.getVertexCount();
}
BENCHMARK(SmoothNormalsByConnectedFaces)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The five cached streams of a 10,000-polygon mesh, built as the renderer builds them.
void BuildCachedStreams(benchmark::State& state)
{
    Mesh mesh(MESH_TRIANGLES);
    buildTriangleGrid(mesh, 71); // 10,082 triangles
    // Normals and tangents are filled in before the loop, so that the streams have real data to
    // copy and only the copying is timed.
    mesh.calculateNormals(true, 90);
    mesh.calculateTangents();
    for (auto _ : state) {
        // Relies on the stream constants being consecutive from positions to tangents. A new array
        // per stream keeps one iteration from reusing the storage of another.
        for (int type = RENDER_ARRAY_POSITIONS; type <= RENDER_ARRAY_TANGENTS; ++type) {
            RenderDataArray array(type);
            array.fillFromMesh(mesh);
            benchmark::DoNotOptimize(array.arrayData);
        }
    }
    state.counters["polygons"] = mesh.getPolygonCount();
}
BENCHMARK(BuildCachedStreams)->Unit(benchmark::kMicrosecond);

} // namespace
