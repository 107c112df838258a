// Scene primitives, labels and lines on a recording renderer: the geometry they build,
// their bounds, and the end points a line draws.

#include "KorvFontManager.h"
#include "KorvGeometryAsserts.h"
#include "KorvLabel.h"
#include "KorvSceneLabel.h"
#include "KorvSceneLine.h"
#include "KorvScenePrimitive.h"
#include "SceneTestEntities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace Korvid;

namespace {

// The label tests measure real glyphs, so this file has to exist on the machine that runs them.
const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

using ScenePrimitives = KorvTest::SceneTest;

// One row of the table below: the kind and its four arguments, and the box and mesh type they must
// give. What a to d mean depends on the kind: kind 0 reads three edge lengths, kind 3 a height, a
// radius and a segment count.
struct PrimitiveCase {
    int type;
    double a, b, c, d;
    Vector3 box;
    int meshType;
    // Builds the same geometry straight on a mesh.
    std::function<void(Mesh&)> build;
};

TEST_F(ScenePrimitives, EveryKindBuildsItsMeshAndBox)
{
    // The boxes follow from the sizes: a cylinder of height 2 and radius 0.5 fills 1 x 2 x 1. The
    // 12.9 segments of kind 3 must be cut to 12, not rounded to 13. Kinds 3 and 7 differ only in
    // the last argument of createCylinder.
    const PrimitiveCase cases[] = {
        {0, 1, 2, 3, 0, Vector3(1, 2, 3), MESH_QUADS, [](Mesh& m) { m.createBox(1, 2, 3); }},
        {1, 4, 5, 0, 0, Vector3(4, 0, 5), MESH_QUADS, [](Mesh& m) { m.createPlane(4, 5); }},
        {2, 1, 8, 8, 0, Vector3(2, 2, 2), MESH_TRIANGLES, [](Mesh& m) { m.createSphere(1, 8, 8); }},
        {3, 2, 0.5, 12.9, 0, Vector3(1, 2, 1), MESH_TRIANGLES, [](Mesh& m) { m.createCylinder(2, 0.5, 12, true); }},
        {4, 3, 1, 6, 0, Vector3(2, 3, 2), MESH_TRIANGLES, [](Mesh& m) { m.createCone(3, 1, 6); }},
        {5, 2, 3, 0, 0, Vector3(2, 3, 0), MESH_QUADS, [](Mesh& m) { m.createVPlane(2, 3); }},
        {6, 3, 1, 16, 8, Vector3(6, 1, 6), MESH_TRIANGLES, [](Mesh& m) { m.createTorus(3, 1, 16, 8); }},
        {7, 2, 0.5, 12, 0, Vector3(1, 2, 1), MESH_TRIANGLES, [](Mesh& m) { m.createCylinder(2, 0.5, 12, false); }},
    };
    for (const PrimitiveCase& kind : cases) {
        SCOPED_TRACE("kind " + std::to_string(kind.type));
        // None of the reference meshes uses the fifth argument, so a kind that let the 99 into its
        // geometry would differ from its reference.
        ScenePrimitive primitive(kind.type, kind.a, kind.b, kind.c, kind.d, 99);
        // The type given here is not compared; the table states the expected one.
        Mesh reference(MESH_QUADS);
        kind.build(reference);
        Mesh* mesh = primitive.getMesh();
        EXPECT_EQ(mesh->getMeshType(), kind.meshType);
        ASSERT_EQ(mesh->getVertexCount(), reference.getVertexCount());
        // Two empty meshes would agree with each other, so the primitive must have vertices at
        // all.
        ASSERT_GT(mesh->getVertexCount(), 0u);
        EXPECT_NEAR(mesh->getRadius(), reference.getRadius(), 1e-9);
        EXPECT_NEAR(primitive.bBox.x, kind.box.x, 1e-9);
        EXPECT_NEAR(primitive.bBox.y, kind.box.y, 1e-9);
        EXPECT_NEAR(primitive.bBox.z, kind.box.z, 1e-9);
        EXPECT_EQ(primitive.getBBoxRadius(), 0) << "primitives are never culled";
    }
}

TEST_F(ScenePrimitives, UnknownKindsAndAbsurdSegmentCountsBuildNothing)
{
    ScenePrimitive unknown(9, 1, 1, 1, 1, 1);
    EXPECT_EQ(unknown.getMesh()->getPolygonCount(), 0u);
    EXPECT_EQ(unknown.bBox.x + unknown.bBox.y + unknown.bBox.z, 0);

    // 1e30 is beyond the range of int and a NaN has no integer value. Converting either one
    // directly is undefined behaviour in C++, so the primitive has to catch them before the
    // conversion.
    ScenePrimitive hugeSphere(PRIMITIVE_SPHERE, 1, 1e30, std::nan(""), 0, 0);
    EXPECT_EQ(hugeSphere.getMesh()->getPolygonCount(), 0u) << "segment counts no int holds count as none";
}

class SceneLabels : public KorvTest::SceneTest {
protected:
    SceneLabels() { CoreServices::getInstance()->getFontManager()->registerFont("sans", kFontPath); }

