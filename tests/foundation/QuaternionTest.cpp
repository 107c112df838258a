/*
 * Pins the conventions of the quaternion class: argument and memory order, product rule, angle
 * units, matrix layout and interpolation. Most expected values are worked out by hand or built
 * with the axis-angle helper, which takes degrees. Tolerances are part of the contract: 0 where
 * the arithmetic must be exact, wider where single-precision roots or a shortened pi limit the
 * result. Comparisons are mostly by component, so the sign of a quaternion matters even though
 * both signs give the same rotation.
 */
#include "KorvGeometryAsserts.h"
#include "KorvQuaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

using namespace Korvid;
using KorvTest::axisAngle;
using KorvTest::quaternionNear;
using KorvTest::sameRotation;
using KorvTest::vectorNear;

namespace {

// For a unit quaternion this is the inverse rotation.
Quaternion conjugate(const Quaternion& q)
{
    return Quaternion(q.w, -q.x, -q.y, -q.z);
}

// Cosine and sine of 45 degrees, the half angle of a quarter turn.
const double halfRoot2 = std::sqrt(0.5);

} // namespace

TEST(Quaternion, ScalarComesLastInMemoryButFirstInArguments)
{
    // Code that reads the object as four doubles finds x, y, z, w, whereas the constructor and
    // set() take w first.
    static_assert(offsetof(Quaternion, x) == 0 && offsetof(Quaternion, w) == 3 * sizeof(double),
        "vector part first, scalar last");
    Quaternion q;
    EXPECT_TRUE(quaternionNear(q, Quaternion(1, 0, 0, 0), 0));
    EXPECT_EQ(1, q.w);

    q.set(1, 0, 0, 0);
    EXPECT_EQ(1, q.w);
    EXPECT_EQ(0, q.x);
    // Four different values reveal swapped components, which the identity above could not.
    q.set(4, 1, 2, 3);
    EXPECT_EQ(1, q.x);
    EXPECT_EQ(2, q.y);
    EXPECT_EQ(3, q.z);
    EXPECT_EQ(4, q.w);
}

