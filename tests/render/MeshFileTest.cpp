/*
 * Saves meshes to disk, reads them back and compares the vertices, then feeds the reader handmade,
 * embedded, archived and damaged files. The layout shown by the byte builders is a type and a
 * polygon count, then one record per vertex with twelve floats, a bone count and the bone pairs,
 * in little-endian order. Round trips are compared as flat vertex lists, because some mesh types
 * come back split into other polygons than were saved. Failed loads are expected to leave the mesh
 * untouched.
 */
#include "KorvMesh.h"
#include "KorvTestArchive.h"
#include "KorvTestSupport.h"
#include "OSBasics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using namespace Korvid;

namespace {

void appendF32(KorvTest::Bytes& bytes, float value)
{
    uint32_t bits;
    // Copies the bit pattern; a cast to an integer would convert the value, and reading through
    // another pointer type is undefined.
    std::memcpy(&bits, &value, sizeof bits);
    bytes += KorvTest::littleEndian(bits, 4);
}

// One vertex record: position (x, 0, 0), normal (0, 0, 1), colour, uv, and the bone pairs.
void appendRecord(KorvTest::Bytes& bytes, float x, std::vector<std::pair<uint32_t, float>> bones = {})
{
    // x is used for both the position and the first texture coordinate. The twelve floats take 48
    // bytes and the bone count 4, so a record with two bones is 48 + 4 + 2 * 8 = 68 bytes long.
    for (float value : {x, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0.25f, 1.0f, 1.0f, x, 1.0f})
        appendF32(bytes, value);
    // Written even when there are no bones, since the reader needs the count to find the next
    // record.
    bytes += KorvTest::littleEndian(static_cast<uint32_t>(bones.size()), 4);
    for (const auto& bone : bones) {
        bytes += KorvTest::littleEndian(bone.first, 4);
        appendF32(bytes, bone.second);
    }
}

// A mesh of the given type whose polygons hold `perPolygon` vertices with every attribute set.
void fillMesh(Mesh& mesh, unsigned int polygonCount, unsigned int perPolygon)
{
    // Runs on across polygons (0.5, 1.75, 3.0 and so on), so a swapped or dropped vertex shows up.
    // The steps are exact in a float, so positions and texture coordinates lose nothing in the
    // file.
    float value = 0.5f;
    for (unsigned int p = 0; p < polygonCount; ++p) {
        Polygon* polygon = new Polygon();
        for (unsigned int v = 0; v < perPolygon; ++v, value += 1.25f) {
            Vertex* vertex = polygon->addVertex(value, -value, value * 2, value / 8, 1 - value / 8);
            vertex->setNormal(0, value, 1);
            vertex->vertexColor = Color(0.5, 0.25, 0.125, 0.75);
            // Odd vertices stay without bones, so records with and without pairs alternate in one
            // file. The weights add up to 1, so normalising them on load changes nothing.
            if (v % 2 == 0) {
                vertex->addBoneAssignment(p, 0.25);
                vertex->addBoneAssignment(p + 1, 0.75);
            }
        }
        mesh.addPolygon(polygon);
    }
}

// Position, normal, colour and texture coordinate as floats, the precision the file keeps;
// comparing the mesh's own values could fail on rounding alone.
struct VertexSnapshot {
    float values[12];
    std::vector<std::pair<uint32_t, double>> bones;
};

// Flattens the mesh in polygon order and drops the polygon borders, so that a fan saved as one
// polygon and read as seven still compares equal.
std::vector<VertexSnapshot> snapshot(const Mesh& mesh)
{
    std::vector<VertexSnapshot> vertices;
    for (unsigned int p = 0; p < mesh.getPolygonCount(); ++p) {
        for (unsigned int v = 0; v < mesh.getPolygon(p)->getVertexCount(); ++v) {
            const Vertex& vertex = *mesh.getPolygon(p)->getVertex(v);
            VertexSnapshot shot{{static_cast<float>(vertex.x), static_cast<float>(vertex.y),
                                    static_cast<float>(vertex.z), static_cast<float>(vertex.normal.x),
                                    static_cast<float>(vertex.normal.y), static_cast<float>(vertex.normal.z),
                                    static_cast<float>(vertex.vertexColor.r), static_cast<float>(vertex.vertexColor.g),
                                    static_cast<float>(vertex.vertexColor.b), static_cast<float>(vertex.vertexColor.a),
                                    static_cast<float>(vertex.texCoord.x), static_cast<float>(vertex.texCoord.y)},
                {}};
            for (int b = 0; b < vertex.getNumBoneAssignments(); ++b)
                shot.bones.emplace_back(vertex.getBoneAssignment(b)->boneID, vertex.getBoneAssignment(b)->weight);
            vertices.push_back(shot);
        }
    }
    return vertices;
}

void expectSameVertices(const Mesh& actual, const Mesh& expected)
{
    std::vector<VertexSnapshot> got = snapshot(actual), want = snapshot(expected);
    // Stops here on a mismatch, since the loop below indexes both lists by the length of the
    // first.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ(got[i].values[k], want[i].values[k]) << "vertex " << i << " value " << k;
        ASSERT_EQ(got[i].bones.size(), want[i].bones.size());
        for (size_t b = 0; b < got[i].bones.size(); ++b) {
            EXPECT_EQ(got[i].bones[b].first, want[i].bones[b].first);
            // Weights pass through a float and are normalised again on load, so they get a
            // tolerance where the other values must match exactly.
            EXPECT_NEAR(got[i].bones[b].second, want[i].bones[b].second, 1e-7);
        }
    }
}

