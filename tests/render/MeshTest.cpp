/*
 * Tests build small meshes by hand and check dirty flags, normals, bounds and the float streams
 * made from a mesh. Expected numbers are worked out from the corner positions, except for
 * smoothing, which is compared with a slow reference built from connected faces. Both sides of
 * that comparison run polygon by polygon and corner by corner, so one index means one corner. Face
 * normals must be calculated before the reference is taken, because it averages them.
 */
#include "KorvMesh.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Korvid;

namespace {

// Corner order sets the winding and so the side the normal points to: (0,0,0), (1,0,0), (1,1,0)
// gives (0,0,1). The polygon comes from new and goes to addPolygon; no test deletes it.
Polygon* face(std::initializer_list<Vector3> corners)
{
    Polygon* polygon = new Polygon();
    for (const Vector3& c : corners)
        polygon->addVertex(c.x, c.y, c.z);
    return polygon;
}

// The smoothing as written out: every vertex against every polygon, through getConnectedFaces.
std::vector<Vector3> smoothedByConnectedFaces(const Mesh& mesh)
{
    std::vector<Vector3> normals;
    for (unsigned int p = 0; p < mesh.getPolygonCount(); ++p) {
        Polygon* polygon = mesh.getPolygon(p);
        for (unsigned int v = 0; v < polygon->getVertexCount(); ++v) {
            std::vector<Polygon*> faces = mesh.getConnectedFaces(polygon->getVertex(v));
            Vector3 sum;
            for (Polygon* connected : faces)
                sum = sum + connected->getFaceNormal();
            // Dividing by the count does not turn the vector, but it can change the rounding, and
            // the result is compared without tolerance.
            Vector3 mean = sum / static_cast<double>(faces.size());
            mean.Normalize();
            normals.push_back(mean);
        }
    }
    return normals;
}

std::vector<Vector3> vertexNormals(const Mesh& mesh)
{
    std::vector<Vector3> normals;
    for (unsigned int p = 0; p < mesh.getPolygonCount(); ++p) {
        for (unsigned int v = 0; v < mesh.getPolygon(p)->getVertexCount(); ++v)
            normals.push_back(mesh.getPolygon(p)->getVertex(v)->normal);
    }
    return normals;
}

void expectSameBits(const std::vector<Vector3>& actual, const std::vector<Vector3>& expected)
{
    // The loop indexes both lists, so a size mismatch has to end the helper here. The checks below
    // use ==: a NaN fails, while -0 and +0 pass as equal.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].x, expected[i].x) << "vertex " << i;
        EXPECT_EQ(actual[i].y, expected[i].y) << "vertex " << i;
        EXPECT_EQ(actual[i].z, expected[i].z) << "vertex " << i;
    }
}

