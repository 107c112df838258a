// The script bridge's ready-made scene meshes.
#include "KorvMesh.h"
#include "KorvSceneMesh.h"
#include "KorvTestCore.h"
#include "bridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The ends start inverted, so the first add sets both low and high to that value. A span that was
// never added to keeps low above high, which makes an empty mesh fail the range checks.
struct Span {
    double low = 1e9, high = -1e9;
    void add(double value)
    {
        low = std::min(low, value);
        high = std::max(high, value);
    }
};

struct MeshSpans {
    Span x, y, z, u, v;
};

// Visits each vertex of each polygon and widens five ranges at once: three for position, two for
// texture coordinates. Shared corners are simply added again, which leaves a range unchanged.
MeshSpans spansOf(const Korvid::Mesh& mesh)
{
    MeshSpans spans;
    for (unsigned int p = 0; p < mesh.getPolygonCount(); ++p) {
        const Korvid::Polygon* polygon = mesh.getPolygon(p);
        for (unsigned int i = 0; i < polygon->getVertexCount(); ++i) {
            const Korvid::Vertex* vertex = polygon->getVertex(i);
            spans.x.add(vertex->x);
            spans.y.add(vertex->y);
            spans.z.add(vertex->z);
            spans.u.add(vertex->texCoord.x);
            spans.v.add(vertex->texCoord.y);
        }
    }
    return spans;
}

// Members are built in the order they are declared, so the core exists before the bridge and
// outlives it.
class BridgeGeometry : public ::testing::Test {
protected:
    KorvTest::TestCore core;
    project_bridge bridge;
};

TEST_F(BridgeGeometry, UprightBoxIsCentredWithUnitOrSizedTextureCoordinates)
{
    std::unique_ptr<Korvid::SceneMesh> box(bridge.uprightBox(2, 4, 6, true));
    const Korvid::Mesh& mesh = *box->getMesh();
    EXPECT_EQ(mesh.getMeshType(), Korvid::MESH_QUADS);
    ASSERT_EQ(mesh.getPolygonCount(), 6u);
    const MeshSpans spans = spansOf(mesh);
    // The sizes 2, 4 and 6 are full extents around the origin, so each axis runs from minus half
    // to plus half: 1, 2 and 3.
    EXPECT_EQ(spans.x.low, -1);
    EXPECT_EQ(spans.x.high, 1);
    EXPECT_EQ(spans.y.low, -2);
    EXPECT_EQ(spans.y.high, 2);
    EXPECT_EQ(spans.z.low, -3);
    EXPECT_EQ(spans.z.high, 3);
    EXPECT_EQ(spans.u.high, 1);
    EXPECT_EQ(spans.v.high, 1);
    EXPECT_EQ(box->bBox.x, 2);
    EXPECT_EQ(box->bBox.z, 6);
    EXPECT_TRUE(mesh.isArrayDirty(Korvid::RENDER_ARRAY_NORMALS));

    std::unique_ptr<Korvid::SceneMesh> sized(bridge.uprightBox(2, 4, 6, false));
    const Korvid::Polygon* first = sized->getMesh()->getPolygon(0);
    // With the last argument false, texture coordinates run in the box's own units instead of 0 to
    // 1. On the bottom face the far corner therefore reads 6 by 2, the box's z and x sizes.
    EXPECT_EQ(first->getVertex(3)->texCoord.x, 6);
    EXPECT_EQ(first->getVertex(3)->texCoord.y, 2);
    const Korvid::Vertex* corner = first->getVertex(1);
    EXPECT_EQ(corner->y, -2) << "the first quad is the bottom face";
    EXPECT_LT(corner->normal.y, 0) << "smoothed normals point out of the box";
}

TEST_F(BridgeGeometry, NormalPlaneHasAMirroredBackFaceUnlessOneSided)
{
    std::unique_ptr<Korvid::SceneMesh> single(bridge.normalPlane(4, 2, 1, 1, true));
    ASSERT_EQ(single->getMesh()->getPolygonCount(), 1u);
    const MeshSpans spans = spansOf(*single->getMesh());
    EXPECT_EQ(spans.x.low, -2);
    EXPECT_EQ(spans.x.high, 2);
    EXPECT_EQ(spans.y.low, -1);
    EXPECT_EQ(spans.z.high, 0);
    // The plane has no depth of its own, yet its bounding box is given a thin z extent.
    EXPECT_EQ(single->bBox.z, 0.1);

    // The 3 and 5 are texture repeats: they come back below as the largest u and v at the first
    // vertices.
    std::unique_ptr<Korvid::SceneMesh> both(bridge.normalPlane(4, 2, 3, 5, false));
    const Korvid::Mesh& mesh = *both->getMesh();
    ASSERT_EQ(mesh.getPolygonCount(), 2u);
    // The back face carries the front's normals unchanged, vertex by vertex, so the mirroring
    // shows in the texture coordinates and not in the normals.
    for (unsigned int j = 0; j < 4; ++j) {
        const Korvid::Vector3 front = mesh.getPolygon(0)->getVertex(j)->normal;
        const Korvid::Vector3 back = mesh.getPolygon(1)->getVertex(j)->normal;
        EXPECT_EQ(front.x, back.x);
        EXPECT_EQ(front.y, back.y);
        EXPECT_EQ(front.z, back.z);
    }
    EXPECT_EQ(mesh.getPolygon(1)->getVertex(0)->texCoord.x, 3) << "mirrored texture coordinates";
    EXPECT_EQ(mesh.getPolygon(0)->getVertex(0)->texCoord.y, 5);
}

} // namespace
