#include "KorvPerlin.h"

#include "KorvRandom.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Korvid {

namespace {

// Past this many octaves an octave's weight is below the rounding of the first and its
// coordinates have doubled past any lattice detail: more only costs time.
constexpr int MAX_OCTAVES = 64;

double sCurve(double r)
{
    return r * r * (3.0 - 2.0 * r);
}

double lerp(double a, double u, double v)
{
    return u + a * (v - u);
}

// A random component in [-1, 1).
double randomComponent()
{
    return static_cast<double>(randomInt() % (2 * Perlin::B) - Perlin::B) / Perlin::B;
}

} // namespace

Perlin::Perlin(int octaves, double frequency, double amplitude, int seed)
    : mOctaves(octaves)
    , mFrequency(frequency)
    , mAmplitude(amplitude)
    , mSeed(seed)
    , p()
    , g3()
    , g2()
    , g1()
    , mStart(true)
{
}

void Perlin::init()
{
    seedRandom(static_cast<unsigned int>(mSeed));
    mStart = false;

    for (int i = 0; i < B; ++i) {
        p[i] = i;
        g1[i] = randomComponent();
        for (double& component : g2[i])
            component = randomComponent();
        normalize2(g2[i]);
        for (double& component : g3[i])
            component = randomComponent();
        normalize3(g3[i]);
    }

    for (int i = BM; i > 0; --i)
        std::swap(p[i], p[randomInt() % B]);

    for (int i = 0; i < B + 2; ++i) {
        p[B + i] = p[i];
        g1[B + i] = g1[i];
        for (int k = 0; k < 2; ++k)
            g2[B + i][k] = g2[i][k];
        for (int k = 0; k < 3; ++k)
            g3[B + i][k] = g3[i][k];
    }
}

void Perlin::ensureTables()
{
    if (mStart)
        init();
}

Perlin::Axis Perlin::latticeAxis(double v)
{
    double t = v + N;
    // A coordinate that is not finite sits on the lattice point of 0.
    if (!std::isfinite(t))
        t = N;
    // Truncation toward zero (not floor), so coordinates below -N fold
    // differently. The cell is taken modulo B in floating point, which is exact
    // and never overflows an integer conversion however large t is; for t within
    // the int range it equals (int)t & BM.
    double whole = std::trunc(t);
    int cell = static_cast<int>(std::fmod(whole, B));
    Axis axis;
    axis.b0 = (cell + B) & BM;
    axis.b1 = (axis.b0 + 1) & BM;
    axis.r0 = t - whole;
    axis.r1 = axis.r0 - 1.0;
    return axis;
}

double Perlin::noise1(double arg)
{
    ensureTables();
    Axis x = latticeAxis(arg);
    double u = x.r0 * g1[p[x.b0]];
    double v = x.r1 * g1[p[x.b1]];
    return lerp(sCurve(x.r0), u, v);
}

template <typename Corner>
double Perlin::blendCorners(const Axis& x, const Axis& y, Corner corner) const
{
    const int i = p[x.b0];
    const int j = p[x.b1];
    const double sx = sCurve(x.r0);
    const double a = lerp(sx, corner(p[i + y.b0], x.r0, y.r0), corner(p[j + y.b0], x.r1, y.r0));
    const double b = lerp(sx, corner(p[i + y.b1], x.r0, y.r1), corner(p[j + y.b1], x.r1, y.r1));
    return lerp(sCurve(y.r0), a, b);
}

double Perlin::noise2(const double vec[2])
{
    ensureTables();
    const Axis x = latticeAxis(vec[0]);
    const Axis y = latticeAxis(vec[1]);
    return blendCorners(x, y, [this](int k, double rx, double ry) { return rx * g2[k][0] + ry * g2[k][1]; });
}

double Perlin::noise3(const double vec[3])
{
    ensureTables();
    const Axis x = latticeAxis(vec[0]);
    const Axis y = latticeAxis(vec[1]);
    const Axis z = latticeAxis(vec[2]);

    // The four corners of one z face, blended along x, then along y.
    auto face = [&](int bz, double rz) {
        return blendCorners(x, y, [this, bz, rz](int k, double rx, double ry) {
            const double* g = g3[k + bz];
            return rx * g[0] + ry * g[1] + rz * g[2];
        });
    };
    return lerp(sCurve(z.r0), face(z.b0, z.r0), face(z.b1, z.r1));
}

template <int Dimensions>
double Perlin::fractalNoise(double* vec, double (Perlin::*noise)(const double*))
{
    for (int k = 0; k < Dimensions; ++k)
        vec[k] *= mFrequency;

    double sum = 0.0;
    double weight = mAmplitude;
    const int octaves = std::min(mOctaves, MAX_OCTAVES);
    for (int octave = 0; octave < octaves; ++octave) {
        sum += (this->*noise)(vec)*weight;
        for (int k = 0; k < Dimensions; ++k)
            vec[k] *= 2.0;
        weight *= 0.5;
    }
    // Each octave is bounded, so only a non-finite or enormous amplitude can
    // get here; callers turn the noise into pixel values and integers.
    return std::isfinite(sum) ? sum : 0.0;
}

double Perlin::perlin_noise_2D(double vec[2])
{
    return fractalNoise<2>(vec, &Perlin::noise2);
}

double Perlin::perlin_noise_3D(double vec[3])
{
    return fractalNoise<3>(vec, &Perlin::noise3);
}

double Perlin::Get(double x, double y)
{
    return Get2D(x, y);
}

double Perlin::Get2D(double x, double y)
{
    double vec[2] = {x, y};
    return perlin_noise_2D(vec);
}

double Perlin::Get3D(double x, double y, double z)
{
    double vec[3] = {x, y, z};
    return perlin_noise_3D(vec);
}

double Perlin::Get2DTiledX(double x, double y, double w)
{
    // A zero or non-finite period would divide into infinities or NaN.
    if (w == 0.0 || !std::isfinite(w))
        return Get2D(x, y);
    double result = ((w - x) * Get2D(x, y) + x * Get2D(x - w, y)) / w;
    return std::isfinite(result) ? result : 0.0;
}

void Perlin::normalize2(double v[2])
{
    double length = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    if (length == 0.0)
        return;
    v[0] /= length;
    v[1] /= length;
}

void Perlin::normalize3(double v[3])
{
    double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0.0)
        return;
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

} // namespace Korvid
