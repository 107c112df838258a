/*
 * Checks the arithmetic of Vector2, Vector3 and Rectangle against results worked out by hand. Each
 * test builds its own values, so no state passes between tests and their order does not matter.
 * Results that floating point can hold exactly are compared with EXPECT_EQ or a tolerance of 0; a
 * tolerance above zero appears where a scaling or an angle brings in rounding. Lengths and angles
 * between vectors are expected as float results held in doubles, so the expected values go through
 * the float overloads of sqrt and acos too.
 */
#include "KorvGeometryAsserts.h"
#include "KorvRectangle.h"
#include "KorvVector2.h"
#include "KorvVector3.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Korvid;
using KorvTest::vectorNear;

TEST(GeometryDefaults, ValuesStartAtZeroOrIdentity)
{
    Vector2 v2;
    EXPECT_EQ(0, v2.x);
    EXPECT_EQ(0, v2.y);
    EXPECT_TRUE(vectorNear(Vector3(), Vector3(0, 0, 0), 0));
    EXPECT_TRUE(vectorNear(Vector3(2.5), Vector3(2.5, 2.5, 2.5), 0));

    Rectangle rect;
    EXPECT_EQ(0, rect.w);
    rect.setRect(1, 2, 3, 4);
    EXPECT_EQ(1, rect.x);
    EXPECT_EQ(2, rect.y);
    EXPECT_EQ(3, rect.w);
    EXPECT_EQ(4, rect.h);
}

TEST(Vector3, ArithmeticWorksComponentByComponent)
{
    Vector3 a(1, 2, 3), b(4, -5, 6);
    EXPECT_TRUE(vectorNear(a + b, Vector3(5, -3, 9), 0));
    EXPECT_TRUE(vectorNear(a - b, Vector3(-3, 7, -3), 0));
    EXPECT_TRUE(vectorNear(-a, Vector3(-1, -2, -3), 0));
    EXPECT_TRUE(vectorNear(a * 2, Vector3(2, 4, 6), 0));
    EXPECT_TRUE(vectorNear(b / 2, Vector3(2, -2.5, 3), 0));
    EXPECT_EQ(4 - 10 + 18, a.dot(b));

    // The compound operators run in sequence on one value: (1,2,3) + (4,-5,6) = (5,-3,9), minus
    // ones = (4,-4,8), times 3 = (12,-12,24), halved = (6,-6,12). Every step is exact, so the
    // tolerance can be 0.
    Vector3 c = a;
    c += b;
    c -= Vector3(1, 1, 1);
    c *= 3;
    c /= 2;
    EXPECT_TRUE(vectorNear(c, Vector3(6, -6, 12), 0));

    Vector2 d(1, 2);
    d += Vector2(3, 4);
    d *= 2;
    EXPECT_EQ(8, d.x);
    EXPECT_EQ(12, d.y);
    EXPECT_EQ(8 * 1 + 12 * -1, d.dot(Vector2(1, -1)));
}

TEST(Vector3, LengthsAreTakenInSinglePrecision)
{
    EXPECT_EQ(5, Vector3(3, 4, 0).length());
    EXPECT_EQ(5, Vector2(3, 4).length());
    // The difference is (3,4,0), so the distance is the length checked two lines above.
    EXPECT_EQ(5, Vector3(1, 1, 1).distance(Vector3(4, 5, 1)));
    EXPECT_EQ(5, Vector2(1, 1).distance(Vector2(4, 5)));

    // sqrt(3) rounded to a float differs from the double root in the 8th digit.
    double singleRoot = std::sqrt(3.0f);
    EXPECT_EQ(singleRoot, Vector3(1, 1, 1).length());
    EXPECT_NE(std::sqrt(3.0), Vector3(1, 1, 1).length());
    EXPECT_EQ(double(std::sqrt(2.0f)), Vector2(1, 1).length());

    // The sum of squares is rounded before the root: 1 + 1e-10 is 1 as a float.
    EXPECT_EQ(1, Vector3(1, 1e-5, 0).length());
}

