/*
 * The tests cover the geometry helpers of Vertex and Polygon: rest pose and bone weights on the
 * vertex, and normals, tangents, bounds and texture flipping on the face. Results computed for a
 * face are also written to its vertices, so several tests compare both. Much of the attention goes
 * to degenerate input, such as two-vertex or collinear faces, weights that sum to zero and empty
 * polygons, where a plain formula would divide by zero or return meaningless sizes.
 */
#include "KorvPolygon.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Korvid;

namespace {

// The default tolerance suits computed vectors; passing 0 demands exact values, for data that
// should merely be stored or left alone.
void expectVector(const Vector3& actual, double x, double y, double z, double tolerance = 1e-6)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
    EXPECT_NEAR(actual.z, z, tolerance);
}

// Fills a polygon owned by the caller and gives it texture coordinates that do not coincide, so a
// zero result comes from the positions alone.
Polygon* triangle(Polygon& polygon, Vector3 a, Vector3 b, Vector3 c)
{
    polygon.addVertex(a.x, a.y, a.z, 0, 0);
    polygon.addVertex(b.x, b.y, b.z, 1, 0);
    polygon.addVertex(c.x, c.y, c.z, 1, 1);
    return &polygon;
}

} // namespace

TEST(Vertex, EveryConstructorKeepsThePositionAsRestPosition)
{
    Vertex plain;
    Vertex positioned(1, 2, 3);
    Vertex textured(1, 2, 3, 0.25, 0.5);
    // Six arguments mean position and normal, five mean position and texture coordinates, and
    // eight mean all three in the order position, normal, texture.
    Vertex withNormal(1, 2, 3, 0, 1, 0);
    Vertex full(4, 5, 6, 0, 0, 1, 0.75, 1);

    for (const Vertex* vertex : {&plain, &positioned, &textured, &withNormal, &full}) {
        expectVector(vertex->restPosition, vertex->x, vertex->y, vertex->z, 0);
        // The rest normal starts at zero even for the vertices built with a normal; only the
        // position is copied to the rest pose.
        expectVector(vertex->restNormal, 0, 0, 0, 0);
        expectVector(vertex->tangent, 0, 0, 0, 0);
        EXPECT_EQ(vertex->vertexColor.a, 1.0);
        EXPECT_FALSE(vertex->useVertexColor);
        EXPECT_EQ(vertex->getNumBoneAssignments(), 0);
    }
    EXPECT_EQ(textured.getTexCoord().x, 0.25);
    EXPECT_EQ(textured.getTexCoord().y, 0.5);
    expectVector(withNormal.normal, 0, 1, 0, 0);
    expectVector(full.normal, 0, 0, 1, 0);
    EXPECT_EQ(full.texCoord.x, 0.75);
}

TEST(Vertex, BoneWeightsAreClampedAndNormalised)
{
    Vertex vertex;
    // Weights are limited to the range 0 to 1 as they are added: 1.5 becomes 1 and -0.2 becomes 0.
    // The assignment carries just the bone's id at this point, so its bone pointer is still null.
    vertex.addBoneAssignment(3, 1.5);
    vertex.addBoneAssignment(4, -0.2);
    EXPECT_EQ(vertex.getBoneAssignment(0)->weight, 1.0);
    EXPECT_EQ(vertex.getBoneAssignment(0)->boneID, 3u);
    EXPECT_EQ(vertex.getBoneAssignment(1)->weight, 0.0);
    EXPECT_EQ(vertex.getBoneAssignment(1)->bone, nullptr);

    Vertex skinned;
    skinned.addBoneAssignment(0, 0.2);
    skinned.addBoneAssignment(1, 0.6);
    // Each weight is divided by the sum 0.8, giving 0.2 / 0.8 = 0.25 and 0.6 / 0.8 = 0.75.
    skinned.normalizeWeights();
    EXPECT_NEAR(skinned.getBoneAssignment(0)->weight, 0.25, 1e-12);
    EXPECT_NEAR(skinned.getBoneAssignment(1)->weight, 0.75, 1e-12);
}

TEST(Vertex, WeightsThatSumToZeroStayZero)
{
    Vertex vertex;
    vertex.normalizeWeights();
    EXPECT_EQ(vertex.getNumBoneAssignments(), 0);

    vertex.addBoneAssignment(0, 0);
    // The weight -1 is clamped to 0, so the sum is zero. Dividing by it would turn the weights
    // into NaN, which would fail the comparisons below.
    vertex.addBoneAssignment(1, -1);
    vertex.normalizeWeights();
    EXPECT_EQ(vertex.getBoneAssignment(0)->weight, 0.0);
    EXPECT_EQ(vertex.getBoneAssignment(1)->weight, 0.0);
}

TEST(Polygon, NormalFollowsCounterClockwiseOrderAndReachesEveryVertex)
{
    Polygon quad;
    quad.addVertex(0, 0, 0);
    quad.addVertex(1, 0, 0);
    quad.addVertex(1, 1, 0);
    quad.addVertex(0, 1, 5); // off the plane: only the first three vertices count
    quad.calculateNormal();
    // The edges from the first vertex are (1, 0, 0) and (1, 1, 0), and their cross product is (0,
    // 0, 1).
    expectVector(quad.getFaceNormal(), 0, 0, 1);
    for (unsigned int i = 0; i < quad.getVertexCount(); ++i)
        expectVector(quad.getVertex(i)->normal, 0, 0, 1);
}