TEST(Quaternion, HamiltonProductTable)
{
    const Quaternion one(1, 0, 0, 0), i(0, 1, 0, 0), j(0, 0, 1, 0), k(0, 0, 0, 1);
    struct Case {
        Quaternion a, b, expected;
    };
    // The first two rows show that swapping the factors flips the sign. In the last row w is 1*5 -
    // 2*6 - 3*7 - 4*8 = -60.
    const Case cases[] = {
        {i, j, k},
        {j, i, k * -1.0},
        {j, k, i},
        {k, i, j},
        {i, i, one * -1.0},
        {one, k, k},
        {Quaternion(1, 2, 3, 4), Quaternion(5, 6, 7, 8), Quaternion(-60, 12, 30, 24)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(quaternionNear(c.a * c.b, c.expected, 0)) << KorvTest::describe(c.a) << KorvTest::describe(c.b);
}

TEST(Quaternion, ScalingSumsDotAndNorm)
{
    const Quaternion a(1, 2, 3, 4), b(5, 6, 7, 8);
    EXPECT_TRUE(quaternionNear(a * 2.0, Quaternion(2, 4, 6, 8), 0));
    EXPECT_TRUE(quaternionNear(2.0 * a, Quaternion(2, 4, 6, 8), 0));
    EXPECT_TRUE(quaternionNear(a + b, Quaternion(6, 8, 10, 12), 0));
    EXPECT_EQ(5 + 12 + 21 + 32, a.Dot(b));
    // Norm() is the sum of squares, 30 here, not the length.
    EXPECT_EQ(1 + 4 + 9 + 16, a.Norm());
}

TEST(Quaternion, InversesDivideTheConjugateByTheNorm)
{
    const Quaternion q(1, 1, 1, 1);
    // The norm is 4, so each component of the conjugate is divided by 4.
    EXPECT_TRUE(quaternionNear(q.Inverse(), Quaternion(0.25, -0.25, -0.25, -0.25), 0));
    EXPECT_TRUE(quaternionNear(q.inverse(), Quaternion(0.25, -0.25, -0.25, -0.25), 0));
    const Quaternion r(2, -1, 0.5, 3);
    EXPECT_TRUE(quaternionNear(r * r.Inverse(), Quaternion(), 1e-15));

    const Quaternion zero(0, 0, 0, 0);
    // The two spellings differ on a zero norm: Inverse() returns zero, while inverse() yields NaN.
    EXPECT_TRUE(quaternionNear(zero.Inverse(), zero, 0));
    EXPECT_TRUE(std::isnan(zero.inverse().w));
}

TEST(Quaternion, NormalizeUsesASinglePrecisionRootAndReturnsTheOldNorm)
{
    Quaternion q(1, 1, 1, 1);
    // The return value is the squared length before scaling, 4, while the components are divided
    // by its root, 2.
    EXPECT_EQ(4, q.normalize());
    EXPECT_TRUE(quaternionNear(q, Quaternion(0.5, 0.5, 0.5, 0.5), 0));

    Quaternion r(1, 1, 1, 0);
    EXPECT_EQ(3, r.normalize());
    // Exact equality holds only because the expected value also takes the root in single precision
    // and widens it afterwards.
    EXPECT_EQ(1 / double(std::sqrt(3.0f)), r.x);
    EXPECT_EQ(0, r.z);
}

TEST(Quaternion, AxisAngleUsesDegreesWithTheShortPi)
{
    EXPECT_TRUE(quaternionNear(axisAngle(0, 0, 1, 90), Quaternion(0.7071068, 0, 0, 0.7071068), 1e-7));
    // The axis is not normalised.
    EXPECT_TRUE(quaternionNear(axisAngle(0, 2, 0, 90), Quaternion(0.7071068, 0, 1.4142136, 0), 1e-7));
    // With 3.14159265 as pi a half turn keeps a w of about 1.8e-9 instead of about 6e-17.
    Quaternion halfTurn = axisAngle(1, 0, 0, 180);
    EXPECT_EQ(std::cos(3.14159265 / 2), halfTurn.w);
    EXPECT_GT(halfTurn.w, 1e-9);

    Quaternion radians;
    // This method takes radians, unlike the helper, and also keeps the axis length: an axis of
    // length 2 doubles the z component.
    radians.FromAngleAxis(std::acos(-1.0) / 2, Vector3(0, 0, 2));
    EXPECT_TRUE(quaternionNear(radians, Quaternion(halfRoot2, 0, 0, 2 * halfRoot2), 1e-15));
}

TEST(Quaternion, FromAxesTurnsAboutYThenZThenX)
{
    // The single-axis rows check each angle alone; only the mixed rows can reveal a wrong
    // multiplication order.
    const double angles[][3] = {{90, 0, 0}, {0, 90, 0}, {0, 0, 90}, {20, 30, 40}, {-75, 160, -10}};
    for (const auto& a : angles) {
        Quaternion q;
        q.fromAxes(a[0], a[1], a[2]);
        // The arguments are in x, y, z order but the factors are y, z, x. Since the rightmost
        // factor acts first, a vector is turned about the fixed x axis, then z, then y.
        Quaternion expected = axisAngle(0, 1, 0, a[1]) * axisAngle(0, 0, 1, a[2]) * axisAngle(1, 0, 0, a[0]);
        EXPECT_TRUE(quaternionNear(q, expected, 1e-8)) << a[0] << " " << a[1] << " " << a[2];
    }
    Quaternion aboutX;
    aboutX.fromAxes(90, 0, 0);
    EXPECT_TRUE(quaternionNear(aboutX, Quaternion(halfRoot2, halfRoot2, 0, 0), 1e-8));
}

TEST(Quaternion, MatrixIsLaidOutForRowVectors)
{
    Matrix4 turn = axisAngle(0, 0, 1, 90).createMatrix();
    EXPECT_TRUE(vectorNear(turn * Vector3(1, 0, 0), Vector3(0, 1, 0), 1e-7));
    // Row 0 holds the image of the x axis, (0, 1, 0). A transposed matrix would swap the signs of
    // these two entries and turn the other way.
    EXPECT_NEAR(1, turn.m[0][1], 1e-7);
    EXPECT_NEAR(-1, turn.m[1][0], 1e-7);
    EXPECT_EQ(1, turn.m[3][3]);
    EXPECT_EQ(0, turn.m[3][0]);
    EXPECT_EQ(0, turn.m[0][3]);

    // The matrix and the quaternion turn vectors the same way.
    Quaternion q = axisAngle(1, -2, 3, 57);
    // The axis (1, -2, 3) has length root 14, so the quaternion is not of unit length until this
    // call; both ways of turning a vector are compared for a unit rotation.
    q.normalize();
    const Vector3 v(0.3, -4, 2);
    EXPECT_TRUE(vectorNear(q.createMatrix() * v, q.applyTo(v), 1e-6));
    EXPECT_TRUE(vectorNear(axisAngle(0, 0, 1, 90).applyTo(Vector3(1, 0, 0)), Vector3(0, 1, 0), 1e-7));
}

TEST(Quaternion, MatrixConversionsRoundTripInTheirLayouts)
{
    // Half turns and large angles drive the non-positive trace branches for each axis.
    const Quaternion rotations[] = {
        Quaternion(),
        axisAngle(0, 0, 1, 90),
        axisAngle(1, -2, 3, 57) * (1 / std::sqrt(14.0)),
        axisAngle(1, 0, 0, 180),
        axisAngle(0, 1, 0, 180),
        axisAngle(0, 0, 1, 180),
        axisAngle(halfRoot2, halfRoot2, 0, 170),
        axisAngle(0, -halfRoot2, halfRoot2, 200),
        axisAngle(0.6, 0, -0.8, 250),
    };
    for (const Quaternion& raw : rotations) {
        Quaternion q = raw;
        q.normalize();
        Matrix4 m = q.createMatrix();

        Quaternion created;
        // createFromMatrix() reads the layout that createMatrix() writes, so the original rotation
        // comes back.
        created.createFromMatrix(m);
        EXPECT_TRUE(sameRotation(created, q, 1e-6)) << KorvTest::describe(q);

        Quaternion set;
        // setFromMatrix() reads the transposed layout, so the same matrix yields the inverse
        // rotation. The two readers are not interchangeable.
        set.setFromMatrix(m);
        EXPECT_TRUE(sameRotation(set, conjugate(q), 1e-6)) << KorvTest::describe(q);
    }
}

TEST(Quaternion, SlerpFollowsTheArcAndItsEnds)
{
    const Quaternion from = Quaternion();
    const Quaternion to = axisAngle(0, 0, 1, 90);
    // The parameter comes first, then the start and end. The angle grows evenly, so 0.25 of a 90
    // degree turn is 22.5 degrees.
    EXPECT_TRUE(quaternionNear(Quaternion::Slerp(0, from, to), from, 1e-7));
    EXPECT_TRUE(quaternionNear(Quaternion::Slerp(1, from, to), to, 1e-7));
    EXPECT_TRUE(quaternionNear(Quaternion::Slerp(0.5, from, to), axisAngle(0, 0, 1, 45), 1e-7));
    EXPECT_TRUE(quaternionNear(Quaternion::Slerp(0.25, from, to), axisAngle(0, 0, 1, 22.5), 1e-7));
}

TEST(Quaternion, SlerpShortestPathNegatesAFarTarget)
{
    const Quaternion from = Quaternion();
    // The same rotation as a 90 degree turn but with opposite sign, so its dot product with the
    // start is negative, about -0.707.
    const Quaternion farSide = axisAngle(0, 0, 1, 90) * -1.0;
    // With the switch on the target is negated first, so the end point is the negated input rather
    // than the input itself.
    EXPECT_TRUE(quaternionNear(Quaternion::Slerp(1, from, farSide, true), farSide * -1.0, 1e-7));
    EXPECT_TRUE(quaternionNear(Quaternion::Slerp(1, from, farSide, false), farSide, 1e-7));
    EXPECT_TRUE(quaternionNear(Quaternion::Slerp(0.5, from, farSide, true), axisAngle(0, 0, 1, 45), 1e-7));
}

TEST(Quaternion, SlerpOfNearlyParallelInputsIsANormalisedBlend)
{
    // Inputs of length 2 still give a unit result, which shows that the blend is normalised.
    const Quaternion doubled(2, 0, 0, 0);
    EXPECT_TRUE(quaternionNear(Quaternion::Slerp(0.3, doubled, doubled), Quaternion(), 0));

    const Quaternion a = axisAngle(0, 1, 0, 1), b = axisAngle(0, 1, 0, 3);
    EXPECT_TRUE(quaternionNear(Quaternion::Slerp(0.5, a, b), axisAngle(0, 1, 0, 2), 1e-7));
    // Opposite quaternions without the shortest-path switch blend through the middle.
    Quaternion opposite = Quaternion::Slerp(0.25, Quaternion(), Quaternion(-1, 0, 0, 0));
    // At 0.25 the w parts blend to 0.75 - 0.25 = 0.5, which normalises to 1.
    EXPECT_TRUE(quaternionNear(opposite, Quaternion(), 1e-7));
}

TEST(Quaternion, SquadMeetsItsEndsAndStaysOnOneRotation)
{
    const Quaternion p = axisAngle(1, 0, 0, 10), a = axisAngle(1, 0, 0, 30), b = axisAngle(1, 0, 0, 60),
                     q = axisAngle(1, 0, 0, 80);
    // At the ends the inner control points a and b must have no influence.
    EXPECT_TRUE(quaternionNear(Quaternion::Squad(0, p, a, b, q), p, 1e-7));
    EXPECT_TRUE(quaternionNear(Quaternion::Squad(1, p, a, b, q), q, 1e-7));
    const Quaternion r = axisAngle(0.6, 0.8, 0, 40);
    EXPECT_TRUE(quaternionNear(Quaternion::Squad(0.37, r, r, r, r, true), r, 1e-7));
    // Halfway, both inner slerps sit at 45 degrees.
    EXPECT_TRUE(quaternionNear(Quaternion::Squad(0.5, p, a, b, q), axisAngle(1, 0, 0, 45), 1e-6));
}

TEST(Quaternion, LogAndExpTable)
{
    // The half angle of a 90 degree turn. The 120 degree case has a half angle of pi / 3, written
    // as quarterPi * 4 / 3.
    const double quarterPi = std::acos(-1.0) / 4;
    struct Case {
        Quaternion q, log;
    };
    const Case cases[] = {
        {Quaternion(), Quaternion(0, 0, 0, 0)},
        {axisAngle(0, 0, 1, 90), Quaternion(0, 0, 0, quarterPi)},
        {axisAngle(0.6, 0, 0.8, 120), Quaternion(0, 0.6 * quarterPi * 4 / 3, 0, 0.8 * quarterPi * 4 / 3)},
    };
    // The logarithm has zero w and the axis times the half angle as its vector part; Exp() must
    // undo it.
    for (const Case& c : cases) {
        Quaternion log = c.q.Log();
        EXPECT_EQ(0, log.w);
        EXPECT_TRUE(quaternionNear(log, c.log, 1e-6)) << KorvTest::describe(c.q);
        EXPECT_TRUE(quaternionNear(log.Exp(), c.q, 1e-6)) << KorvTest::describe(c.q);
    }

    // Below a sine of 0.001 the vector part passes through unchanged.
    const Quaternion tiny = axisAngle(0, 0, 1, 0.05);
    // 0.05 degrees has a half angle whose sine is about 0.00044, under the threshold, so equality
    // is exact.
    EXPECT_EQ(tiny.z, tiny.Log().z);
    const Quaternion tinyLog(0, 0, 0.0005, 0);
    EXPECT_EQ(0.0005, tinyLog.Exp().y);
}

TEST(Quaternion, InvSqrtApproximatesTheReciprocalRoot)
{
    for (double x : {0.01, 0.25, 1.0, 2.0, 3.0, 100.0, 12345.0}) {
        double exact = 1 / std::sqrt(x);
        EXPECT_NEAR(exact, Quaternion::InvSqrt(x), exact * 0.002) << x;
        // Must differ from the exact root: the function is a fast approximation, good to 0.2
        // percent here, and callers cannot expect more.
        EXPECT_NE(exact, Quaternion::InvSqrt(x)) << x;
    }
}

TEST(Quaternion, ToAngleAxisGivesTheHalfAngleDoubledAndAUnitAxis)
{
    double angle = 0;
    Vector3 axis;
    // An axis of length 3 goes in and a unit axis comes out, within the same 0.002 allowed for
    // InvSqrt().
    axisAngle(0, 0, 3, 90).ToAngleAxis(angle, axis);
    EXPECT_TRUE(vectorNear(axis, Vector3(0, 0, 1), 0.002));

    Quaternion(halfRoot2, 0, halfRoot2, 0).ToAngleAxis(angle, axis);
    // The angle is in radians: acos of w is pi / 4, doubled to pi / 2.
    EXPECT_NEAR(std::acos(-1.0) / 2, angle, 1e-12);
    EXPECT_TRUE(vectorNear(axis, Vector3(0, 1, 0), 0.002));

    // The identity has no axis to normalise, so a fixed x axis comes back with angle 0.
    Quaternion().ToAngleAxis(angle, axis);
    EXPECT_EQ(0, angle);
    EXPECT_TRUE(vectorNear(axis, Vector3(1, 0, 0), 0));
}

TEST(Quaternion, LookAtLeavesTheRotationAlone)
{
    Quaternion q = axisAngle(0, 1, 0, 30);
    const Quaternion before = q;
    q.lookAt(Vector3(1, 2, 3), Vector3(0, 1, 0));
    EXPECT_TRUE(quaternionNear(q, before, 0));
}