    // Textures requested so far less those destroyed. The sizes are unsigned, so they are cast
    // first to keep a negative difference from wrapping. Compare the result with an earlier one,
    // not with zero.
    int liveTextures() const
    {
        return static_cast<int>(renderer.textureRequests.size()) - static_cast<int>(renderer.destroyed.size());
    }
};

TEST_F(SceneLabels, PlaneIsTheImageSizeTimesTheScale)
{
    // The scale turns image pixels into scene units: an image 50 pixels wide would give a plane
    // 0.5 wide, with its corners at x = -0.25 and 0.25.
    SceneLabel label("sans", "Hello", 20, 0.01, 0, false);
    const double width = label.getLabel()->getWidth() * 0.01;
    const double height = label.getLabel()->getHeight() * 0.01;
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    EXPECT_NEAR(label.bBox.x, width, 1e-12);
    EXPECT_NEAR(label.bBox.y, height, 1e-12);
    EXPECT_EQ(label.bBox.z, 0);
    EXPECT_NEAR(label.getBBoxRadius(), width, 1e-12) << "the radius is the full width";
    Mesh* mesh = label.getMesh();
    ASSERT_EQ(mesh->getVertexCount(), 4u);
    // The absolute value leaves open which corner comes first.
    EXPECT_NEAR(std::abs(mesh->getPolygon(0)->getVertex(0)->x), width / 2, 1e-12);
    EXPECT_NEAR(std::abs(mesh->getPolygon(0)->getVertex(0)->y), height / 2, 1e-12);
    EXPECT_EQ(mesh->getPolygon(0)->getVertex(0)->z, 0);
    ASSERT_NE(label.getTexture(), nullptr);
    EXPECT_EQ(label.getTexture()->getWidth(), label.getLabel()->getWidth());
}

TEST_F(SceneLabels, NewTextReplacesTheTextureAndThePlane)
{
    const int before = liveTextures();
    {
        SceneLabel label("sans", "a", 20, 1, 0, false);
        const double narrow = label.bBox.x;
        label.setText("a much longer text");
        // With two changes in a row, a texture left behind by either one would raise the count
        // above before + 1.
        label.setText("a much longer text!");
        EXPECT_EQ(liveTextures(), before + 1) << "one texture of the label is alive";
        EXPECT_GT(label.bBox.x, narrow);
        EXPECT_EQ(label.getLabel()->getText(), String("a much longer text!"));
    }
    EXPECT_EQ(liveTextures(), before) << "the last texture goes with the label";
}

TEST_F(ScenePrimitives, LabelWithoutAFontIsAnEmptyPlane)
{
    SceneLabel label("no such font", "text", 20, 1, 0, false);
    EXPECT_EQ(label.getLabel()->getFont(), nullptr);
    EXPECT_EQ(label.bBox.x, 0);
    // Nothing is checked after this call; drawing a label that has no image just has to return.
    label.Render();
}

using SceneLines = KorvTest::SceneTest;

// Copies one end out of the line's mesh: index 0 is the start, 1 the end. Render writes the ends
// into the mesh, so call it first.
Vector3 drawnEnd(SceneLine& line, unsigned int index)
{
    Vertex* vertex = line.getMesh()->getPolygon(0)->getVertex(index);
    return Vector3(vertex->x, vertex->y, vertex->z);
}

TEST_F(SceneLines, LineBetweenEntitiesFollowsTheirWorldPositions)
{
    SceneEntity parent, first, second;
    parent.setPosition(10, 0, 0);
    parent.addChild(&first);
    first.setPosition(1, 2, 3);
    second.setPosition(-1, -2, -3);
    SceneLine line(&first, &second);
    // The mesh already holds world positions; applying a parent's matrix as well would move the
    // line twice.
    EXPECT_TRUE(line.ignoreParentMatrix);
    line.Render();
    // The parent's 10 and the entity's own 1 add up to x = 11.
    EXPECT_TRUE(KorvTest::vectorNear(drawnEnd(line, 0), Vector3(11, 2, 3), 1e-12))
        << "world position, through the parent";
    EXPECT_TRUE(KorvTest::vectorNear(drawnEnd(line, 1), Vector3(-1, -2, -3), 1e-12));
    second.setPosition(5, 5, 5);
    line.Render();
    EXPECT_TRUE(KorvTest::vectorNear(drawnEnd(line, 1), Vector3(5, 5, 5), 1e-12));
    EXPECT_EQ(line.getMesh()->getMeshType(), MESH_LINES);
    // The child is destroyed before its parent, so it is taken out while both exist.
    parent.removeChild(&first);
}

TEST_F(SceneLines, LineWithOneEntityOrALostEntityDrawsItsPoints)
{
    SceneEntity only;
    only.setPosition(4, 4, 4);
    // With one entity missing the line is not bound to the other either: it ignores the position
    // (4, 4, 4) and draws its own two points, which start at the origin.
    SceneLine single(&only, nullptr);
    single.Render();
    EXPECT_TRUE(KorvTest::vectorNear(drawnEnd(single, 0), Vector3(0, 0, 0), 1e-12));
    EXPECT_TRUE(KorvTest::vectorNear(drawnEnd(single, 1), Vector3(0, 0, 0), 1e-12));

    auto doomed = std::make_unique<SceneEntity>();
    SceneLine bound(&only, doomed.get());
    // This is the point the line must fall back to once its second entity is gone.
    bound.setEnd(Vector3(7, 0, 0));
    doomed.reset();
    bound.Render();
    EXPECT_TRUE(KorvTest::vectorNear(drawnEnd(bound, 1), Vector3(7, 0, 0), 1e-12))
        << "a destroyed entity unbinds the line";
}

TEST_F(SceneLines, LineBetweenPointsTakesANewStartAtTheNextDraw)
{
    SceneLine line(Vector3(1, 0, 0), Vector3(0, 1, 0));
    line.Render();
    EXPECT_TRUE(KorvTest::vectorNear(drawnEnd(line, 0), Vector3(1, 0, 0), 1e-12));
    line.setStart(Vector3(0, 0, 9));
    line.Render();
    EXPECT_TRUE(KorvTest::vectorNear(drawnEnd(line, 0), Vector3(0, 0, 9), 1e-12));
    EXPECT_TRUE(KorvTest::vectorNear(drawnEnd(line, 1), Vector3(0, 1, 0), 1e-12));
    // One draw call for each of the two renders; setStart draws nothing by itself.
    EXPECT_EQ(renderer.count("drawArrays"), 2);
}

} // namespace
