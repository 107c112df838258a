#include "KorvBezierCurve.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace Korvid;

namespace {

// A wavy 3D path of the given number of points, handles a third of the way to
// the neighbours.
void buildPath(BezierCurve& curve, int points)
{
    for (int i = 0; i < points; ++i) {
        double x = i * 3.0;
        double y = std::sin(i * 0.7) * 5.0;
        double z = std::cos(i * 0.3) * 2.0;
        curve.addControlPoint(x - 1.0, y - 0.5, z, x, y, z, x + 1.0, y + 0.5, z);
    }
}

void BM_GetPointAt(benchmark::State& state)
{
    BezierCurve curve;
    buildPath(curve, static_cast<int>(state.range(0)));
    double a = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.getPointAt(a));
        a += 0.001;
        if (a > 1.0)
            a = 0.0;
    }
}
BENCHMARK(BM_GetPointAt)->Arg(2)->Arg(8)->Arg(32)->Arg(128);

void BM_GetHeightAt(benchmark::State& state)
{
    BezierCurve curve;
    buildPath(curve, 16);
    curve.rebuildBuffers();
    double a = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.getHeightAt(a));
        a += 0.001;
        if (a > 1.0)
            a = 0.0;
    }
}
BENCHMARK(BM_GetHeightAt);

void BM_RebuildBuffers(benchmark::State& state)
{
    BezierCurve curve;
    buildPath(curve, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        curve.rebuildBuffers();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RebuildBuffers)->Arg(4)->Arg(32);

// Every added point measures its own segment: linear in the point count.
void BM_BuildCurve(benchmark::State& state)
{
    for (auto _ : state) {
        BezierCurve curve;
        buildPath(curve, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(curve.getNumControlPoints());
    }
}
BENCHMARK(BM_BuildCurve)->Arg(4)->Arg(16)->Arg(64)->Arg(1024);

// A point that is not a number stays as it was measured, so the adds after it stay linear too.
void BM_BuildCurveAfterAPointThatIsNotANumber(benchmark::State& state)
{
    for (auto _ : state) {
        BezierCurve curve;
        curve.addControlPoint3d(std::nan(""), 0.0, 0.0);
        buildPath(curve, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(curve.getNumControlPoints());
    }
}
BENCHMARK(BM_BuildCurveAfterAPointThatIsNotANumber)->Arg(64)->Arg(1024);

} // namespace
