/*
 * Checks how svgtransform parses text, composes and measures itself, mostly by sending a point
 * through the result and comparing where it lands. Composition follows one rule throughout: the
 * leftmost or first transform meets the point first.
 */
#include "svgtransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Korvid::Matrix4;

namespace {

void expectMaps(const svgtransform& t, cpVect from, cpVect to)
{
    // The tolerance is absolute, which suits coordinates of the size used here, and a miss in x
    // still lets y be checked.
    const cpVect mapped = t.apply(from);
    EXPECT_NEAR(mapped.x, to.x, 1e-12);
    EXPECT_NEAR(mapped.y, to.y, 1e-12);
}

} // namespace

TEST(SvgTransform, AttributeTransformsApplyInWrittenOrder)
{
    // The point is moved, then doubled: (1 + 10) * 2 = 22; the reverse order below gives 1 * 2 +
    // 10 = 12.
    expectMaps(svgtransform::parse("translate(10,0) scale(2)"), cpv(1, 0), cpv(22, 0));
    expectMaps(svgtransform::parse("scale(2) translate(10,0)"), cpv(1, 0), cpv(12, 0));
}

TEST(SvgTransform, ElementTransformAppliesBeforeItsGroup)
{
    const svgtransform group = svgtransform::parse("translate(100,0)");
    const svgtransform element = svgtransform::parse("scale(2)");
    // The constructor and operator+ must agree: 1 * 2 + 100 = 102, whereas group first would give
    // 202.
    expectMaps(svgtransform(element, group), cpv(1, 0), cpv(102, 0));
    expectMaps(element + group, cpv(1, 0), cpv(102, 0));
}

TEST(SvgTransform, MatrixTakesTheSvgOrderOfItsSixNumbers)
{
    // x' = a·x + c·y + e, y' = b·x + d·y + f
    const svgtransform t = svgtransform::parse("matrix(1 2 3 4 5 6)");
    expectMaps(t, cpv(1, 0), cpv(6, 8));
    expectMaps(t, cpv(0, 1), cpv(8, 10));
    // The translation sits in the fourth row, so the first index picks the source axis.
    EXPECT_EQ(t.matrix.m[3][0], 5);
    EXPECT_EQ(t.matrix.m[1][0], 3);
}

TEST(SvgTransform, IncompleteOrUnknownTransformsAreIgnored)
{
    // Each text must leave the identity, and with both coordinates nonzero a stray shift or scale
    // would show.
    for (const char* text : {"translate(10)", "matrix(1 2 3 4 5)", "scale()", "rotate(90)", "skewX(30)", "",
             "garbage ( ,, )", "10 20 translate"}) {
        SCOPED_TRACE(text);
        expectMaps(svgtransform::parse(text), cpv(3, 4), cpv(3, 4));
    }
}

TEST(SvgTransform, ScaleReadsOnlyItsFirstNumber)
{
    expectMaps(svgtransform::parse("scale(2, 5)"), cpv(1, 1), cpv(2, 2));
}

TEST(SvgTransform, ScaleAndAngleOfTheMappedAxes)
{
    const svgtransform scaled = svgtransform::scalexy(2, 8);
    // The scale is the geometric mean of the axis factors, sqrt(2 * 8) = 4, not their average of
    // 5.
    EXPECT_DOUBLE_EQ(scaled.raw_scale(), 4);
    EXPECT_DOUBLE_EQ(scaled.raw_angle(), 0);

    // A quarter turn (y down: x axis onto y) scaled by 3, then moved.
    const svgtransform turned = svgtransform::svgmatrix(0, 3, -3, 0, 50, 60);
    EXPECT_NEAR(turned.raw_scale(), 3, 1e-12);
    EXPECT_NEAR(turned.raw_angle(), M_PI / 2, 1e-12);

    // A mirrored x axis keeps a positive scale but points backwards, hence the angle of pi.
    EXPECT_DOUBLE_EQ(svgtransform::scalexy(-2, 2).raw_scale(), 2);
    EXPECT_NEAR(svgtransform::scalexy(-2, 2).raw_angle(), M_PI, 1e-12);
}

TEST(SvgTransform, TranslateAndScaleCompose)
{
    const svgtransform root = svgtransform::translate(cpv(10, 20)) + svgtransform::scale(3);
    expectMaps(root, cpv(1, 1), cpv(33, 63));
    expectMaps(svgtransform(), cpv(-7, 9), cpv(-7, 9));
}