class MeshFile : public testing::Test {
protected:
    std::string path(const std::string& name) const { return dir.file(name); }
    KorvTest::TempDir dir;
};

} // namespace

TEST_F(MeshFile, EveryMeshTypeReadsBackItsVertices)
{
    // polygonsRead is the count after loading, which differs from the count saved for types
    // without a fixed face size on reading.
    struct Case {
        int type;
        unsigned int polygons;
        unsigned int perPolygon;
        unsigned int polygonsRead;
    };
    // Quads and triangles are regrouped in fours and threes. The other types give one polygon per
    // vertex: 3 lines of 2 vertices read back as 6. The unlisted type 42 is kept as it is and
    // treated the same way.
    const Case cases[] = {
        {MESH_QUADS, 3, 4, 3},
        {MESH_TRIANGLES, 2, 3, 2},
        {MESH_TRIANGLE_FAN, 1, 7, 7},
        {MESH_TRIANGLE_LIST, 2, 3, 6},
        {MESH_LINES, 3, 2, 6},
        {MESH_POINTS, 4, 1, 4},
        {MESH_LINE_STRIP, 1, 5, 5},
        {MESH_LINE_LOOP, 2, 3, 6},
        {42, 1, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Mesh original(c.type);
        fillMesh(original, c.polygons, c.perPolygon);
        ASSERT_TRUE(original.saveToFile(path("mesh.bin")));

        Mesh loaded(String(path("mesh.bin")));
        EXPECT_EQ(loaded.getMeshType(), c.type);
        EXPECT_EQ(loaded.getPolygonCount(), c.polygonsRead);
        expectSameVertices(loaded, original);
    }
}

TEST_F(MeshFile, ReaderKeepsStoredNormalsAndNormalisesWeights)
{
    KorvTest::Bytes bytes;
    bytes += KorvTest::littleEndian(MESH_TRIANGLES, 4);
    // Counts polygons, not vertices: 2 triangles, hence the six records that follow.
    bytes += KorvTest::littleEndian(2, 4);
    // The weights add up to 2, but the second lies above 1, which matters for the result checked
    // below.
    appendRecord(bytes, 0, {{1, 0.5f}, {2, 1.5f}});
    appendRecord(bytes, 1, {{3, 0.0f}, {4, 0.0f}});
    for (float x : {2.0f, 3.0f, 4.0f, 5.0f})
        appendRecord(bytes, x);
    dir.write("two.mesh", bytes);

    Mesh mesh(MESH_QUADS);
    ASSERT_TRUE(mesh.loadMesh(path("two.mesh")));
    EXPECT_EQ(mesh.getMeshType(), MESH_TRIANGLES);
    ASSERT_EQ(mesh.getPolygonCount(), 2u);
    const Polygon& first = *mesh.getPolygon(0);
    ASSERT_EQ(first.getVertexCount(), 3u);
    // Loading leaves the face normal at zero; only the vertex normals are taken from the file.
    EXPECT_EQ(first.getFaceNormal().length(), 0);
    for (unsigned int v = 0; v < 3; ++v) {
        const Vertex& vertex = *first.getVertex(v);
        EXPECT_EQ(vertex.restNormal.z, 1);
        // The three points lie on one line, so no normal could be worked out from them; the 1 has
        // to come from the file.
        EXPECT_EQ(vertex.normal.z, 1);
        EXPECT_EQ(vertex.restPosition.x, vertex.x);
    }
    const Vertex& skinned = *first.getVertex(0);
    ASSERT_EQ(skinned.getNumBoneAssignments(), 2);
    // Thirds result when a weight above 1 counts as 1: 0.5 / 1.5 and 1 / 1.5. Dividing the raw 0.5
    // and 1.5 by their sum would give 0.25 and 0.75.
    EXPECT_NEAR(skinned.getBoneAssignment(0)->weight, 1.0 / 3, 1e-12);
    EXPECT_NEAR(skinned.getBoneAssignment(1)->weight, 2.0 / 3, 1e-12);
    EXPECT_EQ(first.getVertex(1)->getBoneAssignment(0)->weight, 0); // weights summing to 0 stay 0
    EXPECT_EQ(skinned.vertexColor.g, 0.25);
    // Reading colours does not switch on their use; that stays with the caller.
    EXPECT_FALSE(mesh.useVertexColors);
    // Slots 0 to 4 must be marked dirty after a load, or arrays built from the earlier vertices
    // could be taken as current.
    for (int slot = 0; slot <= 4; ++slot)
        EXPECT_TRUE(mesh.renderArrayDirty[slot]);
}

TEST_F(MeshFile, LoadingAppendsAndRecomputesEveryTangent)
{
    Mesh stored(MESH_TRIANGLES);
    fillMesh(stored, 1, 3);
    ASSERT_TRUE(stored.saveToFile(path("one.mesh")));

    Mesh mesh(MESH_TRIANGLES);
    Polygon* existing = new Polygon();
    existing->addVertex(0, 0, 0, 0, 0);
    // From the first corner to this one u grows by 1 while only y changes, so the tangent is (0,
    // 1, 0).
    existing->addVertex(0, 1, 0, 1, 0);
    existing->addVertex(1, 1, 0, 1, 1);
    mesh.addPolygon(existing);
    ASSERT_TRUE(mesh.loadMesh(path("one.mesh")));
    ASSERT_EQ(mesh.getPolygonCount(), 2u);
    EXPECT_EQ(mesh.getPolygon(0), existing);
    // Asked of the polygon that was there before the load, which shows that tangents are not
    // computed for the new polygons alone.
    EXPECT_NEAR(existing->getFaceTangent().y, 1, 1e-6);
}

TEST_F(MeshFile, MissingFileLeavesTheMeshAsItWas)
{
    testing::internal::CaptureStderr();
    // The constructor cannot return a failure; it logs and leaves an empty mesh of triangle type.
    Mesh fresh(String(path("absent.mesh")));
    Mesh kept(MESH_QUADS);
    fillMesh(kept, 1, 4);
    EXPECT_FALSE(kept.loadMesh(path("absent.mesh")));
    std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(fresh.getPolygonCount(), 0u);
    EXPECT_EQ(fresh.getMeshType(), MESH_TRIANGLES);
    EXPECT_EQ(kept.getPolygonCount(), 1u);
    EXPECT_EQ(kept.getMeshType(), MESH_QUADS);
    EXPECT_NE(log.find("Error opening mesh file " + path("absent.mesh")), std::string::npos);
}

TEST_F(MeshFile, FacesThatTheTypeCannotStoreAreRefused)
{
    Mesh mesh(MESH_QUADS);
    fillMesh(mesh, 1, 4);
    // Adds a three-cornered face to a quad mesh. The file has no per-face vertex count, so a
    // reader taking four records a face would lose its place.
    fillMesh(mesh, 1, 3);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(mesh.saveToFile(path("refused.mesh")));
    EXPECT_FALSE(mesh.saveToFile(path("no-folder/x/refused.mesh")));
    std::string log = testing::internal::GetCapturedStderr();
    // A refused save must not leave a file behind.
    EXPECT_FALSE(std::ifstream(path("refused.mesh")).good());
    EXPECT_NE(log.find("Cannot save a mesh of type 0 with a face of 3 vertices"), std::string::npos);

    // With no polygons there is no face to refuse, so the missing folder is what makes this save
    // fail.
    Mesh unsaved(MESH_TRIANGLES);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(unsaved.saveToFile(path("no-folder/x/refused.mesh")));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error opening mesh file for saving: "), std::string::npos);
}

TEST_F(MeshFile, MeshesEmbedOneAfterAnother)
{
    Mesh quads(MESH_QUADS), lines(MESH_LINES);
    fillMesh(quads, 2, 4);
    fillMesh(lines, 2, 2);
    OSFILE* out = OSBasics::open(path("scene.bin"), "wb");
    ASSERT_NE(out, nullptr);
    // The overload for an open file writes at the current position and leaves the file open, so
    // meshes can follow one another.
    ASSERT_TRUE(quads.saveToFile(out));
    ASSERT_TRUE(lines.saveToFile(out));
    const char trailer[] = "END";
    OSBasics::write(trailer, 1, 3, out);
    OSBasics::close(out);

    OSFILE* in = OSBasics::open(path("scene.bin"), "rb");
    ASSERT_NE(in, nullptr);
    // Both start as triangles, so the right types can only come from each mesh's own header.
    Mesh first(MESH_TRIANGLES), second(MESH_TRIANGLES);
    EXPECT_TRUE(first.loadFromFile(in));
    EXPECT_TRUE(second.loadFromFile(in));
    char rest[4] = {};
    // Getting exactly the trailer shows that each load stopped at the end of its own mesh and did
    // not read ahead.
    EXPECT_EQ(OSBasics::read(rest, 1, 3, in), 3u);
    OSBasics::close(in);
    EXPECT_STREQ(rest, "END");
    expectSameVertices(first, quads);
    expectSameVertices(second, lines);
}

TEST_F(MeshFile, ReadsFromTheArchiveSearchPath)
{
    Mesh original(MESH_TRIANGLES);
    fillMesh(original, 3, 3);
    ASSERT_TRUE(original.saveToFile(path("source.mesh")));
    KorvTest::writeStoredZip(path("content.zip"), {{"models/shape.mesh", KorvTest::readFile(path("source.mesh"))}});

    KorvTest::ArchiveSearchPath searchPath;
    ASSERT_TRUE(searchPath.mount(path("content.zip")));
    // The name is the entry inside the mounted archive, not a path in the temporary folder.
    Mesh loaded(String("models/shape.mesh"));
    expectSameVertices(loaded, original);
}

TEST_F(MeshFile, TruncatedOrCorruptFilesFailCleanly)
{
    Mesh original(MESH_TRIANGLES);
    fillMesh(original, 2, 3);
    ASSERT_TRUE(original.saveToFile(path("valid.mesh")));
    const KorvTest::Bytes valid = KorvTest::readFile(path("valid.mesh"));

    int loadedWhole = 0, refused = 0;
    testing::internal::CaptureStderr();
    KorvTest::forEachCorruption(valid, 400, [&](const KorvTest::Bytes& bytes) {
        dir.write("damaged.mesh", bytes);
        // Starts with another type and an empty polygon, so a load that fails halfway after
        // changing either one is caught.
        Mesh mesh(MESH_QUADS);
        Polygon* kept = new Polygon();
        mesh.addPolygon(kept);
        if (mesh.loadMesh(path("damaged.mesh"))) {
            loadedWhole++;
            return;
        }
        refused++;
        // Inside the lambda ASSERT leaves only this call; the remaining damaged versions are still
        // tried.
        ASSERT_EQ(mesh.getPolygonCount(), 1u);
        EXPECT_EQ(mesh.getPolygon(0), kept);
        EXPECT_EQ(mesh.getMeshType(), MESH_QUADS);
    });
    testing::internal::GetCapturedStderr();
    // The file has 8 header bytes, 6 records of 52 and 8 bone pairs of 8, 384 in all, so at least
    // 384 refusals are expected.
    EXPECT_GE(refused, static_cast<int>(valid.size())); // every truncation
    EXPECT_GT(loadedWhole, 0); // mutated floats still make a mesh

    // Counts far beyond what the file holds are refused before anything is allocated.
    KorvTest::Bytes huge;
    huge += KorvTest::littleEndian(MESH_QUADS, 4);
    // Claims about four billion quads with only one record behind the header.
    huge += KorvTest::littleEndian(0xFFFFFFFFu, 4);
    appendRecord(huge, 0);
    KorvTest::Bytes manyBones;
    manyBones += KorvTest::littleEndian(MESH_POINTS, 4);
    manyBones += KorvTest::littleEndian(1, 4);
    for (float value : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f})
        appendF32(manyBones, value);
    // The record is whole up to here, but the count asks for 2^30 pairs of 8 bytes. That is 2^33
    // bytes, which wraps to 0 in 32 bits, so a size check in that width would let it through.
    manyBones += KorvTest::littleEndian(0x40000000u, 4);
    for (const KorvTest::Bytes& bytes : {huge, manyBones}) {
        dir.write("counts.mesh", bytes);
        Mesh mesh(MESH_TRIANGLES);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(mesh.loadMesh(path("counts.mesh")));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("truncated or corrupt"), std::string::npos);
        // Nothing read before the bad count may stay in the mesh.
        EXPECT_EQ(mesh.getPolygonCount(), 0u);
    }
}
