#pragma once

#include "KorvObjectLife.h"

namespace Korvid {

// Gradient noise in one, two and three dimensions, summed over octaves. Random
// unit gradients sit on an integer lattice of B cells and are blended with a
// cubic s-curve. The same seed always gives the same field.
//
// Building the tables (on the first evaluation) reseeds the process-wide random
// generator with the seed. The object holds about 100 KB of tables: allocate it
// on the heap.
class Perlin : public ObjectLife {
public:
    static constexpr int B = 1024;
    static constexpr int BM = B - 1;
    static constexpr int N = 4096;
    static constexpr int TABLE_SIZE = 2 * B + 2;

    Perlin(int octaves, double frequency, double amplitude, int seed);

    // Fractal noise; the point is overwritten with the scaled coordinates of the
    // last octave, times 2.
    double perlin_noise_2D(double vec[2]);
    double perlin_noise_3D(double vec[3]);

    // One octave at the given coordinates.
    double noise1(double arg);
    double noise2(const double vec[2]);
    double noise3(const double vec[3]);

    double Get(double x, double y);
    double Get2D(double x, double y);
    double Get3D(double x, double y, double z);
    // Repeats with period w in x.
    double Get2DTiledX(double x, double y, double w);

    // Divide by the length; a zero vector stays zero.
    static void normalize2(double v[2]);
    static void normalize3(double v[3]);

    void init();

private:
    // Lattice cells around one coordinate and the offsets from them.
    struct Axis {
        int b0, b1;
        double r0, r1;
    };
    static Axis latticeAxis(double v);
    // Blends the four corners of the x-y cell with the s-curve, first along x, then along y;
    // corner(hash, rx, ry) is the gradient's contribution at the corner of that lattice hash.
    template <typename Corner>
    double blendCorners(const Axis& x, const Axis& y, Corner corner) const;

    void ensureTables();
    template <int Dimensions>
    double fractalNoise(double* vec, double (Perlin::*noise)(const double*));

    int mOctaves;
    double mFrequency;
    double mAmplitude;
    int mSeed;
    int p[TABLE_SIZE];
    double g3[TABLE_SIZE][3];
    double g2[TABLE_SIZE][2];
    double g1[TABLE_SIZE];
    bool mStart;
};

} // namespace Korvid
