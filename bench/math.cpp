// The geometric values beside the same operations in glm (double precision), measured in
// one run. Inputs are laundered through DoNotOptimize every iteration so neither side can
// hoist the work out of the loop, and every result is kept for the same reason.
#include "KorvMatrix4.h"
#include "KorvQuaternion.h"
#include "KorvVector3.h"

#include <benchmark/benchmark.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

using namespace Korvid;

namespace {

// Four groups of four values, with the offsets in elements 12 to 14 and 0, 0, 0, 1 closing the
// groups. The upper 3 x 3 part of leftValues has a determinant of about 0.83, so the inverse
// benchmarks have an inverse to find.
const double leftValues[16] = {0.9, 0.1, -0.3, 0, -0.2, 0.8, 0.4, 0, 0.3, -0.4, 0.85, 0, 1.5, -2, 3, 1};
const double rightValues[16] = {0.7, -0.6, 0.2, 0, 0.5, 0.6, -0.3, 0, 0.1, 0.4, 0.9, 0, -4, 0.5, 2, 1};

glm::dmat4 glmMatrix(const double* values)
{
    glm::dmat4 result;
    // glm indexes by column first, so each group of four becomes a column: element 13, which is
    // -2, goes to result[3][1].
    for (int i = 0; i < 16; ++i)
        result[i / 4][i % 4] = values[i];
    return result;
}

// Angles are in degrees. Callers pass axes that are not of unit length, such as (1, -2, 3), and
// the final normalize makes the result a unit quaternion, as rotation matrices and slerp expect.
Quaternion unitQuaternion(double ax, double ay, double az, double degrees)
{
    Quaternion q;
    q.createFromAxisAngle(ax, ay, az, degrees);
    q.normalize();
    return q;
}

glm::dquat glmQuaternion(const Quaternion& q)
{
    // glm's constructor takes w before x, y and z. Passing the parts in storage order would give a
    // different rotation without any compile error.
    return glm::dquat(q.w, q.x, q.y, q.z);
}

void MatrixProduct(benchmark::State& state)
{
    Matrix4 a(leftValues), b(rightValues);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        Matrix4 product = a * b;
        benchmark::DoNotOptimize(product);
    }
}
BENCHMARK(MatrixProduct);

void GlmMatrixProduct(benchmark::State& state)
{
    // Built from the same arrays as the engine's matrices, so both products work on the same
    // numbers.
    glm::dmat4 a = glmMatrix(leftValues), b = glmMatrix(rightValues);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        glm::dmat4 product = a * b;
        benchmark::DoNotOptimize(product);
    }
}
BENCHMARK(GlmMatrixProduct);

void MatrixInverse(benchmark::State& state)
{
    Matrix4 a(leftValues);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        // The inverse is computed from scratch in each iteration, and a itself is left as it was.
        Matrix4 inverse = a.inverse();
        benchmark::DoNotOptimize(inverse);
    }
}
BENCHMARK(MatrixInverse);

void GlmMatrixInverse(benchmark::State& state)
{
    glm::dmat4 a = glmMatrix(leftValues);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        glm::dmat4 inverse = glm::inverse(a);
        benchmark::DoNotOptimize(inverse);
    }
}
BENCHMARK(GlmMatrixInverse);

void QuaternionToMatrix(benchmark::State& state)
{
    Quaternion q = unitQuaternion(1, -2, 3, 57);
    for (auto _ : state) {
        benchmark::DoNotOptimize(q);
        Matrix4 m = q.createMatrix();
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(QuaternionToMatrix);

void GlmQuaternionToMatrix(benchmark::State& state)
{
    // Converted once before the loop, so that only the matrix conversion is timed, on the same
    // rotation as the engine's benchmark.
    glm::dquat q = glmQuaternion(unitQuaternion(1, -2, 3, 57));
    for (auto _ : state) {
        benchmark::DoNotOptimize(q);
        glm::dmat4 m = glm::mat4_cast(q);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(GlmQuaternionToMatrix);

void Slerp(benchmark::State& state)
{
    Quaternion from = unitQuaternion(1, -2, 3, 57), to = unitQuaternion(-0.5, 1, 0.2, 140);
    // The weight is laundered along with the two quaternions; as a known constant it could let the
    // compiler work out part of the interpolation in advance.
    double t = 0.37;
    for (auto _ : state) {
        benchmark::DoNotOptimize(from);
        benchmark::DoNotOptimize(to);
        benchmark::DoNotOptimize(t);
        Quaternion result = Quaternion::Slerp(t, from, to);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(Slerp);

void GlmSlerp(benchmark::State& state)
{
    glm::dquat from = glmQuaternion(unitQuaternion(1, -2, 3, 57));
    glm::dquat to = glmQuaternion(unitQuaternion(-0.5, 1, 0.2, 140));
    double t = 0.37;
    for (auto _ : state) {
        benchmark::DoNotOptimize(from);
        benchmark::DoNotOptimize(to);
        benchmark::DoNotOptimize(t);
        // glm takes the weight last, whereas the engine's Slerp takes it first.
        glm::dquat result = glm::slerp(from, to, t);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(GlmSlerp);

void Vector3Normalize(benchmark::State& state)
{
    // The length is exactly 13, since 9 + 16 + 144 = 169, so the unit vector is (3/13, -4/13,
    // 12/13).
    Vector3 v(3, -4, 12);
    for (auto _ : state) {
        benchmark::DoNotOptimize(v);
        // Normalize changes the vector in place. Without the copy, iterations after the first
        // would normalize a vector that already has unit length. The copy is part of the measured
        // time.
        Vector3 unit = v;
        unit.Normalize();
        benchmark::DoNotOptimize(unit);
    }
}
BENCHMARK(Vector3Normalize);

void GlmVector3Normalize(benchmark::State& state)
{
    glm::dvec3 v(3, -4, 12);
    for (auto _ : state) {
        benchmark::DoNotOptimize(v);
        // glm returns a new vector, so v needs no separate copy here.
        glm::dvec3 unit = glm::normalize(v);
        benchmark::DoNotOptimize(unit);
    }
}
BENCHMARK(GlmVector3Normalize);

} // namespace