TEST(Polygon, DegenerateFacesKeepOrZeroTheirNormals)
{
    Polygon line;
    line.addVertex(0, 0, 0)->setNormal(0, 1, 0);
    line.addVertex(1, 0, 0)->setNormal(0, 1, 0);
    // Two vertices span no plane, so the calculation leaves the normals set on the vertices as
    // they were.
    line.calculateNormal();
    line.calculateTangent();
    expectVector(line.getVertex(0)->normal, 0, 1, 0, 0);
    expectVector(line.getFaceNormal(), 0, 0, 0, 0);

    Polygon collinear;
    triangle(collinear, Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0));
    // A non-zero normal is set first to show the difference from the two-vertex case: three
    // collinear points do run the calculation, and its zero result overwrites what was there.
    collinear.getVertex(0)->setNormal(1, 1, 1);
    collinear.calculateNormal();
    expectVector(collinear.getFaceNormal(), 0, 0, 0, 0);
    for (unsigned int i = 0; i < 3; ++i)
        expectVector(collinear.getVertex(i)->normal, 0, 0, 0, 0);
}

TEST(Polygon, TangentPointsWhereUGrows)
{
    struct Case {
        const char* name;
        Vector2 uv[3];
        Vector3 tangent;
    };
    // The positions are the same in each case and only the mapping changes. In the second row u
    // equals y, so the tangent is (0, 1, 0); in the third u equals 1 - x, so it points along -x.
    const Case cases[] = {
        {"u along x", {{0, 0}, {1, 0}, {1, 1}}, Vector3(1, 0, 0)},
        {"u along y", {{0, 0}, {0, 1}, {1, 1}}, Vector3(0, 1, 0)},
        {"u against x", {{1, 0}, {0, 0}, {0, 1}}, Vector3(-1, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Polygon face;
        face.addVertex(0, 0, 0, c.uv[0].x, c.uv[0].y);
        face.addVertex(1, 0, 0, c.uv[1].x, c.uv[1].y);
        face.addVertex(1, 1, 0, c.uv[2].x, c.uv[2].y);
        face.calculateTangent();
        expectVector(face.getFaceTangent(), c.tangent.x, c.tangent.y, c.tangent.z);
        expectVector(face.getVertex(2)->tangent, c.tangent.x, c.tangent.y, c.tangent.z);
        // The tangent is worked out without calculateNormal having run, and it must not set the
        // face normal as a side effect.
        expectVector(face.getFaceNormal(), 0, 0, 0, 0);
    }
}

TEST(Polygon, Bounds2DIgnoreZ)
{
    Polygon face;
    face.addVertex(2, 3, 100);
    face.addVertex(5, -1, -100);
    face.addVertex(4, 7, 0);
    // x runs from 2 to 5 and y from -1 to 7, so the width is 3 and the height 8.
    Rectangle bounds = face.getBounds2D();
    EXPECT_EQ(bounds.x, 2);
    EXPECT_EQ(bounds.y, -1);
    EXPECT_EQ(bounds.w, 3);
    EXPECT_EQ(bounds.h, 8);

    // Without vertices the corner keeps its large starting value of 1e9, but the size is 0 rather
    // than negative. Code that merges bounds has to allow for that corner.
    Rectangle empty = Polygon().getBounds2D();
    EXPECT_EQ(empty.x, 1e9);
    EXPECT_EQ(empty.y, 1e9);
    EXPECT_EQ(empty.w, 0);
    EXPECT_EQ(empty.h, 0);
}

TEST(Polygon, FlipUVYTwiceRestoresAndRemoveVertexShiftsDown)
{
    Polygon face;
    Vertex* first = face.addVertex(0, 0, 0, 0.25, 0.125);
    Vertex* second = face.addVertex(1, 0, 0, 0.5, 0.75);
    Vertex* third = face.addVertex(1, 1, 0);
    // Flipping replaces v with 1 - v and leaves u alone: 0.125 becomes 0.875. The chosen fractions
    // are exact in binary, so the values can be compared without a tolerance.
    face.flipUVY();
    EXPECT_EQ(first->texCoord.y, 0.875);
    EXPECT_EQ(second->texCoord.x, 0.5);
    face.flipUVY();
    EXPECT_EQ(first->texCoord.y, 0.125);
    EXPECT_EQ(second->texCoord.y, 0.75);

    // Later vertices move down one index but remain the same objects, so pointers to them stay
    // valid while stored indexes do not.
    face.removeVertex(0);
    ASSERT_EQ(face.getVertexCount(), 2u);
    EXPECT_EQ(face.getVertex(0), second);
    EXPECT_EQ(face.getVertex(1), third);

    Vertex* adopted = new Vertex(9, 9, 9);
    // This overload stores the given pointer itself instead of copying the vertex.
    face.addVertex(adopted);
    EXPECT_EQ(face.getVertex(2), adopted);
}
