/*
 * Pins the noise field for fixed seeds, its lattice and tiling properties, and its behaviour on
 * extreme numbers. The fixture only builds objects; a noise object fills its tables on its first
 * evaluation, and that reseeds the process-wide generator. Tests that read the generator therefore
 * seed it themselves and depend on the order of draws and evaluations. The multi-octave calls are
 * checked against sums of the single-octave ones.
 */
#include "KorvPerlin.h"
#include "KorvRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace Korvid;

namespace {

constexpr double kTolerance = 1e-12;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Random draws made while building the tables: six per lattice cell, then one
// per shuffle step.
constexpr int kTableDraws = 6 * Perlin::B + (Perlin::B - 1);

class PerlinTest : public ::testing::Test {
protected:
    // The defaults matter: the expected octave sums for seed 42 hold only for four octaves,
    // frequency 0.5 and amplitude 1.
    std::unique_ptr<Perlin> make(int octaves = 4, double frequency = 0.5, double amplitude = 1.0, int seed = 42)
    {
        return std::make_unique<Perlin>(octaves, frequency, amplitude, seed);
    }
};

} // namespace

// Values worked out independently from the lattice, gradient and shuffle rules
// with the process-wide generator, seed 42.
TEST_F(PerlinTest, KnownValuesForSeed42)
{
    auto perlin = make();

    struct Case1 {
        double x, expected;
    };
    // The last two points lie below the lattice offset, where truncation toward zero picks a
    // different cell than a floor would.
    for (const Case1& c : std::vector<Case1>{{0.3, 0.07484531250004106}, {12.75, 0.2338714599609375},
             {-7.5, -0.125732421875}, {-4096.25, 0.03292083740234375}, {-5000.6, -0.07256250000015874}})
        EXPECT_NEAR(perlin->noise1(c.x), c.expected, kTolerance) << "x = " << c.x;

    struct Case2 {
        double x, y, expected;
    };
    for (const Case2& c : std::vector<Case2>{{0.3, 0.7, -0.08830956605997464}, {12.75, -3.2, 0.06669466148046399},
             {-4100.5, 100.25, 0.2693780985268942}}) {
        double point[2] = {c.x, c.y};
        EXPECT_NEAR(perlin->noise2(point), c.expected, kTolerance) << c.x << ", " << c.y;
    }

    struct Case3 {
        double x, y, z, expected;
    };
    for (const Case3& c : std::vector<Case3>{{0.3, 0.7, 0.1, -0.26406449130831666},
             {12.75, -3.2, 5.5, 0.1345940302487344}, {-4100.5, 100.25, -0.4, 0.54901415866344}}) {
        double point[3] = {c.x, c.y, c.z};
        EXPECT_NEAR(perlin->noise3(point), c.expected, kTolerance) << c.x << ", " << c.y << ", " << c.z;
    }

    EXPECT_NEAR(perlin->Get2D(0.3, 0.7), 0.17203512905441787, kTolerance);
    EXPECT_NEAR(perlin->Get(12.75, -3.2), 0.07577584053162649, kTolerance);
    EXPECT_NEAR(perlin->Get3D(0.3, 0.7, 0.1), -0.290105106488082, kTolerance);
    EXPECT_NEAR(perlin->Get3D(12.75, -3.2, 5.5), -0.15923912131209114, kTolerance);
}

TEST_F(PerlinTest, LatticePointsGiveZero)
{
    // At an integer coordinate the distance to the cell corner is zero, so the gradient product
    // vanishes whatever the tables hold. That allows exact comparison, even at -5000, below the
    // offset.
    auto perlin = make();
    double point2[2] = {3, 5};
    double point3[3] = {3, 5, -2};
    EXPECT_EQ(perlin->noise2(point2), 0.0);
    EXPECT_EQ(perlin->noise3(point3), 0.0);
    EXPECT_EQ(perlin->noise1(-5000), 0.0);
}

// Cells repeat every B units, but below -N the truncation toward zero breaks
// the repetition.
TEST_F(PerlinTest, FieldRepeatsEveryCellCountAboveTheOffsetOnly)
{
    auto perlin = make();
    // Adding B rounds the fraction slightly, so the tolerance is wider than kTolerance.
    EXPECT_NEAR(perlin->noise1(-4000.3), perlin->noise1(-4000.3 + Perlin::B), 1e-9);
    EXPECT_NEAR(perlin->noise1(17.6), perlin->noise1(17.6 + Perlin::B), 1e-9);
    EXPECT_GT(std::fabs(perlin->noise1(-4096.25) - perlin->noise1(-4096.25 + Perlin::B)), 1e-3);
}

TEST_F(PerlinTest, SameSeedSameFieldAndTheFirstEvaluationReseedsTheSharedGenerator)
{
    seedRandom(99);
    int untouched = randomInt();
    // Rewinds to the draw just recorded; if a constructor drew or reseeded, the next number would
    // differ.
    seedRandom(99);
    auto first = make(3, 2.0, 1.0, 1234);
    auto second = make(3, 2.0, 1.0, 1234);
    auto other = make(3, 2.0, 1.0, 1235);
    EXPECT_EQ(randomInt(), untouched); // construction does not build the tables

    double a = first->Get2D(0.37, 0.91);
    // Must be read before second is evaluated, because that builds its own tables and reseeds the
    // generator again.
    int afterFirstBuild = randomInt();
    EXPECT_EQ(second->Get2D(0.37, 0.91), a);
    EXPECT_NE(other->Get2D(0.37, 0.91), a);

    // Replays the build by hand: seed, skip 6 * B + (B - 1) draws, and the next number must be the
    // one seen after the first build.
    seedRandom(1234);
    for (int i = 0; i < kTableDraws; ++i)
        randomInt();
    EXPECT_EQ(randomInt(), afterFirstBuild);

    // Built once: later evaluations leave the generator alone.
    seedRandom(7);
    int expected = randomInt();
    seedRandom(7);
    // A 3D call after a 2D one shows that both share the same tables.
    first->Get3D(1.5, 2.5, 3.5);
    EXPECT_EQ(randomInt(), expected);
}

