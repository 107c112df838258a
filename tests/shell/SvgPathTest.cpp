/*
 * Tests the two steps that turn an SVG path into a polygon: readPathData collects points from the
 * d text and flags words it cannot use, and outlineFrom maps the points through a transform,
 * centres them on their centroid and settles their order. Points are compared as plain number
 * pairs, in order, so a changed winding fails just as a changed coordinate does.
 */
#include "svgpath.h"
#include "svgtransform.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<double, double>>;

Pairs pairs(const std::vector<cpVect>& points)
{
    Pairs result;
    for (const cpVect& p : points)
        result.emplace_back(p.x, p.y);
    return result;
}

Pairs pathPairs(const char* d)
{
    return pairs(readPathData(d).points);
}

} // namespace

TEST(SvgPathData, MovesAndLinesAddEveryPairAndCurvesOnlyTheirEnds)
{
    struct Case {
        const char* d;
        Pairs points;
    };
    // An unpaired last number, such as the 20, is dropped without a flag. Lowercase commands count
    // from the current point: after (15, 15), the curve ending in -10 0 gives (5, 15), and the
    // next one, ending in 1 1, gives (6, 16). H, V, Q, T and A are skipped with their numbers.
    for (const Case& c :
        std::vector<Case>{{"M 0 0 L 10 0 L 10 10 z", {{0, 0}, {10, 0}, {10, 10}}},
            {"M 0,0 L 10,0 L 10,10", {{0, 0}, {10, 0}, {10, 10}}}, {"M 0 0 10 0 10 10 20", {{0, 0}, {10, 0}, {10, 10}}},
            {"M 0 0 C 1 1 2 2 10 0 C 11 11 12 12 10 10", {{0, 0}, {10, 0}, {10, 10}}},
            {"M 0 0 S 5 5 10 0 7 7 9 9", {{0, 0}, {10, 0}, {9, 9}}},
            {"m 5 5 l 10 0 0 10 c 1 1 2 2 -10 0 s 3 3 1 1", {{5, 5}, {15, 5}, {15, 15}, {5, 15}, {6, 16}}},
            {"M 0 0 H 10 V 10 Q 1 1 2 2 T 3 3 A 1 1 0 0 1 4 4 Z M 20 20", {{0, 0}, {20, 20}}},
            {"M 0 0 L 1 0 m 1 1 L 0 5", {{0, 0}, {1, 0}, {2, 1}, {0, 5}}}, {"", {}}}) {
        SCOPED_TRACE(c.d);
        EXPECT_EQ(pathPairs(c.d), c.points);
        EXPECT_FALSE(readPathData(c.d).malformed);
    }
}

TEST(SvgPathData, WordsThatAreNoCommandAddNothingAndMarkTheData)
{
    // A letter joined to its number, as in M0, is not a command, so the numbers after it have none
    // to belong to and are dropped.
    for (const char* d : {"M0 0L10 0L10 10", "M0,0 L10,0 L10,10"}) {
        SCOPED_TRACE(d);
        const svgpathpoints joined = readPathData(d);
        EXPECT_TRUE(joined.points.empty());
        EXPECT_TRUE(joined.malformed);
    }

    // The numbers after foo are lost, but the next L takes up reading again.
    const svgpathpoints stray = readPathData("M 0 0 L 1 1 foo 3 3 L 2 2");
    EXPECT_EQ(pairs(stray.points), (Pairs{{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_TRUE(stray.malformed);
}

TEST(SvgOutline, PointsAreMappedAndCentredOnTheirCentroid)
{
    // The left transform applies first: (0, 0) moves to (100, 10) and doubles to (200, 20). The
    // square then reaches to (206, 26), so its centroid is (203, 23).
    const svgoutline outline = outlineFrom(
        {cpv(0, 0), cpv(3, 0), cpv(3, 3), cpv(0, 3)}, svgtransform::translate(cpv(100, 10)) + svgtransform::scale(2));
    EXPECT_DOUBLE_EQ(outline.centroid.x, 203);
    EXPECT_DOUBLE_EQ(outline.centroid.y, 23);
    EXPECT_EQ(pairs(outline.points), (Pairs{{-3, -3}, {3, -3}, {3, 3}, {-3, 3}}));
}

TEST(SvgOutline, MostlyNegativeTurnsAreReversed)
{
    // Positive cross products (y down: clockwise on the screen) keep the list order.
    const Pairs clockwise{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // These points already have their centroid at the origin, so centring changes nothing and only
    // the order can differ.
    EXPECT_EQ(pairs(outlineFrom({cpv(-1, -1), cpv(1, -1), cpv(1, 1), cpv(-1, 1)}, svgtransform()).points), clockwise);
    EXPECT_EQ(pairs(outlineFrom({cpv(-1, 1), cpv(1, 1), cpv(1, -1), cpv(-1, -1)}, svgtransform()).points),
        (Pairs{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}));
    // A mirroring transform turns the winding, and the order with it.
    EXPECT_EQ(pairs(outlineFrom({cpv(-1, -1), cpv(1, -1), cpv(1, 1), cpv(-1, 1)}, svgtransform::scalexy(1, -1)).points),
        (Pairs{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}));
}

TEST(SvgOutline, ZeroCrossProductsCountAsNegativeAndATieKeepsTheOrder)
{
    // Collinear points: every cross product is 0, so all count negative: reversed.
    EXPECT_EQ(
        pairs(outlineFrom({cpv(0, 0), cpv(1, 0), cpv(2, 0)}, svgtransform()).points), (Pairs{{1, 0}, {0, 0}, {-1, 0}}));
    // Two positive, two zero: a tie keeps the list order.
    EXPECT_EQ(
        pairs(outlineFrom({cpv(0, 0), cpv(2, 0), cpv(2, 2), cpv(0, 2)}, svgtransform::translate(cpv(-1, 0))).points),
        (Pairs{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}));
}
