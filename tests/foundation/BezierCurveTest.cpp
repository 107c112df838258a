/*
 * Checks how a Bezier curve built from control points with handles answers for points and heights
 * at a fraction of its length. The fraction picks a segment by measured chord lengths, and the
 * rest of the way into that segment serves directly as its Bezier parameter. Heights come from a
 * table that has to follow changes to the points. The later tests compare curves that were
 * extended, edited or copied with curves measured afresh, since adding a point extends stored
 * lengths while removing or moving one leaves them stale.
 */
#include "KorvBezierCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Korvid;

namespace {

// Tight enough to tell lengths summed in single precision (the curve's
// convention) from double precision, which moves these points by about 1e-9.
constexpr double kTolerance = 1e-11;

// A NaN component fails too, because EXPECT_NEAR needs a difference within the tolerance and NaN
// never satisfies that.
void expectPoint(const Vector3& actual, double x, double y, double z, double tolerance = kTolerance)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
    EXPECT_NEAR(actual.z, z, tolerance);
}

// An S-shaped path through (0, 0), (6, 0) and (10, 0) whose two segments have
// different lengths, so the arc-length parameter differs from the segment index.
class SCurve : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Arguments run in handle, point, out handle. The first segment is thus shaped by (0, 0),
        // (2, 4), (4, 4) and (6, 0), the second by (6, 0), (8, -4), (9, -2) and (10, 0).
        curve.addControlPoint2dWithHandles(0, 0, 0, 0, 2, 4);
        curve.addControlPoint2dWithHandles(4, 4, 6, 0, 8, -4);
        curve.addControlPoint2dWithHandles(9, -2, 10, 0, 10, 0);
    }

    BezierCurve curve;
};

} // namespace

// Expected values worked out independently: 99 single-precision chord lengths
// per segment, sampled from the segment's end in steps of 0.01.
TEST_F(SCurve, PointsAtFractionsOfArcLength)
{
    struct Case {
        double a, x, y;
    };
    // The first segment holds 0.58399 of the length. At 0.1 the local parameter is 0.1 / 0.58399 =
    // 0.17123, and as the control x values 0, 2, 4, 6 are evenly spaced, x is 6 * 0.17123 =
    // 1.0274. Fractions below 0 or above 1 give the nearest end.
    for (const Case& c : std::vector<Case>{{0.0, 0, 0}, {0.1, 1.027399111019494, 1.7029485775977724},
             {0.25, 2.5684977775487354, 2.9379352773398733}, {0.5, 5.13699555509747, 1.4777499991645515},
             {0.5839989479887875, 6, 0}, {0.8, 8.446572253317711, -2.217865879136505}, {1.0, 10, 0}, {-3.0, 0, 0},
             {7.0, 10, 0}}) {
        SCOPED_TRACE(c.a);
        expectPoint(curve.getPointAt(c.a), c.x, c.y, 0);
    }
}

TEST_F(SCurve, HeightsComeFromTheTableWithoutInterpolation)
{
    struct Case {
        double a, height;
    };
    for (const Case& c : std::vector<Case>{{0.0, 0.0}, {0.3, 2.997747866146024}, {0.555, 0.657938476867663},
             {0.99, -0.14414706171404426}, {1.0, -0.14414706171404426}}) {
        SCOPED_TRACE(c.a);
        EXPECT_NEAR(curve.getHeightAt(c.a), c.height, kTolerance);
    }
    // The fraction is cut down to a table entry: 0.555 reads the entry of 0.55 and 0.309 that of
    // 0.3. In the cases above, 1.0 shares the last entry with 0.99. NaN has to land on the first
    // entry rather than on an arbitrary index.
    EXPECT_EQ(curve.getHeightAt(0.555), curve.getHeightAt(0.55));
    EXPECT_EQ(curve.getHeightAt(0.309), curve.getHeightAt(0.3));
    EXPECT_EQ(curve.getHeightAt(std::numeric_limits<double>::quiet_NaN()), curve.getHeightAt(0));
}