TEST(Vector3, NormalizeScalesToUnitLengthAndSkipsTinyVectors)
{
    struct Case {
        Vector3 input;
        Vector3 expected;
    };
    // The last two rows expect the input back unchanged: dividing by a zero length would give NaN,
    // and scaling 1e-9 up to unit length would give 1, far outside the tolerance.
    const Case cases[] = {
        {{0, 0, 2}, {0, 0, 1}},
        {{3, 4, 0}, {0.6, 0.8, 0}},
        {{-5, 0, 0}, {-1, 0, 0}},
        {{1e-9, 0, 0}, {1e-9, 0, 0}},
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Vector3 v = c.input;
        v.Normalize();
        EXPECT_TRUE(vectorNear(v, c.expected, 1e-7)) << KorvTest::describe(c.input);
    }

    Vector3 unit(1, 1, 1);
    unit.Normalize();
    // The divisor is the root rounded to float, but the division itself is in double; dividing in
    // float would miss this exact comparison.
    EXPECT_EQ(1.0 / double(std::sqrt(3.0f)), unit.x);

    Vector2 flat(0, -4);
    flat.Normalize();
    EXPECT_EQ(0, flat.x);
    EXPECT_EQ(-1, flat.y);
    Vector2 tiny(1e-9, -1e-9);
    tiny.Normalize();
    EXPECT_EQ(1e-9, tiny.x);
}

TEST(Vector2, AngleIsSignedAndWrappedIntoHalfTurns)
{
    struct Case {
        Vector2 from, to;
        double expected;
    };
    // The angle runs from the first vector to the second, positive counterclockwise. In the fifth
    // row the directions are about 3.1406 and -3.1406, a raw difference of -6.2812; adding a full
    // turn gives 0.002.
    const Case cases[] = {
        {{1, 0}, {0, 1}, 1.5707963},
        {{0, 1}, {1, 0}, -1.5707963},
        {{1, 0}, {1, 0}, 0},
        {{1, 0}, {-1, -1}, -2.3561945},
        // Raw differences past a half turn come back through zero.
        {{-1, 0.001}, {-1, -0.001}, 0.002},
        {{-1, -0.001}, {-1, 0.001}, -0.002},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.expected, c.from.angle(c.to), 1e-6) << c.from.x << "," << c.from.y;
}

TEST(Vector2, CrossProductIsTheZOfTheSpatialOne)
{
    EXPECT_EQ(1, Vector2(1, 0).crossProduct(Vector2(0, 1)));
    EXPECT_EQ(-1, Vector2(0, 1).crossProduct(Vector2(1, 0)));
    // 2 * 5 - 3 * 4 = -2, so swapping the operands would flip the sign.
    EXPECT_EQ(-2, Vector2(2, 3).crossProduct(Vector2(4, 5)));
}

TEST(Vector3, CrossProductIsRightHanded)
{
    struct Case {
        Vector3 a, b, expected;
    };
    // The first three rows are the cyclic axis products, and the fourth swaps the operands of the
    // first to show the sign change. The last gives (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6,
    // -3), which catches a mixed-up component.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(vectorNear(c.a.crossProduct(c.b), c.expected, 0));
}

TEST(Vector3, AngleBetweenIsUnsignedSinglePrecisionAndGuarded)
{
    const double halfPi = std::acos(0.0f);
    struct Case {
        Vector3 a, b;
        double expected;
    };
    // The first two rows swap their operands and expect the same angle, since the result has no
    // sign. The fourth has a quotient of -3 / (1 * 3) = -1: length does not affect the angle.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, halfPi},
        {{0, 1, 0}, {1, 0, 0}, halfPi},
        {{1, 0, 0}, {1, 1, 0}, std::acos(float(1 / std::sqrt(2.0)))},
        {{1, 0, 0}, {-3, 0, 0}, std::acos(-1.0f)},
        // A zero vector has a zero dot product: the guard gives acos(0), not NaN.
        {{0, 0, 0}, {1, 2, 3}, halfPi},
        // The float lengths multiply to just under 3, so the quotient passes 1 and is clamped.
        {{1, 1, 1}, {1, 1, 1}, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.expected, c.a.angleBetween(c.b), 1e-7) << KorvTest::describe(c.a);
}
