// Scene meshes deformed by their skeleton's bones on the CPU: every vertex placed from
// its rest data through each bone's rest matrix, then its final matrix, by stored weights.

#include "KorvBone.h"
#include "KorvGeometryAsserts.h"
#include "KorvSceneMesh.h"
#include "KorvSkeleton.h"
#include "KorvSkeletonFiles.h"
#include "KorvTestSupport.h"
#include "SceneTestEntities.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace Korvid;
using KorvTest::BoneSpec;
using KorvTest::vectorNear;

namespace {

// A bone by its index in the skeleton, which may name no bone there, and its weight. The weights
// of a vertex need not add up to 1, and nothing scales them to do so.
struct Assignment {
    uint32_t bone;
    double weight;
};

// What skinning reads of a vertex. The position it starts with is left out, since skinnedMesh
// gives the same one to all vertices.
struct VertexSpec {
    Vector3 restPosition, restNormal;
    std::vector<Assignment> assignments;
};

// Bones: root (0), child (1) under root, still (2), all at the identity until a test moves them.
KorvTest::Bytes threeBones()
{
    return KorvTest::skeletonFile({BoneSpec("root"), BoneSpec("child", 0), BoneSpec("still")});
}

// (x, y, z) -> (-y, x, z): a quarter turn about z for row vectors.
Matrix4 quarterTurnAboutZ()
{
    // Each row is where an axis ends up: x goes to (0, 1, 0), y to (-1, 0, 0), and z stays.
    return Matrix4(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

Matrix4 translation(double x, double y, double z)
{
    Matrix4 matrix;
    matrix.setPosition(x, y, z);
    return matrix;
}

// Fixture holding one skeleton that the test bodies pose through bone() before drawing. Skinning
// happens inside renderMeshLocally, so bones may still be moved after the mesh was built.
class Skinning : public KorvTest::SceneTest {
protected:
    Skinning()
    {
        skeleton = std::make_unique<Skeleton>();
        skeleton->loadSkeletonFromBytes(threeBones(), "three.skel");
        for (int id = 0; id < 3; ++id) {
            // With both matrices at the identity, a bone that a test leaves alone returns the rest
            // data as it is, and the poses read from the file play no part in the expected
            // numbers.
            skeleton->getBone(id)->setBoneMatrix(Matrix4());
            skeleton->getBone(id)->setRestMatrix(Matrix4());
        }
    }

    // A point mesh of one polygon holding the vertices, drawn by a scene mesh with the skeleton.
    std::unique_ptr<SceneMesh> skinnedMesh(const std::vector<VertexSpec>& vertices)
    {
        auto* polygon = new Polygon();
        for (const VertexSpec& spec : vertices) {
            // (9, 9, 9) is no vertex's rest position, so a vertex that skinning did not touch can
            // be told from one put back at its rest.
            Vertex* vertex = polygon->addVertex(9, 9, 9);
            vertex->restPosition = spec.restPosition;
            vertex->restNormal = spec.restNormal;
            for (const Assignment& assignment : spec.assignments)
                vertex->addBoneAssignment(assignment.bone, assignment.weight);
        }
        auto* mesh = new Mesh(MESH_POINTS);
        mesh->addPolygon(polygon);
        auto sceneMesh = std::make_unique<SceneMesh>(mesh);
        // Comes after the assignments because it turns their bone indices into Bone pointers. The
        // fixture keeps the skeleton; the scene mesh borrows it and leaves ownsSkeleton false.
        sceneMesh->setSkeleton(skeleton.get());
        return sceneMesh;
    }

    static Vertex* vertexOf(SceneMesh& sceneMesh, unsigned int index)
    {
        return sceneMesh.getMesh()->getPolygon(0)->getVertex(index);
    }

    Bone* bone(int id) const { return skeleton->getBone(id); }

    // Fixture members outlive the test body, so this skeleton is still there when the scene meshes
    // that borrow it are destroyed.
    std::unique_ptr<Skeleton> skeleton;
};

TEST_F(Skinning, VerticesFollowRestThenFinalMatricesByTheirStoredWeights)
{
    // A shift and a turn do not commute, so the result shows their order: rest first gives (0, 2,
    // 0), while the turn first would give (1, 1, 0).
    bone(0)->setRestMatrix(translation(1, 0, 0));
    bone(0)->setBoneMatrix(quarterTurnAboutZ());
    bone(1)->setBoneMatrix(translation(0, 0, 3));
    // The first vertex has a total weight of 0.5 on purpose: its sum is used as it stands, not
    // divided by the weight. The second splits its weight between a bone and that bone's parent.
    auto sceneMesh = skinnedMesh({
        {Vector3(1, 0, 0), Vector3(1, 0, 0), {{0, 0.5}}},
        {Vector3(1, 0, 0), Vector3(1, 0, 0), {{0, 0.5}, {1, 0.5}}},
        {Vector3(3, 4, 5), Vector3(0, 0, 2), {{2, 1.0}}},
    });
    EXPECT_FALSE(sceneMesh->ownsSkeleton);
    EXPECT_EQ(vertexOf(*sceneMesh, 1)->getBoneAssignment(1)->bone, bone(1));
    sceneMesh->renderMeshLocally();

    // Rest moves (1, 0, 0) to (2, 0, 0), the turn to (0, 2, 0); half the weight halves it.
    EXPECT_TRUE(vectorNear(*vertexOf(*sceneMesh, 0), Vector3(0, 1, 0), 1e-12));
    EXPECT_TRUE(vectorNear(vertexOf(*sceneMesh, 0)->normal, Vector3(0, 1, 0), 1e-12)) << "normals are normalised";
    // The child's final matrix is its own translation, then the root's turn: (1, 0, 3) -> (0, 1, 3).
    EXPECT_TRUE(vectorNear(*vertexOf(*sceneMesh, 1), Vector3(0, 1.5, 1.5), 1e-12));
    EXPECT_TRUE(vectorNear(*vertexOf(*sceneMesh, 2), Vector3(3, 4, 5), 1e-12)) << "identity bones keep the rest";
    EXPECT_TRUE(vectorNear(vertexOf(*sceneMesh, 2)->normal, Vector3(0, 0, 1), 1e-12));
}

TEST_F(Skinning, VerticesWithoutAUsableBoneGoToTheOrigin)
{
    // One vertex has no assignment and the other names a bone the skeleton lacks. Both add nothing
    // to a sum that starts at zero, so they do not fall back to their rest position.
    auto sceneMesh = skinnedMesh({
        {Vector3(1, 2, 3), Vector3(0, 1, 0), {}},
        {Vector3(1, 2, 3), Vector3(0, 1, 0), {{7, 1.0}}},
    });
    EXPECT_EQ(vertexOf(*sceneMesh, 1)->getBoneAssignment(0)->bone, nullptr) << "no bone 7 in the skeleton";
    sceneMesh->renderMeshLocally();
    for (unsigned int v = 0; v < 2; ++v) {
        EXPECT_TRUE(vectorNear(*vertexOf(*sceneMesh, v), Vector3(0, 0, 0), 0));
        // The zero normal has to stay zero: dividing it by its length would give values that are
        // not numbers and fail the comparison.
        EXPECT_TRUE(vectorNear(vertexOf(*sceneMesh, v)->normal, Vector3(0, 0, 0), 0));
    }
}

TEST_F(Skinning, SkinningStartsFromTheRestDataEveryDraw)
{
    bone(0)->setBoneMatrix(translation(0, 1, 0));
    auto sceneMesh = skinnedMesh({{Vector3(1, 0, 0), Vector3(1, 0, 0), {{0, 1.0}}}});
    sceneMesh->renderMeshLocally();
    // The second draw is the point: starting from the vertex as moved by the first, it would reach
    // (1, 2, 0).
    sceneMesh->renderMeshLocally();
    EXPECT_TRUE(vectorNear(*vertexOf(*sceneMesh, 0), Vector3(1, 1, 0), 1e-12)) << "the same bones, the same place";

    // The positions handed to the renderer are rebuilt from the moved vertices.
    bone(0)->setBoneMatrix(translation(0, 0, -2));
    // Drops the arrays of the two earlier draws, so the search below can find just those pushed by
    // the next one.
    renderer.pushedArrays.clear();
    sceneMesh->renderMeshLocally();
    RenderDataArray* positions = nullptr;
    for (RenderDataArray* array : renderer.pushedArrays)
        if (array->arrayType == RENDER_ARRAY_POSITIONS)
            positions = array;
    ASSERT_NE(positions, nullptr);
    // The new pose takes (1, 0, 0) to (1, 0, -2); positions kept from the earlier draws would read
    // (1, 1, 0).
    EXPECT_FLOAT_EQ(positions->arrayData[0], 1);
    EXPECT_FLOAT_EQ(positions->arrayData[1], 0);
    EXPECT_FLOAT_EQ(positions->arrayData[2], -2);
}

// Generated meshes start skinning from where they were built, not from the origin; skinning
// hands back unit normals.
TEST_F(Skinning, GeneratedPrimitivesSkinFromTheirBuiltPositionsAndNormals)
{
    const std::vector<std::function<void(Mesh&)>> builders = {
        [](Mesh& m) { m.createBox(2, 4, 6); },
        [](Mesh& m) { m.createPlane(3, 5); },
        [](Mesh& m) { m.createSphere(1.5, 4, 6); },
        [](Mesh& m) { m.createCylinder(2, 1, 5, true); },
    };
    // The turn acts first, then the lift by 3 along z. The lift must show in the positions and not
    // in the normals.
    bone(0)->setBoneMatrix(quarterTurnAboutZ() * translation(0, 0, 3));
    for (std::size_t b = 0; b < builders.size(); ++b) {
        auto* mesh = new Mesh(MESH_TRIANGLES);
        builders[b](*mesh);
        // Copies are needed because skinning overwrites the vertices' positions and normals in
        // place.
        std::vector<Vector3> built, builtNormals;
        for (unsigned int p = 0; p < mesh->getPolygonCount(); ++p) {
            for (unsigned int v = 0; v < mesh->getPolygon(p)->getVertexCount(); ++v) {
                Vertex* vertex = mesh->getPolygon(p)->getVertex(v);
                built.push_back(*vertex);
                Vector3 normal = vertex->normal;
                // Skinned normals come back with unit length, so the built ones are brought to
                // unit length before they are compared.
                normal.Normalize();
                builtNormals.push_back(normal);
                vertex->addBoneAssignment(0, 1.0);
            }
        }
        SceneMesh sceneMesh(mesh);
        sceneMesh.setSkeleton(skeleton.get());
        sceneMesh.renderMeshLocally();

        // Runs on across polygons in the order of the recording loops, so the i-th copy belongs to
        // the vertex at hand.
        std::size_t i = 0;
        for (unsigned int p = 0; p < mesh->getPolygonCount(); ++p) {
            for (unsigned int v = 0; v < mesh->getPolygon(p)->getVertexCount(); ++v, ++i) {
                const Vertex& vertex = *mesh->getPolygon(p)->getVertex(v);
                // For example, a vertex built at (1, 2, 3) has to end at (-2, 1, 6).
                const Vector3 turned(-built[i].y, built[i].x, built[i].z + 3);
                const Vector3 turnedNormal(-builtNormals[i].y, builtNormals[i].x, builtNormals[i].z);
                ASSERT_TRUE(vectorNear(vertex, turned, 1e-9)) << "builder " << b << ", vertex " << i;
                ASSERT_TRUE(vectorNear(vertex.normal, turnedNormal, 1e-9)) << "builder " << b << ", vertex " << i;
            }
        }
    }
}

TEST_F(Skinning, MeshWithoutSkeletonIsDrawnAsItIs)
{
    auto sceneMesh = skinnedMesh({{Vector3(1, 0, 0), Vector3(1, 0, 0), {{0, 1.0}}}});
    // Taking the skeleton away also clears the bone pointers. With no skeleton the skinning step
    // is skipped, so the vertex stays at (9, 9, 9), unlike a vertex whose bone is missing from a
    // skeleton, which goes to the origin.
    sceneMesh->setSkeleton(nullptr);
    EXPECT_EQ(vertexOf(*sceneMesh, 0)->getBoneAssignment(0)->bone, nullptr);
    sceneMesh->renderMeshLocally();
    EXPECT_TRUE(vectorNear(*vertexOf(*sceneMesh, 0), Vector3(9, 9, 9), 0));
}

TEST_F(Skinning, LoadedSkeletonIsAnOwnedChildDeletedOnce)
{
    KorvTest::TempDir folder;
    folder.write("three.skel", threeBones());
    auto* mesh = new Mesh(MESH_POINTS);
    auto* polygon = new Polygon();
    // The assignment is made before any skeleton is there; loading one later has to link it to the
    // bone.
    polygon->addVertex(1, 0, 0)->addBoneAssignment(2, 1.0);
    mesh->addPolygon(polygon);
    auto* sceneMesh = new SceneMesh(mesh);
    // The skeleton can now be reached for deletion twice, as an owned child and as the owned
    // skeleton, and must be deleted through one of the two.
    sceneMesh->ownsChildren = true;
    sceneMesh->loadSkeleton(folder.file("three.skel"));
    Skeleton* loaded = sceneMesh->getSkeleton();
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(sceneMesh->ownsSkeleton);
    EXPECT_EQ(loaded->getParentEntity(), sceneMesh);
    // Compared with the loaded skeleton's bone, as the fixture's own skeleton also has a bone 2.
    EXPECT_EQ(polygon->getVertex(0)->getBoneAssignment(0)->bone, loaded->getBone(2));
    delete sceneMesh; // the sanitizer reports a skeleton deleted twice or not at all
}

} // namespace