TEST_F(PerlinTest, OctaveSumScalesThePointInPlace)
{
    auto perlin = make(3, 0.5, 2.0, 42);
    double point[2] = {0.3, 0.7};
    double sum = 0;
    double weight = 2.0;
    // Scales 0.5, 1 and 2 go with weights 2, 1 and 0.5: each octave doubles the frequency and
    // halves the amplitude.
    for (double scale : {0.5, 1.0, 2.0}) {
        double octavePoint[2] = {0.3 * scale, 0.7 * scale};
        sum += perlin->noise2(octavePoint) * weight;
        weight *= 0.5;
    }
    EXPECT_NEAR(perlin->perlin_noise_2D(point), sum, kTolerance);
    // The caller's array is overwritten. The frequency is applied once, then the point doubles
    // after each octave, the last included: 0.3 becomes 0.15, 0.3, 0.6 and finally 1.2.
    EXPECT_DOUBLE_EQ(point[0], 0.3 * 0.5 * 8);
    EXPECT_DOUBLE_EQ(point[1], 0.7 * 0.5 * 8);

    // With no octaves the sum is zero, yet the frequency is still applied to the point: 0.2 * 0.5
    // = 0.1.
    auto silent = make(0, 0.5, 1.0, 42);
    double point3[3] = {0.3, 0.7, 0.2};
    EXPECT_EQ(silent->perlin_noise_3D(point3), 0.0);
    EXPECT_DOUBLE_EQ(point3[2], 0.1);
}

TEST_F(PerlinTest, TiledNoiseMatchesAtBothEdgesOfThePeriod)
{
    auto perlin = make();
    const double width = 8.0;
    // Both edges must equal the untiled noise at x = 0, so that neighbouring tiles join without a
    // seam.
    for (double y : {0.25, 3.6}) {
        EXPECT_DOUBLE_EQ(perlin->Get2DTiledX(0, y, width), perlin->Get2D(0, y));
        EXPECT_NEAR(perlin->Get2DTiledX(width, y, width), perlin->Get2D(0, y), kTolerance);
    }
    // A zero width has no period, so the plain noise comes back.
    EXPECT_EQ(perlin->Get2DTiledX(1.3, 0.4, 0), perlin->Get2D(1.3, 0.4));
}

TEST_F(PerlinTest, NormalizeLeavesZeroVectorsAlone)
{
    double flat[2] = {0, 0};
    Perlin::normalize2(flat);
    EXPECT_EQ(flat[0], 0.0);
    EXPECT_EQ(flat[1], 0.0);

    double solid[3] = {0, 0, 0};
    Perlin::normalize3(solid);
    EXPECT_EQ(solid[2], 0.0);

    // The length is 5, so the components become 3/5 and 4/5.
    double v[3] = {0, 3, 4};
    Perlin::normalize3(v);
    EXPECT_DOUBLE_EQ(v[1], 0.6);
    EXPECT_DOUBLE_EQ(v[2], 0.8);
}

// Image fills and particle drift convert noise to integers: out-of-range and
// non-finite input must still give finite, bounded values.
TEST_F(PerlinTest, ExtremeInputsGiveFiniteNoise)
{
    auto perlin = make(12, 33, 1, 5);
    // Covers values beyond the 32-bit integer range, non-finite ones, and a subnormal whose
    // reciprocal overflows to infinity.
    const double extremes[] = {3e9, -3e9, 1e300, -1e300, kInf, -kInf, kNaN, 1e-320};
    for (double x : extremes) {
        double point2[2] = {x, 0.4};
        double point3[3] = {0.2, x, 0.7};
        EXPECT_TRUE(std::isfinite(perlin->noise1(x))) << x;
        EXPECT_TRUE(std::isfinite(perlin->noise2(point2))) << x;
        EXPECT_TRUE(std::isfinite(perlin->noise3(point3))) << x;
        EXPECT_TRUE(std::isfinite(perlin->Get2D(x, 0.4))) << x;
        // Weights halving from 1 sum to less than 2, so 4 leaves room for octaves of magnitude up
        // to 2. NaN fails this comparison too.
        EXPECT_LT(std::fabs(perlin->Get3D(0.2, 0.5, x)), 4.0) << x;
        EXPECT_TRUE(std::isfinite(perlin->Get2DTiledX(0.5, 0.4, x))) << x;
        EXPECT_TRUE(std::isfinite(perlin->Get2DTiledX(x, 0.4, 3.0))) << x;
    }

    // 1e308 is finite, but as a frequency it overflows on the way: 0.3 * 1e308 passes the largest
    // double after three doublings.
    for (double setting : {kInf, kNaN, 1e308}) {
        auto wildFrequency = make(12, setting, 1, 5);
        auto wildAmplitude = make(12, 33, setting, 5);
        EXPECT_TRUE(std::isfinite(wildFrequency->Get2D(0.3, 0.7))) << setting;
        EXPECT_TRUE(std::isfinite(wildAmplitude->Get3D(0.3, 0.7, 0.2))) << setting;
    }
}
