/*
 * Checks ScreenEntity's geometry and tree behaviour without loading files: hit tests, transform
 * matrices, snapping to pixels and child order. Several tests run a table of cases, setting up
 * fresh entities for each row and comparing with results that can be worked out by hand. Two rules
 * recur: the size setters also size a hit box centred on the content, and in top-left mode the
 * content's centre lies half a size in from the position.
 */
#include "KorvPolygon.h"
#include "KorvScreenEntity.h"
#include "ScreenProbe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Korvid;

namespace {

struct Point {
    double x, y;
};

// A screen entity set up by a table row: mode, position, size, scale and roll.
struct Shape {
    int mode;
    Point position;
    Point size;
    double scale;
    double roll;
};

// Goes through setWidth() and setHeight(), because writing the fields would leave hitTest() with
// the unit hit box.
void shape(ScreenEntity& entity, const Shape& s)
{
    entity.setPositionMode(s.mode);
    entity.setPosition(s.position.x, s.position.y);
    entity.setWidth(s.size.x);
    entity.setHeight(s.size.y);
    entity.setScale(s.scale, s.scale);
    entity.setRotation(s.roll);
}

TEST(ScreenEntityHitTest, RectanglesInEveryPositionModeAndTransform)
{
    struct Case {
        const char* what;
        Shape shape;
        Point inside;
        Point outside;
    };
    // The moved top-left box covers x 20 to 30 and y 30 to 40. Mode 7 ignores the position, so the
    // box stays at -10 to 10 and (100, 100) misses. Scale 2 stretches -5 to 5 into -10 to 10. The
    // rolled square of side 20 reaches about 14.1 along the axes, so (13, 0) is inside, but (9, 9)
    // lies beyond its edge.
    const Case cases[] = {
        {"top-left covers position to position + size", {POSITION_TOPLEFT, {0, 0}, {100, 50}, 1, 0}, {10, 10},
            {110, 10}},
        {"top-left moved", {POSITION_TOPLEFT, {20, 30}, {10, 10}, 1, 0}, {29, 39}, {19, 35}},
        {"centre mode is centred on the position", {POSITION_CENTER, {100, 100}, {20, 20}, 1, 0}, {91, 109}, {85, 100}},
        {"any other mode takes no translation", {7, {100, 100}, {20, 20}, 1, 0}, {-9, 9}, {100, 100}},
        {"scale grows the hit area", {POSITION_CENTER, {0, 0}, {10, 10}, 2, 0}, {9, 0}, {11, 0}},
        {"roll turns it: a diamond", {POSITION_CENTER, {0, 0}, {20, 20}, 1, 45}, {13, 0}, {9, 9}},
    };
    for (const Case& c : cases) {
        ScreenEntity entity;
        shape(entity, c.shape);
        EXPECT_TRUE(entity.hitTest(c.inside.x, c.inside.y)) << c.what;
        EXPECT_FALSE(entity.hitTest(c.outside.x, c.outside.y)) << c.what;
    }
}

TEST(ScreenEntityHitTest, SizeWrittenDirectlyLeavesTheUnitHitBox)
{
    ScreenEntity entity;
    entity.width = 100;
    entity.height = 50;
    // The centre of the 100 by 50 entity is inside even a unit box, while (10, 10) is not until
    // setHitbox() gives the box the full size.
    EXPECT_TRUE(entity.hitTest(50, 25));
    EXPECT_FALSE(entity.hitTest(10, 10));
    entity.setHitbox(100, 50);
    EXPECT_TRUE(entity.hitTest(10, 10));
    // The box now starts at the entity's centre (50, 25) and runs to (60, 35), so (45, 30) falls
    // to its left.
    entity.setHitbox(10, 10, 0, 0); // size first, then the corner
    EXPECT_TRUE(entity.hitTest(55, 30));
    EXPECT_FALSE(entity.hitTest(45, 30));
}

TEST(ScreenEntityHitTest, ParentTransformCarriesTheChild)
{
    ScreenEntity parent, child;
    parent.setPositionMode(POSITION_CENTER);
    parent.setPosition(200, 0);
    parent.setScale(2, 2);
    parent.addChild(&child);
    child.setPositionMode(POSITION_CENTER);
    child.setPosition(10, 0);
    child.setWidth(4);
    child.setHeight(4);
    // Centred at 200 + 2 x 10 = 220, half size 2 x 2 = 4.
    EXPECT_TRUE(child.hitTest(223, 3));
    EXPECT_FALSE(child.hitTest(225, 0));
}

TEST(PointInsidePolygon, ConvexConcaveAndEmptyPolygons)
{
    Polygon triangle;
    triangle.addVertex(0, 0, 0);
    triangle.addVertex(10, 0, 0);
    triangle.addVertex(0, 10, 0);
    EXPECT_TRUE(isPointInsidePolygon2D(&triangle, Vector2(2, 2)));
    // The sum 6 + 6 = 12 is past the slanted side x + y = 10, though the point is within the
    // triangle's bounding box.
    EXPECT_FALSE(isPointInsidePolygon2D(&triangle, Vector2(6, 6)));

    // An L: the notch at the top right is outside.
    Polygon ell;
    for (Point p : {Point{0, 0}, Point{10, 0}, Point{10, 5}, Point{5, 5}, Point{5, 10}, Point{0, 10}})
        ell.addVertex(p.x, p.y, 0);
    EXPECT_TRUE(isPointInsidePolygon2D(&ell, Vector2(2, 8)));
    EXPECT_TRUE(isPointInsidePolygon2D(&ell, Vector2(8, 2)));
    EXPECT_FALSE(isPointInsidePolygon2D(&ell, Vector2(8, 8)));

    Polygon empty;
    EXPECT_FALSE(isPointInsidePolygon2D(&empty, Vector2(0, 0)));
}

TEST(ScreenEntityMatrix, PositionModesFloorTheHalfSizeAndSnapOnRequest)
{
    struct Case {
        const char* what;
        int mode;
        bool snap;
        Point position;
        Point expected;
    };
    // Size 5 by 3 has floored halves 2 and 1, so x is 0.25 + 2 = 2.25 in top-left mode. Snapping
    // rounds to the nearest pixel, not down: 20.6 becomes 21.
    const Case cases[] = {
        {"top-left adds the floored half size", POSITION_TOPLEFT, false, {0.25, 0}, {2.25, 1}},
        {"top-left snapped", POSITION_TOPLEFT, true, {0.25, 0}, {2, 1}},
        {"centre", POSITION_CENTER, false, {10.4, 20.6}, {10.4, 20.6}},
        {"centre snapped", POSITION_CENTER, true, {10.4, 20.6}, {10, 21}},
        {"other modes stay at the origin", 3, false, {10, 20}, {0, 0}},
    };
    for (const Case& c : cases) {
        ScreenEntity entity;
        entity.setWidth(5);
        entity.setHeight(3);
        entity.setPositionMode(c.mode);
        entity.snapToPixels = c.snap;
        entity.setPosition(c.position.x, c.position.y);
        entity.updateEntityMatrix();
        EXPECT_NEAR(entity.getTransformMatrix().m[3][0], c.expected.x, 1e-9) << c.what;
        EXPECT_NEAR(entity.getTransformMatrix().m[3][1], c.expected.y, 1e-9) << c.what;
    }
}

TEST(ScreenEntityMatrix, TopLeftChildrenStartAtTheCornerWhileContentIsCentred)
{
    // Width 5 at x = 0: content centred at 2, children's origin at -0.5 (2.5 unsnapped).
    KorvTest::StateRenderer renderer;
    // Both probes report to the same renderer, so its lines give the order of drawing as well as
    // the positions.
    KorvTest::Probe<ScreenEntity> parent(renderer, "parent"), child(renderer, "child");
    parent.addChild(&child);
    parent.setRenderer(&renderer);
    parent.setWidth(5);
    parent.setHeight(5);
    parent.updateEntityMatrix();
    parent.transformAndRender();
    parent.setDefaultScreenOptions(true);
    // Both matrices are marked stale so that the second pass is computed with snapping on. The
    // child then moves from -0.5 to 0, while the parent stays at 2.
    parent.dirtyMatrix(true);
    child.dirtyMatrix(true);
    parent.updateEntityMatrix();
    parent.transformAndRender();
    EXPECT_EQ(renderer.linesStartingWith({"draw"}),
        (std::vector<std::string>{"draw parent at 2 2 mode 0", "draw child at -0.5 -0.5 mode 0",
            "draw parent at 2 2 mode 0", "draw child at 0 0 mode 0"}));
}

TEST(ScreenEntityMatrix, ScreenMatrixAddsTheHalfSizeWithoutRebuilding)
{
    ScreenEntity parent, child;
    parent.addChild(&child);
    parent.setWidth(10);
    parent.setHeight(20);
    child.setWidth(4);
    child.setHeight(4);
    child.setPosition(3, 3);
    parent.updateEntityMatrix();
    child.setPosition(100, 100); // not yet rebuilt: the screen matrix ignores it
    // The half size counts twice: once inside each built matrix through top-left mode, and once
    // added on top.
    const Matrix4 m = child.getScreenConcatenatedMatrix();
    // Child: 2 + 3 + 2, parent: 5 + 5.
    EXPECT_NEAR(m.m[3][0], 7 + 10, 1e-9);
    EXPECT_NEAR(m.m[3][1], 7 + 20, 1e-9);
    EXPECT_EQ(child.getScreenPosition().x, 100);
}

TEST(ScreenEntityTree, AddingToASnappingEntitySnapsTheWholeSubtree)
{
    ScreenEntity parent, child, grandchild;
    // The grandchild is attached first, so the flag has to travel down the whole subtree when the
    // child is added.
    child.addChild(&grandchild);
    parent.setDefaultScreenOptions(true);
    parent.addChild(&child);
    EXPECT_TRUE(child.snapToPixels);
    EXPECT_TRUE(grandchild.snapToPixels);
    parent.setDefaultScreenOptions(false);
    EXPECT_FALSE(grandchild.snapToPixels);
}

TEST(ScreenEntityTree, RefusedAncestorKeepsItsSnappingAndIsLoggedOnce)
{
    ScreenEntity root, child;
    root.addChild(&child);
    // Set on the child alone. Had the add gone through, root would have taken the flag over, so
    // its staying false shows that a refused add passes no snapping on.
    child.snapToPixels = true;
    testing::internal::CaptureStderr();
    child.addChild(&root);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(root.snapToPixels);
    EXPECT_EQ(child.getNumChildren(), 0u);
    EXPECT_EQ(log, "Entity: refused to add an entity below itself\n");
}

TEST(ScreenEntityTree, ChildOrderMoves)
{
    using Move = void (ScreenEntity::*)(ScreenEntity*);
    struct Case {
        const char* what;
        Move move;
        int moved;
        std::vector<int> expected;
    };
    // Up and top move towards the end of the list, down and bottom towards its start. A child
    // already at that end stays put. Index 4 is the entity that is not added to the parent, so
    // moving it leaves the order alone.
    const Case cases[] = {
        {"up", &ScreenEntity::moveChildUp, 1, {0, 2, 1, 3}},
        {"up from the last place", &ScreenEntity::moveChildUp, 3, {0, 1, 2, 3}},
        {"down", &ScreenEntity::moveChildDown, 2, {0, 2, 1, 3}},
        {"down from the first place", &ScreenEntity::moveChildDown, 0, {0, 1, 2, 3}},
        {"top", &ScreenEntity::moveChildTop, 1, {0, 2, 3, 1}},
        {"top from the last place", &ScreenEntity::moveChildTop, 3, {0, 1, 2, 3}},
        {"bottom", &ScreenEntity::moveChildBottom, 2, {2, 0, 1, 3}},
        {"bottom from the first place", &ScreenEntity::moveChildBottom, 0, {0, 1, 2, 3}},
        {"not a child", &ScreenEntity::moveChildTop, 4, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        ScreenEntity parent;
        ScreenEntity kids[5];
        for (int i = 0; i < 4; ++i)
            parent.addChild(&kids[i]);
        (parent.*c.move)(&kids[c.moved]);
        std::vector<int> order;
        // The distance from the start of kids turns each child pointer back into its index.
        for (unsigned int i = 0; i < parent.getNumChildren(); ++i)
            order.push_back(static_cast<int>(static_cast<ScreenEntity*>(parent.getChildAtIndex(i)) - kids));
        EXPECT_EQ(order, c.expected) << c.what;
    }
}

TEST(ScreenEntityTree, SizeSettersSizeTheHitBoxAndTwoDimensionalSettersKeepZ)
{
    ScreenEntity entity;
    entity.setPosition(1, 2, 3);
    // The two-dimensional overloads leave the third component alone: z keeps the 3 from the line
    // above, and the scale's z stays at 1.
    entity.setPosition(Vector2(4, 5));
    entity.setScale(2, 3);
    EXPECT_EQ(entity.getPosition().z, 3);
    EXPECT_EQ(entity.getPosition2D().x, 4);
    EXPECT_EQ(entity.getScale2D().y, 3);
    EXPECT_EQ(entity.getScale().z, 1);
    entity.setWidth(8);
    EXPECT_EQ(entity.getHitbox().x, -4);
    EXPECT_EQ(entity.getHitbox().w, 8);
    entity.setRotation(30);
    EXPECT_EQ(entity.getRoll(), 30);
    EXPECT_FALSE(entity.depthWrite);
    EXPECT_FALSE(entity.depthTest);
    EXPECT_FALSE(entity.backfaceCulled);
}

} // namespace