TEST_F(SCurve, HeightTableFollowsAddedAndClearedPoints)
{
    // Reading a height before the change matters: a table kept from this read would give stale
    // values in the checks that follow.
    EXPECT_NEAR(curve.getHeightAt(0.3), 2.997747866146024, kTolerance);

    curve.addControlPoint2d(20, 7);
    EXPECT_NEAR(curve.getHeightAt(1), curve.getPointAt(0.99).y, kTolerance);

    curve.clearControlPoints();
    EXPECT_EQ(curve.getNumControlPoints(), 0u);
    for (double a : {0.0, 0.42, 1.0})
        EXPECT_EQ(curve.getHeightAt(a), 0.0);

    // A level line at height 3 shows that the table is filled again after the clear, which had
    // left every checked height at 0.
    curve.addControlPoint2d(0, 3);
    curve.addControlPoint2d(10, 3);
    EXPECT_NEAR(curve.getHeightAt(0.7), 3.0, 1e-12);
    expectPoint(curve.getPointAt(0.5), 5, 3, 0, 1e-6);
}

TEST(BezierCurve, PointBetweenRunsFromTheSecondPointToTheFirst)
{
    BezierPoint first(Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(2, 4, 0));
    BezierPoint second(Vector3(4, 4, 0), Vector3(6, 0, 0), Vector3(8, -4, 0));
    BezierCurve curve;
    expectPoint(curve.getPointBetween(1, &first, &second), 0, 0, 0);
    expectPoint(curve.getPointBetween(0, &first, &second), 6, 0, 0);
    // The parameter weighs the first point, so 0.3 lies nearer the second. The weights are 0.027,
    // 0.189, 0.441 and 0.343 from first to second, which gives x = 0.189 * 2 + 0.441 * 4 + 0.343 *
    // 6 = 4.2.
    expectPoint(curve.getPointBetween(0.3, &first, &second), 4.2, 2.52, 0);
}

TEST(BezierCurve, ThreeDimensionalSegment)
{
    BezierCurve curve;
    curve.addControlPoint3dWithHandles(0, 0, 0, 0, 0, 0, 1, 2, 3);
    curve.addControlPoint(2, 2, 1, 3, 1, -1, 4, 0, -3);
    // With one segment the fraction is the Bezier parameter itself, even though speed varies along
    // the curve. For y the weights 0.432, 0.288 and 0.064 on 2, 2 and 1 give 1.504.
    expectPoint(curve.getPointAt(0.4), 1.2, 1.504, 1.52);
}

TEST(BezierCurve, FewerThanTwoPointsGiveTheOrigin)
{
    BezierCurve curve;
    expectPoint(curve.getPointAt(0.5), 0, 0, 0);
    curve.addControlPoint3d(4, 5, 6);
    // A single point is not yet a curve, so its own position (4, 5, 6) is not reported.
    expectPoint(curve.getPointAt(0), 0, 0, 0);
    expectPoint(curve.getPointAt(1), 0, 0, 0);
    EXPECT_EQ(curve.getHeightAt(0.5), 0.0);
}

TEST(BezierCurve, StraightLineBetweenTwoPoints)
{
    BezierCurve curve;
    curve.addControlPoint2d(0, 0);
    curve.addControlPoint2d(10, 0);
    Vector3 middle = curve.getPointAt(0.5);
    EXPECT_GT(middle.x, 0);
    EXPECT_LT(middle.x, 10);
    EXPECT_EQ(middle.y, 0);
    // Fractions outside 0 to 1 stop at the end points instead of extending the line.
    expectPoint(curve.getPointAt(-1), 0, 0, 0);
    expectPoint(curve.getPointAt(2), 10, 0, 0);
}

// All points in one place: there is no length to divide by, and the curve must
// still report that place rather than NaN or the origin.
TEST(BezierCurve, CurveWithoutLengthStaysAtItsPoint)
{
    BezierCurve curve;
    for (int i = 0; i < 3; ++i)
        curve.addControlPoint3d(5, 5, 5);
    for (double a : {0.0, 0.3, 0.5, 1.0})
        expectPoint(curve.getPointAt(a), 5, 5, 5);
    EXPECT_EQ(curve.getHeightAt(0.4), 5.0);
}

