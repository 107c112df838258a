/*
 * Checks the shapes a mesh can build: face counts, mesh type, corner order, texture coordinates,
 * normals and centring. Expected corners are rows of numbers that helpers compare face by face
 * within a small tolerance. Face direction is tested by the dot product of normal and face centre,
 * which works for convex shapes around the origin; the torus is measured from its tube instead.
 * Builders add to what the mesh already holds, so a fresh mesh is used where one shape is meant.
 */
#include "KorvMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Korvid;

namespace {

struct ExpectedCorner {
    double x, y, z, u, v;
};

void expectCorner(const Vertex& vertex, const ExpectedCorner& expected)
{
    EXPECT_NEAR(vertex.x, expected.x, 1e-6);
    EXPECT_NEAR(vertex.y, expected.y, 1e-6);
    EXPECT_NEAR(vertex.z, expected.z, 1e-6);
    EXPECT_NEAR(vertex.texCoord.x, expected.u, 1e-9);
    EXPECT_NEAR(vertex.texCoord.y, expected.v, 1e-9);
}

void expectFace(const Mesh& mesh, unsigned int index, std::initializer_list<ExpectedCorner> corners)
{
    SCOPED_TRACE(testing::Message() << "face " << index);
    // A failed ASSERT leaves only this helper, before a polygon or corner out of range is read;
    // the calling test goes on.
    ASSERT_LT(index, mesh.getPolygonCount());
    const Polygon& polygon = *mesh.getPolygon(index);
    ASSERT_EQ(polygon.getVertexCount(), corners.size());
    unsigned int i = 0;
    for (const ExpectedCorner& corner : corners)
        expectCorner(*polygon.getVertex(i++), corner);
}

// Every face normal points away from the origin (the shapes are centred on it).
void expectOutwardFaces(const Mesh& mesh)
{
    for (unsigned int p = 0; p < mesh.getPolygonCount(); ++p) {
        const Polygon& polygon = *mesh.getPolygon(p);
        Vector3 centre;
        // A plain sum is enough, since dividing by the corner count would not change the sign of
        // the dot product.
        for (unsigned int v = 0; v < polygon.getVertexCount(); ++v)
            centre = centre + *polygon.getVertex(v);
        Vector3 normal = polygon.getFaceNormal();
        // A zero normal has no direction to test. The small negative limit below lets through a
        // plane that holds the origin, where the product is 0.
        if (normal.length() > 0) {
            EXPECT_GE(normal.dot(centre), -1e-9) << "face " << p;
        }
    }
}

} // namespace