// A folded strip of triangles with shared, repeated and signed-zero positions.
void buildFoldedStrip(Mesh& mesh)
{
    mesh.addPolygon(face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    // -0.0 equals 0 but has another bit pattern, so a lookup keyed on raw bits would part this
    // corner from the origin of the first polygon.
    mesh.addPolygon(face({{-0.0, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    mesh.addPolygon(face({{1, 0, 0}, {1, 0, 1}, {1, 1, 0}}));
    // (1, 1, 0) is both first and last corner, so one polygon holds the position twice.
    mesh.addPolygon(face({{1, 1, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}}));
    mesh.addPolygon(face({{5, 5, 5}, {6, 5, 5}}));
}

} // namespace

TEST(Mesh, StartsEmptyAndClearKeepsTypeAndFlags)
{
    Mesh mesh(MESH_QUADS);
    EXPECT_EQ(mesh.getPolygonCount(), 0u);
    EXPECT_EQ(mesh.getVertexBuffer(), nullptr);
    EXPECT_FALSE(mesh.useVertexColors);
    for (bool dirty : mesh.renderArrayDirty)
        EXPECT_FALSE(dirty);

    mesh.addPolygon(face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    for (int type = 0; type < 16; ++type)
        EXPECT_EQ(mesh.renderArrayDirty[type], type <= 4) << type;
    mesh.setVertexBuffer(new VertexBuffer());
    mesh.storeRenderArray(RENDER_ARRAY_POSITIONS, new RenderDataArray(RENDER_ARRAY_POSITIONS));
    mesh.useVertexColors = true;
    EXPECT_TRUE(mesh.hasVertexBuffer());
    EXPECT_EQ(mesh.getVertexCount(), 4u);

    mesh.clearMesh();
    EXPECT_EQ(mesh.getPolygonCount(), 0u);
    EXPECT_EQ(mesh.getVertexBuffer(), nullptr);
    EXPECT_FALSE(mesh.hasVertexBuffer());
    EXPECT_EQ(mesh.getRenderArray(RENDER_ARRAY_POSITIONS), nullptr);
    EXPECT_FALSE(mesh.useVertexColors);
    EXPECT_EQ(mesh.getMeshType(), MESH_QUADS);
    // Still raised from addPolygon: clearing drops the polygons and buffers but leaves this flag
    // up.
    EXPECT_TRUE(mesh.renderArrayDirty[RENDER_ARRAY_NORMALS]);
}

TEST(Mesh, DirtyFlagsCoverSixteenSlots)
{
    Mesh mesh(MESH_TRIANGLES);
    // 16 is one past the last slot, so this call has to change nothing.
    mesh.dirtyArray(16);
    for (bool dirty : mesh.renderArrayDirty)
        EXPECT_FALSE(dirty);
    mesh.dirtyArray(15);
    EXPECT_TRUE(mesh.renderArrayDirty[15]);
    mesh.dirtyArrays();
    for (bool dirty : mesh.renderArrayDirty)
        EXPECT_TRUE(dirty);
}

TEST(Mesh, SmoothingSharesNormalsByExactPosition)
{
    Mesh mesh(MESH_TRIANGLES);
    // Two faces folded at a right angle along the edge x = 1.
    mesh.addPolygon(face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    mesh.addPolygon(face({{1, 0, 0}, {1, 0, -1}, {1, 1, 0}}));

    // Without smoothing a corner takes the normal of its own face: (0, 0, 1) for the first, (1, 0,
    // 0) for the second.
    mesh.calculateNormals(false, 0);
    EXPECT_EQ(mesh.getPolygon(0)->getVertex(1)->normal.z, 1.0);
    EXPECT_EQ(mesh.getPolygon(1)->getVertex(0)->normal.x, 1.0);

    mesh.calculateNormals(true, 0);
    // Corners on the fold combine both normals: (1, 0, 1) has length sqrt(2), so x and z become
    // about 0.7071.
    const double half = 1 / std::sqrt(2.0);
    const Vector3& onEdge = mesh.getPolygon(1)->getVertex(0)->normal;
    EXPECT_NEAR(onEdge.x, half, 1e-6);
    EXPECT_NEAR(onEdge.z, half, 1e-6);
    EXPECT_EQ(mesh.getPolygon(0)->getVertex(0)->normal.z, 1.0); // touches one face only
    EXPECT_EQ(mesh.getPolygon(0)->getFaceNormal().z, 1.0);
    EXPECT_TRUE(mesh.renderArrayDirty[RENDER_ARRAY_NORMALS]);

    std::vector<Vector3> at0 = vertexNormals(mesh);
    mesh.calculateNormals(true, 90);
    expectSameBits(vertexNormals(mesh), at0);
}

TEST(Mesh, IndexedSmoothingMatchesTheFaceByFaceDefinition)
{
    Mesh mesh(MESH_TRIANGLES);
    buildFoldedStrip(mesh);
    mesh.calculateNormals(false, 0);
    // Taken before the smoothing call, from the face normals calculated just above.
    std::vector<Vector3> expected = smoothedByConnectedFaces(mesh);
    mesh.calculateNormals(true, 90);
    expectSameBits(vertexNormals(mesh), expected);
}

TEST(Mesh, ConnectedFacesCountEachPolygonOnce)
{
    Mesh mesh(MESH_TRIANGLES);
    buildFoldedStrip(mesh);
    // The probe belongs to no polygon, so a match can only come from its position. Polygons 0 to 3
    // contain (1, 1, 0); polygon 3 has it twice but is listed once, and still comes last.
    Vertex probe(1, 1, 0);
    std::vector<Polygon*> faces = mesh.getConnectedFaces(&probe);
    ASSERT_EQ(faces.size(), 4u);
    EXPECT_EQ(faces[3], mesh.getPolygon(3));
    Vertex zero(0, 0, 0);
    EXPECT_EQ(mesh.getConnectedFaces(&zero).size(), 2u); // -0 and +0 are one position
}

TEST(Mesh, BoundsRadiusAndRecentring)
{
    Mesh mesh(MESH_LINES);
    EXPECT_EQ(mesh.calculateBBox().x, 0);
    EXPECT_EQ(mesh.getRadius(), 0);

    // The box is twice the largest distance from the origin on each axis, not max minus min: x
    // gives 2 * 3 = 6, not 3 - (-1) = 4. The radius reaches the farthest corner, sqrt(9 + 16) = 5.
    mesh.addPolygon(face({{-1, 0, 0}, {3, 4, 0}}));
    Vector3 box = mesh.calculateBBox();
    EXPECT_EQ(box.x, 6);
    EXPECT_EQ(box.y, 8);
    EXPECT_EQ(box.z, 0);
    EXPECT_EQ(mesh.getRadius(), 5);

    Mesh line(MESH_LINES);
    line.addPolygon(face({{2, 0, 0}, {4, 0, 0}}));
    // The returned offset is taken off each position: 2 - 2 = 0 and 4 - 2 = 2. The rest position
    // keeps the old x of 2.
    Vector3 centre = line.recenterMesh();
    EXPECT_EQ(centre.x, 2);
    EXPECT_EQ(line.getPolygon(0)->getVertex(0)->x, 0);
    EXPECT_EQ(line.getPolygon(0)->getVertex(1)->x, 2);
    EXPECT_EQ(line.getPolygon(0)->getVertex(0)->restPosition.x, 2);
    EXPECT_TRUE(line.renderArrayDirty[RENDER_ARRAY_POSITIONS]);
}

TEST(Mesh, VertexNormalSwitchReachesEveryPolygon)
{
    Mesh mesh(MESH_TRIANGLES);
    mesh.addPolygon(face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    mesh.addPolygon(face({{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    // addPolygon has raised this flag already; lowering it lets the last check show that
    // useVertexNormals raises it.
    mesh.renderArrayDirty[RENDER_ARRAY_NORMALS] = false;
    mesh.useVertexNormals(false);
    EXPECT_FALSE(mesh.getPolygon(0)->useVertexNormals);
    EXPECT_FALSE(mesh.getPolygon(1)->useVertexNormals);
    EXPECT_TRUE(mesh.renderArrayDirty[RENDER_ARRAY_NORMALS]);
}

TEST(RenderDataArray, StreamsFollowPolygonOrderAndNormalChoice)
{
    Mesh mesh(MESH_TRIANGLES);
    Polygon* first = face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    Polygon* second = face({{0, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    mesh.addPolygon(first);
    mesh.addPolygon(second);
    mesh.calculateNormals(false, 0);
    // Only the last corner of the last polygon gets values of its own. It is vertex 3 + 2 = 5 in
    // the stream, so finding them there confirms the polygon order.
    second->getVertex(2)->tangent = Vector3(1, 0, 0);
    second->getVertex(2)->setNormal(0, 1, 0);
    second->getVertex(2)->setTexCoord(0.25, 0.5);
    second->getVertex(2)->vertexColor = Color(0.5, 0.25, 1.0, 0.75);

    struct Case {
        int type;
        int floats;
        // The position stream reports 6 vertices; the other streams leave this at 0.
        int count;
        std::vector<float> lastVertex;
    };
    const Case cases[] = {
        {RENDER_ARRAY_POSITIONS, 3, 6, {0, 1, 0}},
        {RENDER_ARRAY_COLORS, 4, 0, {0.5f, 0.25f, 1, 0.75f}},
        {RENDER_ARRAY_NORMALS, 3, 0, {0, 1, 0}},
        {RENDER_ARRAY_TEXCOORDS, 2, 0, {0.25f, 0.5f}},
        {RENDER_ARRAY_TANGENTS, 3, 0, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        RenderDataArray array(c.type);
        array.fillFromMesh(mesh);
        EXPECT_EQ(array.size, c.floats);
        EXPECT_EQ(array.count, c.count);
        ASSERT_NE(array.arrayData, nullptr);
        for (int i = 0; i < c.floats; ++i)
            EXPECT_FLOAT_EQ(array.arrayData[5 * c.floats + i], c.lastVertex[i]);
    }

    second->useVertexNormals = false;
    RenderDataArray normals(RENDER_ARRAY_NORMALS);
    normals.fillFromMesh(mesh);
    EXPECT_FLOAT_EQ(normals.arrayData[5 * 3 + 1], 0); // the face normal (0, 0, 1) instead
    EXPECT_FLOAT_EQ(normals.arrayData[5 * 3 + 2], 1);

    // Type 9 is none of the streams in the table above, so nothing is filled.
    RenderDataArray other(9);
    other.fillFromMesh(mesh);
    EXPECT_EQ(other.size, 0);
    EXPECT_EQ(other.arrayData, nullptr);
}