// A repeated last point makes a final segment of no length, which is the
// segment that answers for the end of the curve.
TEST(BezierCurve, RepeatedPointGivesNoNaN)
{
    BezierCurve curve;
    curve.addControlPoint2d(0, 0);
    curve.addControlPoint2d(4, 0);
    curve.addControlPoint2d(8, 0);
    curve.addControlPoint2d(8, 0);
    // Sweeps the whole range, since a division by the zero length could affect fractions other
    // than the last.
    for (int i = 0; i <= 100; ++i) {
        Vector3 point = curve.getPointAt(i / 100.0);
        ASSERT_TRUE(std::isfinite(point.x)) << i;
    }
    expectPoint(curve.getPointAt(1), 8, 0, 0);
    EXPECT_EQ(curve.getHeightAt(1), 0.0);
}

TEST(BezierCurve, RemovePointFreesOnlyThatPoint)
{
    BezierCurve curve;
    curve.addControlPoint2d(0, 0);
    curve.addControlPoint2d(5, 1);
    curve.addControlPoint2d(10, 0);
    // Lives on the stack and was never added, so removePoint must find its argument among the
    // curve's own points before it frees anything.
    BezierPoint stranger{Vector3(), Vector3(), Vector3()};

    curve.removePoint(&stranger);
    EXPECT_EQ(curve.getNumControlPoints(), 3u);

    curve.removePoint(curve.getControlPoint(1));
    ASSERT_EQ(curve.getNumControlPoints(), 2u);
    EXPECT_EQ(curve.getControlPoint(1)->point.x, 10);
    // Indexes close up after a removal, and an index past the end gives null.
    EXPECT_EQ(curve.getControlPoint(2), nullptr);

    // Removal does not update the measured lengths, so they are measured again before a position
    // is asked for.
    curve.recalculateDistances();
    expectPoint(curve.getPointAt(1), 10, 0, 0);
}

TEST(BezierCurve, CopiesOwnTheirPoints)
{
    BezierCurve original;
    original.addControlPoint2d(0, 0);
    original.addControlPoint2d(10, 2);
    BezierCurve copy(original);
    BezierCurve assigned;
    // The target already holds a point, which the assignment must replace: the count below is 2,
    // not 3.
    assigned.addControlPoint2d(1, 1);
    assigned = original;

    EXPECT_NE(copy.getControlPoint(0), original.getControlPoint(0));
    // Clearing the source shows that neither copy still depends on its points.
    original.clearControlPoints();
    expectPoint(copy.getPointAt(1), 10, 2, 0);
    expectPoint(assigned.getPointAt(1), 10, 2, 0);
    EXPECT_EQ(assigned.getNumControlPoints(), 2u);
}

namespace {

// One control point with its two handles, in the argument order of addControlPoint.
struct Handles {
    Vector3 in, point, out;
};

// Builds the curve one add at a time, so its lengths come from the incremental path and not from
// recalculateDistances.
BezierCurve curveThrough(const std::vector<Handles>& points)
{
    BezierCurve curve;
    for (const Handles& p : points)
        curve.addControlPoint(p.in.x, p.in.y, p.in.z, p.point.x, p.point.y, p.point.z, p.out.x, p.out.y, p.out.z);
    return curve;
}

Handles at(double x, double y, double z = 0)
{
    return {Vector3(x, y, z), Vector3(x, y, z), Vector3(x, y, z)};
}

// A wavy path whose segments all differ in length, so rounding in a running sum shows.
std::vector<Handles> wavyPath(int count)
{
    std::vector<Handles> points;
    for (int i = 0; i < count; ++i) {
        Vector3 point(i * 1.7, std::sin(i * 0.9) * 4.0, std::cos(i * 0.4));
        // The two handles are not mirror images of each other, so the path changes direction at
        // its points.
        points.push_back({point - Vector3(0.6, 1.1, 0.2), point, point + Vector3(0.7, 0.9, -0.3)});
    }
    return points;
}

// Two NaN values count as equal, which plain == would deny. Other values go through ==, so 0.0 and
// -0.0 also match.
bool sameBits(double actual, double expected)
{
    return std::isnan(expected) ? std::isnan(actual) : actual == expected;
}

// Every point and height the curve gives, compared to the bit over a fine grid of fractions.
void expectSameCurve(BezierCurve& actual, BezierCurve& expected)
{
    // Runs from -0.001 to 1.001 to cover both clamped ends as well as the inside.
    for (int i = -1; i <= 1001; ++i) {
        double a = i / 1000.0;
        Vector3 got = actual.getPointAt(a);
        Vector3 want = expected.getPointAt(a);
        ASSERT_TRUE(sameBits(got.x, want.x) && sameBits(got.y, want.y) && sameBits(got.z, want.z))
            << "at " << a << ": (" << got.x << ", " << got.y << ", " << got.z << ") against (" << want.x << ", "
            << want.y << ", " << want.z << ")";
    }
    for (int i = 0; i < BezierCurve::HEIGHT_BUFFER_SIZE; ++i) {
        double a = i / static_cast<double>(BezierCurve::HEIGHT_BUFFER_SIZE);
        ASSERT_TRUE(sameBits(actual.getHeightAt(a), expected.getHeightAt(a))) << "height at " << a;
    }
}

} // namespace