TEST(MeshPrimitives, FaceCountsAndMeshTypes)
{
    struct Case {
        const char* name;
        int startType;
        std::function<void(Mesh&)> build;
        unsigned int faces;
        unsigned int verticesPerFace;
        int meshType;
        // Turned off for the full torus, whose faces on the inner side of the ring point towards
        // the origin.
        bool convex = true;
    };
    // Per segment a cone has 2 faces (side and base), an open cylinder 2, a capped one 4. A sphere
    // has 2 * segments * (rings - 1), so 5 rings of 6 give 48 and one ring gives none. A torus has
    // 2 * 6 * 4 = 48. Zero or negative counts give no faces but still set the mesh type.
    const Case cases[] = {
        {"plane", MESH_QUADS, [](Mesh& m) { m.createPlane(2, 4); }, 1, 4, MESH_QUADS},
        {"vertical plane", MESH_QUADS, [](Mesh& m) { m.createVPlane(2, 4); }, 1, 4, MESH_QUADS},
        {"box keeps type", MESH_LINES, [](Mesh& m) { m.createBox(1, 2, 3); }, 6, 4, MESH_LINES},
        {"cone", MESH_QUADS, [](Mesh& m) { m.createCone(2, 2, 4); }, 8, 3, MESH_TRIANGLES},
        {"open cylinder", MESH_QUADS, [](Mesh& m) { m.createCylinder(1, 1, 8, false); }, 16, 3, MESH_TRIANGLES},
        {"capped cylinder", MESH_QUADS, [](Mesh& m) { m.createCylinder(1, 1, 8, true); }, 32, 3, MESH_TRIANGLES},
        {"sphere of one ring", MESH_QUADS, [](Mesh& m) { m.createSphere(1, 1, 8); }, 0, 3, MESH_TRIANGLES},
        {"sphere", MESH_QUADS, [](Mesh& m) { m.createSphere(1, 2, 8); }, 16, 3, MESH_TRIANGLES},
        {"sphere of five rings", MESH_QUADS, [](Mesh& m) { m.createSphere(1, 5, 6); }, 48, 3, MESH_TRIANGLES},
        {"torus", MESH_QUADS, [](Mesh& m) { m.createTorus(2, 0.5, 6, 4); }, 48, 3, MESH_TRIANGLES, false},
        {"negative segments", MESH_QUADS, [](Mesh& m) { m.createCone(1, 1, -3); }, 0, 3, MESH_TRIANGLES},
        {"zero segments", MESH_QUADS, [](Mesh& m) { m.createCylinder(1, 1, 0, true); }, 0, 3, MESH_TRIANGLES},
        {"zero rings", MESH_QUADS, [](Mesh& m) { m.createTorus(1, 1, 0, 5); }, 0, 3, MESH_TRIANGLES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh(c.startType);
        c.build(mesh);
        EXPECT_EQ(mesh.getPolygonCount(), c.faces);
        EXPECT_EQ(mesh.getMeshType(), c.meshType);
        for (unsigned int p = 0; p < mesh.getPolygonCount(); ++p)
            ASSERT_EQ(mesh.getPolygon(p)->getVertexCount(), c.verticesPerFace);
        for (int slot = 0; slot <= 4; ++slot)
            EXPECT_TRUE(mesh.renderArrayDirty[slot]);
        if (c.convex)
            expectOutwardFaces(mesh);
    }
}

TEST(MeshPrimitives, PlaneIsCentredWithUpNormalsAndTangentAlongX)
{
    Mesh mesh(MESH_QUADS);
    mesh.createPlane(2, 4);
    // The sizes are halved around the origin: 2 by 4 gives x of -1 and 1, z of 2 and -2. This
    // winding makes the face look up.
    expectFace(mesh, 0, {{-1, 0, 2, 0, 0}, {1, 0, 2, 1, 0}, {1, 0, -2, 1, 1}, {-1, 0, -2, 0, 1}});
    for (unsigned int v = 0; v < 4; ++v) {
        const Vertex& vertex = *mesh.getPolygon(0)->getVertex(v);
        EXPECT_NEAR(vertex.normal.y, 1, 1e-9);
        EXPECT_NEAR(vertex.tangent.x, 1, 1e-9);
    }

    Mesh vertical(MESH_QUADS);
    vertical.createVPlane(2, 4);
    expectFace(vertical, 0, {{-1, -2, 0, 0, 0}, {1, -2, 0, 1, 0}, {1, 2, 0, 1, 1}, {-1, 2, 0, 0, 1}});
    EXPECT_NEAR(vertical.getPolygon(0)->getFaceNormal().z, 1, 1e-9);
}

TEST(MeshPrimitives, BoxCornersGetDiagonalNormals)
{
    Mesh mesh(MESH_QUADS);
    mesh.createBox(2, 2, 2);
    expectFace(mesh, 0, {{1, -1, 1, 1, 1}, {-1, -1, 1, 1, 0}, {-1, -1, -1, 0, 0}, {1, -1, -1, 0, 1}});
    expectFace(mesh, 5, {{1, -1, 1, 0, 1}, {1, -1, -1, 1, 1}, {1, 1, -1, 1, 0}, {1, 1, 1, 0, 0}});
    // Three faces at right angles meet in each corner, so the smoothed normal has components of 1
    // / sqrt(3), about 0.577, with the signs of the corner's coordinates.
    const double third = 1 / std::sqrt(3.0);
    for (unsigned int p = 0; p < 6; ++p) {
        for (unsigned int v = 0; v < 4; ++v) {
            const Vertex& vertex = *mesh.getPolygon(p)->getVertex(v);
            EXPECT_EQ(std::fabs(vertex.x), 1);
            EXPECT_NEAR(vertex.normal.x, vertex.x * third, 1e-6);
            EXPECT_NEAR(vertex.normal.y, vertex.y * third, 1e-6);
            EXPECT_NEAR(vertex.normal.z, vertex.z * third, 1e-6);
        }
    }
}

TEST(MeshPrimitives, ConeAndCylinderVertexOrder)
{
    Mesh cone(MESH_TRIANGLES);
    cone.createCone(2, 2, 4);
    // Segment 1 goes from angle 0 (0, 0, 2) to a quarter turn (2, 0, 0).
    expectFace(cone, 0, {{0, -1, 2, 0, 0}, {2, -1, 0, 1, 0}, {0, 1, 0, 1, 1}});
    expectFace(cone, 1, {{2, -1, 0, 1, 1}, {0, -1, 2, 1, 1}, {0, -1, 0, 0, 0}});

    Mesh cylinder(MESH_TRIANGLES);
    cylinder.createCylinder(2, 1, 4, true);
    // Each segment gives four faces: two for the wall, then top and bottom. On the wall u grows by
    // 1/4 a segment; on the caps the centre is (0.5, 0.5) and angle 0 lies at (1, 0.5).
    expectFace(cylinder, 0, {{0, -1, 1, 0, 0}, {1, -1, 0, 0.25, 0}, {1, 1, 0, 0.25, 1}});
    expectFace(cylinder, 1, {{1, 1, 0, 0.25, 1}, {0, 1, 1, 0, 1}, {0, -1, 1, 0, 0}});
    expectFace(cylinder, 2, {{0, 1, 1, 1, 0.5}, {1, 1, 0, 0.5, 1}, {0, 1, 0, 0.5, 0.5}});
    expectFace(cylinder, 3, {{0, -1, 1, 1, 0.5}, {0, -1, 0, 0.5, 0.5}, {1, -1, 0, 0.5, 1}});
}

TEST(MeshPrimitives, SphereAndTorusVertexOrder)
{
    Mesh sphere(MESH_TRIANGLES);
    sphere.createSphere(1, 2, 4);
    // Row 1 is the equator; column 0 lies on +x, column 3 (the previous one) on -z.
    expectFace(sphere, 0, {{0, -1, 0, 0.75, 0}, {0, 0, -1, 0.75, 0.5}, {1, 0, 0, 1, 0.5}});
    // The bottom row gives one triangle for each of the 4 columns, so face 4 is the first of the
    // top row.
    expectFace(sphere, 4, {{1, 0, 0, 1, 0.5}, {0, 0, -1, 0.75, 0.5}, {0, 1, 0, 1, 1}});
    for (unsigned int p = 0; p < sphere.getPolygonCount(); ++p) {
        const Polygon& polygon = *sphere.getPolygon(p);
        // With two rings each triangle touches a pole once; two corners on the same pole would
        // leave it without area.
        int poles = 0;
        for (unsigned int v = 0; v < 3; ++v)
            poles += std::fabs(polygon.getVertex(v)->y) == 1;
        EXPECT_EQ(poles, 1) << "face " << p;
    }

    Mesh torus(MESH_TRIANGLES);
    // A band is 4 columns of 2 triangles, 8 faces, so index 24 below is the first face of the
    // fourth band. There u ends at 1, not 0, which keeps the texture running forwards across the
    // seam.
    torus.createTorus(2, 0.5, 4, 4);
    // Band 1, column 0: previous row at angle 0 (+x), current row a quarter turn on (+z).
    expectFace(torus, 0, {{2, 0.5, 0, 0, 0.25}, {0, 0, 2.5, 0.25, 0}, {2.5, 0, 0, 0, 0}});
    expectFace(torus, 1, {{0, 0, 2.5, 0.25, 0}, {2, 0.5, 0, 0, 0.25}, {0, 0.5, 2, 0.25, 0.25}});
    // The last band closes the ring on row 0.
    expectFace(torus, 2 * 3 * 4, {{0, 0.5, -2, 0.75, 0.25}, {2.5, 0, 0, 1, 0}, {0, 0, -2.5, 0.75, 0}});
    // Outwards means away from the tube's centre line, the circle of radius 2.
    Mesh fine(MESH_TRIANGLES);
    fine.createTorus(2, 0.5, 36, 18);
    for (unsigned int p = 0; p < fine.getPolygonCount(); ++p) {
        const Polygon& polygon = *fine.getPolygon(p);
        Vector3 centre;
        // Here the division matters: a point at distance 2 is subtracted from the centre, so its
        // length counts.
        for (unsigned int v = 0; v < 3; ++v)
            centre = centre + *polygon.getVertex(v) / 3.0;
        // Dropping y and normalizing gives the direction away from the axis; times 2 it is the
        // nearest point of that circle.
        Vector3 ring(centre.x, 0, centre.z);
        ring.Normalize();
        EXPECT_GT(polygon.getFaceNormal().dot(centre - ring * 2.0), 0) << "face " << p;
    }
}

TEST(MeshPrimitives, BuildersShiftAndSmoothEarlierPolygonsToo)
{
    Mesh mesh(MESH_QUADS);
    mesh.createPlane(2, 2);
    mesh.createPlane(2, 2);
    ASSERT_EQ(mesh.getPolygonCount(), 2u);
    // The first plane is shifted a second time.
    EXPECT_EQ(mesh.getPolygon(0)->getVertex(0)->x, -2);
    // Each call moves the whole mesh by half the width, 1 here. This corner has moved once; the
    // same corner of the first plane went to -1 and then to -2.
    EXPECT_EQ(mesh.getPolygon(1)->getVertex(0)->x, -1);
    // Skinning starts from the rest data, so it follows the shifts.
    EXPECT_EQ(mesh.getPolygon(0)->getVertex(0)->restPosition.x, -2);
    EXPECT_EQ(mesh.getPolygon(1)->getVertex(0)->restPosition.x, -1);
}