// Each add measures only its own segment; measuring the whole curve again must give the
// same curve to the bit, whatever the points.
TEST(BezierCurve, AddingPointByPointGivesTheCurveMeasuredWhole)
{
    // Squaring a difference of this size overflows a double, so the measured lengths stop being
    // finite. Both ways of measuring must still agree.
    const double huge = 1e300;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<Handles> points;
    };
    for (const Case& c : std::vector<Case>{
             {"no point", {}},
             {"one point", {at(3, 4, 5)}},
             {"two points", {at(0, 0), at(10, 2)}},
             {"coincident points", {at(5, 5, 5), at(5, 5, 5), at(5, 5, 5)}},
             {"a repeated last point", {at(0, 0), at(4, 0), at(8, 0), at(8, 0)}},
             {"coincident points inside", {at(0, 0), at(3, 1), at(3, 1), at(3, 1), at(9, -2)}},
             {"handles off the points",
                 {{Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(2, 4, 0)},
                     {Vector3(4, 4, 0), Vector3(6, 0, 0), Vector3(8, -4, 0)},
                     {Vector3(9, -2, 0), Vector3(10, 0, 0), Vector3(10, 0, 0)}}},
             {"a wavy path", wavyPath(60)},
             {"lengths beyond range", {at(0, 0), at(huge, huge), at(-huge, huge), at(0, 1)}},
             {"a point that is not a number", {at(0, 0), at(1, 1), at(nan, 2), at(3, 3)}},
         }) {
        SCOPED_TRACE(c.name);
        BezierCurve built = curveThrough(c.points);
        // Copied before measuring, so both curves hold the same points and differ only in how
        // their lengths were obtained.
        BezierCurve measuredWhole = built;
        measuredWhole.recalculateDistances();
        expectSameCurve(built, measuredWhole);
    }
}

// A removal, or a point moved through its handle, leaves the running lengths describing the
// old points: the next add measures again from there rather than only extend them.
TEST(BezierCurve, AnAddAfterARemovalOrAMoveMeasuresTheChangedPoints)
{
    std::vector<Handles> path = wavyPath(8);
    BezierCurve removed = curveThrough({path.begin(), path.end() - 1});
    // The far point makes the stored lengths much too long. Once it and the point at index 3 are
    // gone, six points remain under lengths measured for eight.
    removed.addControlPoint3d(100, 100, 100);
    removed.removePoint(removed.getControlPoint(3));
    removed.removePoint(removed.getControlPoint(removed.getNumControlPoints() - 1));
    BezierCurve moved = curveThrough({path.begin(), path.end() - 1});
    // Writing through the returned pointer bypasses the curve, which gets no call that would tell
    // it of the change.
    moved.getControlPoint(2)->point.x += 5;
    moved.getControlPoint(4)->outHandle.y -= 3;
    const Handles& last = path.back();
    for (BezierCurve* curve : {&removed, &moved}) {
        curve->addControlPoint(last.in.x, last.in.y, last.in.z, last.point.x, last.point.y, last.point.z, last.out.x,
            last.out.y, last.out.z);
    }

    std::vector<Handles> withoutThird = path;
    // Erases index 3 counted from zero, the same point that was removed from the curve above.
    withoutThird.erase(withoutThird.begin() + 3);
    BezierCurve freshRemoved = curveThrough(withoutThird);
    expectSameCurve(removed, freshRemoved);
    std::vector<Handles> withMoves = path;
    withMoves[2].point.x += 5;
    withMoves[4].out.y -= 3;
    BezierCurve freshMoved = curveThrough(withMoves);
    expectSameCurve(moved, freshMoved);
}
