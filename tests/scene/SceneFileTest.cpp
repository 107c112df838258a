/*
 * Checks the binary scene file from both sides: scenes are saved and loaded back, and files built
 * byte by byte are loaded to pin the layout. SceneBytes writes the fields, the fixture's meshBody
 * adds a mesh record made by the engine's own writer, and write puts the result into a temporary
 * folder for loadScene. A file is a header followed by records, and a record is a placement, a
 * kind and a body that depends on the kind. Damaged files must leave the scene as it was, which is
 * why those tests compare it with a fresh one.
 */
#include "KorvCamera.h"
#include "KorvCoreServices.h"
#include "KorvFileScene.h"
#include "KorvGeometryAsserts.h"
#include "KorvMaterial.h"
#include "KorvMesh.h"
#include "KorvPolygon.h"
#include "KorvResourceManager.h"
#include "KorvScene.h"
#include "KorvSceneLight.h"
#include "KorvSceneMesh.h"
#include "KorvTestShaders.h"
#include "KorvTestSupport.h"
#include "KorvTextureRenderer.h"
#include "KorvVertex.h"
#include "OSBasics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace Korvid;
using KorvTest::Bytes;
using KorvTest::quaternionNear;
using KorvTest::vectorNear;

namespace {

using Properties = std::vector<std::pair<std::string, std::string>>;

// Copies the properties into standard strings in their stored order, duplicates included, so that
// whole lists can be compared in one check.
Properties propertiesOf(const Entity* entity)
{
    Properties properties;
    for (const EntityProp& property : entity->getEntityProps())
        properties.emplace_back(property.propName.c_str(), property.propValue.c_str());
    return properties;
}

// A file scene that records the collision hook's calls with the entity's position at the time.
class FileScene : public KorvTest::FileScene {
public:
    // The position is copied at the moment of the call, because the loader moves the entity
    // afterwards.
    void loadCollisionChild(SceneEntity* entity, bool autoCollide, int type) override
    {
        hookCalls.push_back({entity, autoCollide, type, entity->getPosition()});
    }

    struct HookCall {
        SceneEntity* entity;
        bool autoCollide;
        int type;
        Vector3 position;
    };
    std::vector<HookCall> hookCalls;
};

// The bytes of a scene file, written field by field.
class SceneBytes {
public:
    // Copies the eight bytes in the machine's own order, whereas u32 always writes the low byte
    // first.
    SceneBytes& f64(double value)
    {
        char raw[8];
        std::memcpy(raw, &value, sizeof raw);
        bytes.append(raw, sizeof raw);
        return *this;
    }
    SceneBytes& u8(uint8_t value) { return bytes.push_back(static_cast<char>(value)), *this; }
    SceneBytes& u32(uint32_t value) { return bytes += KorvTest::littleEndian(value, 4), *this; }
    // The length comes first and no zero byte ends the text. No limit is applied, so tests can
    // write strings that the loader has to refuse.
    SceneBytes& text(const std::string& value) { return u32(static_cast<uint32_t>(value.size())), raw(value); }
    SceneBytes& raw(const std::string& value) { return bytes += value, *this; }
    // The first three numbers are the clear colour and the next three the ambient colour, without
    // alpha. With the flag byte and the record count a header takes 6 * 8 + 1 + 4 = 53 bytes.
    SceneBytes& header(uint8_t lightmapFlag, uint32_t records)
    {
        for (double component : {0.1, 0.2, 0.3, 0.4, 0.5, 0.6})
            f64(component);
        return u8(lightmapFlag).u32(records);
    }
    // Placement at (x, 0, 0) without rotation, then the kind.
    SceneBytes& record(double x, uint32_t kind)
    {
        // Three doubles of position, then four of rotation with the real part first, then the
        // kind: 7 * 8 + 4 = 60 bytes. Kind 0 is a mesh, 2 the camera and 3 a custom entity, each
        // with a body to follow.
        f64(x).f64(0).f64(0);
        for (double component : {1.0, 0.0, 0.0, 0.0})
            f64(component);
        return u32(kind);
    }
    SceneBytes& properties(const Properties& pairs)
    {
        u32(static_cast<uint32_t>(pairs.size()));
        for (const auto& [name, value] : pairs)
            text(name).text(value);
        return *this;
    }

    Bytes bytes;
};

// Scene files in a folder, over a recording renderer, with the material "stone" registered.
class SceneFiles : public ::testing::Test {
protected:
    SceneFiles()
        : stone("stone")
    {
        CoreServices::getInstance()->setRenderer(&renderer);
        stone.addShader(&shader, shader.createBinding());
        stone.setResourceName("stone");
        CoreServices::getInstance()->getResourceManager()->addResource(&stone);
        Mesh quad(MESH_QUADS);
        quad.createPlane(2, 2);
        // Saving a plane and reading the file back yields a valid mesh record, so these tests need
        // not know the mesh format themselves.
        quad.saveToFile(folder.file("quad.mesh"));
        meshRecord = KorvTest::readFile(folder.file("quad.mesh"));
    }
    ~SceneFiles() override
    {
        // The stone is a member and ends after this body, so it is taken out of the manager while
        // both still exist. Deleting the services keeps anything registered here from reaching the
        // next test.
        CoreServices::getInstance()->getResourceManager()->removeResource(&stone);
        delete CoreServices::getInstance();
    }

    // A second call with the same name replaces the file, which the loops below rely on.
    std::string write(const SceneBytes& file, const std::string& name = "scene.bin")
    {
        folder.write(name, file.bytes);
        return folder.file(name);
    }

    // A mesh record body: material, colour, the plane's mesh record and the properties.
    SceneBytes& meshBody(SceneBytes& file, const std::string& material, const Properties& properties)
    {
        // With header flag 1 a lightmap index stands between the kind and this body, and the
        // caller writes it. The same object is returned, so the next record can be chained on.
        file.text(material);
        for (double component : {0.25, 0.5, 0.75, 1.0})
            file.f64(component);
        return file.raw(meshRecord).properties(properties);
    }

    KorvTest::TempDir folder;
    KorvTest::TextureRenderer renderer;
    KorvTest::RecordingShader shader;
    Material stone;
    Bytes meshRecord;
};

TEST_F(SceneFiles, SavedSceneLoadsBackWithMeshesAndCustomEntitiesButNoLightsOrCamera)
{
    FileScene source;
    source.clearColor = Color(0.1, 0.2, 0.3, 0.4);
    source.ambientColor = Color(0.5, 0.6, 0.7, 0.8);
    source.hasLightmaps = true;
    auto* rock = new SceneMesh(MESH_QUADS);
    rock->getMesh()->createBox(1, 2, 3);
    rock->setMaterial(&stone);
    rock->setColor(0.2, 0.4, 0.6, 0.8);
    rock->lightmapIndex = 7;
    rock->setPosition(1, 2, 3);
    rock->setYaw(30);
    // Brings the quaternion up to date with the yaw, since the quaternion is what gets saved and
    // compared below.
    rock->rebuildRotation();
    rock->addEntityProp("kind", "rock");
    // The same name twice: both entries must survive the file, in this order.
    rock->addEntityProp("kind", "again");
    source.addStatic(rock);
    auto* plain = new SceneMesh(MESH_QUADS);
    plain->getMesh()->createPlane(1, 1);
    source.addStatic(plain);
    auto* spawn = new SceneEntity();
    spawn->custEntityType = "spawn";
    spawn->setPosition(4, 5, 6);
    spawn->addEntityProp("team", "red");
    source.addCustom(spawn);
    SceneLight light(0, &source, 1);
    source.addLight(&light);
    source.getDefaultCamera()->setPosition(9, 9, 9);
    source.saveScene(folder.file("saved.scene"));
    // The light is a local that the scene also points to, so it is taken out of both lists before
    // it ends.
    source.removeLight(&light);
    source.removeEntity(&light);

    FileScene target;
    target.loadScene(folder.file("saved.scene"));
    EXPECT_EQ(target.clearColor.b, 0.3);
    // The source had alpha 0.4, but the file holds no alpha, so a loaded colour comes back opaque.
    EXPECT_EQ(target.clearColor.a, 1);
    EXPECT_EQ(target.ambientColor.r, 0.5);
    EXPECT_EQ(target.ambientColor.a, 1);
    EXPECT_TRUE(target.hasLightmaps);
    EXPECT_EQ(target.getNumLights(), 0u);
    // The source camera stood at (9, 9, 9); saving writes no camera record, so the target's camera
    // has not moved.
    EXPECT_TRUE(vectorNear(target.getDefaultCamera()->getPosition(), Vector3(0, 0, 0), 0));
    ASSERT_EQ(target.getNumStaticGeometry(), 2u);
    // These are the two meshes, listed both as static geometry and as entities. The custom entity
    // is held apart and does not count here.
    ASSERT_EQ(target.getNumEntities(), 2u);
    SceneMesh* loaded = target.getStaticGeometry(0);
    EXPECT_EQ(target.getEntity(0), loaded);
    EXPECT_TRUE(vectorNear(loaded->getPosition(), Vector3(1, 2, 3), 0));
    EXPECT_TRUE(quaternionNear(loaded->getRotationQuat(), rock->getRotationQuat(), 0));
    EXPECT_EQ(loaded->lightmapIndex, 7);
    EXPECT_EQ(loaded->getMaterial(), &stone);
    EXPECT_EQ(loaded->color.a, 0.8);
    EXPECT_EQ(loaded->getMesh()->getPolygonCount(), rock->getMesh()->getPolygonCount());
    // Vertices are compared with a small tolerance, while the position and rotation above must
    // match exactly.
    EXPECT_TRUE(vectorNear(
        *loaded->getMesh()->getPolygon(2)->getVertex(1), *rock->getMesh()->getPolygon(2)->getVertex(1), 1e-6));
    EXPECT_EQ(propertiesOf(loaded), (Properties{{"kind", "rock"}, {"kind", "again"}}));
    EXPECT_EQ(target.getStaticGeometry(1)->getMaterial(), nullptr);
    ASSERT_EQ(target.customs().size(), 1u);
    SceneEntity* custom = target.getCustomEntityByType("spawn");
    ASSERT_NE(custom, nullptr);
    EXPECT_TRUE(vectorNear(custom->getPosition(), Vector3(4, 5, 6), 0));
    EXPECT_EQ(propertiesOf(custom), (Properties{{"team", "red"}}));

    // A second load into the same scene doubles the counts: 2 + 2 meshes and 1 + 1 custom
    // entities.
    target.loadScene(folder.file("saved.scene"));
    EXPECT_EQ(target.getNumStaticGeometry(), 4u) << "loading adds to the scene";
    EXPECT_EQ(target.customs().size(), 2u);
}

TEST_F(SceneFiles, HeaderWithoutRecordsSetsTheColoursAndOnlyFlagOneMeansLightmaps)
{
    for (auto [flag, lightmaps] : {std::pair<uint8_t, bool>{1, true}, {2, false}, {0, false}}) {
        FileScene scene;
        // Starts from the opposite value, so the check passes only if the load really writes the
        // flag.
        scene.hasLightmaps = !lightmaps;
        testing::internal::CaptureStderr();
        scene.loadScene(write(SceneBytes().header(flag, 0)));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Loading scene (0 objects)\n"), std::string::npos);
        EXPECT_EQ(scene.hasLightmaps, lightmaps) << int(flag);
        EXPECT_EQ(scene.clearColor.g, 0.2);
        EXPECT_EQ(scene.clearColor.a, 1);
        EXPECT_EQ(scene.ambientColor.b, 0.6);
        EXPECT_EQ(scene.getNumEntities(), 0u);
    }
}

TEST_F(SceneFiles, WithoutLightmapsMeshRecordsCarryNoIndex)
{
    SceneBytes file;
    // Flag 2 counts as no lightmaps, so the material name follows the kind directly. A loader that
    // still expected an index would take the name's length for it and misread all that follows.
    file.header(2, 1).record(5, 0);
    meshBody(file, "stone", {});
    FileScene scene;
    scene.loadScene(write(file));
    ASSERT_EQ(scene.getNumStaticGeometry(), 1u);
    EXPECT_EQ(scene.getStaticGeometry(0)->lightmapIndex, 0);
    EXPECT_EQ(scene.getStaticGeometry(0)->getPosition().x, 5);
    EXPECT_EQ(scene.getStaticGeometry(0)->color.g, 0.5);
}

TEST_F(SceneFiles, CameraRecordPlacesTheDefaultCameraAndAppendsItsProperties)
{
    FileScene scene;
    scene.getDefaultCamera()->addEntityProp("fov", "wide");
    // The file's property is added after the existing one of the same name instead of replacing
    // it, and the camera record adds no entity.
    scene.loadScene(write(SceneBytes().header(0, 1).record(-3, 2).properties({{"fov", "narrow"}})));
    EXPECT_EQ(scene.getDefaultCamera()->getPosition().x, -3);
    EXPECT_EQ(propertiesOf(scene.getDefaultCamera()), (Properties{{"fov", "wide"}, {"fov", "narrow"}}));
    EXPECT_EQ(scene.getNumEntities(), 0u);
}

TEST_F(SceneFiles, OnlyTheFirstExactFalseTurnsVertexNormalsOff)
{
    struct Case {
        Properties properties;
        bool vertexNormals;
    };
    // The value must be exactly "false" in lower case. With two entries the first decides, so
    // "true" followed by "false" keeps the normals on, as does having no entry.
    for (const Case& c : {Case{{{"vertexnormals", "false"}}, false}, Case{{{"vertexnormals", "FALSE"}}, true},
             Case{{{"vertexnormals", "true"}, {"vertexnormals", "false"}}, true}, Case{{}, true}}) {
        SceneBytes file;
        file.header(0, 1).record(0, 0);
        FileScene scene;
        scene.loadScene(write(meshBody(file, "stone", c.properties)));
        ASSERT_EQ(scene.getNumStaticGeometry(), 1u);
        EXPECT_EQ(scene.getStaticGeometry(0)->getMesh()->getPolygon(0)->useVertexNormals, c.vertexNormals)
            << c.properties.size();
    }
}

TEST_F(SceneFiles, CollisionMeshCallsTheHookBeforeThePlacement)
{
    SceneBytes file;
    file.header(0, 2).record(8, 0);
    // Only the value "mesh" calls the hook; the second record's "box" must not.
    meshBody(file, "stone", {{"collision", "mesh"}}).record(9, 0);
    meshBody(file, "stone", {{"collision", "box"}});
    FileScene scene;
    scene.loadScene(write(file));
    ASSERT_EQ(scene.hookCalls.size(), 1u);
    EXPECT_EQ(scene.hookCalls[0].entity, scene.getStaticGeometry(0));
    EXPECT_FALSE(scene.hookCalls[0].autoCollide);
    EXPECT_EQ(scene.hookCalls[0].type, 3);
    // Still at the origin during the call, although the entity ends up at x = 8, so the hook runs
    // before the placement is applied.
    EXPECT_EQ(scene.hookCalls[0].position.x, 0);
    EXPECT_EQ(scene.getStaticGeometry(0)->getPosition().x, 8);

    // The plain base class loads the same file without the recording hook and still keeps the
    // property. It is told to own its children so that the loaded meshes end with it.
    Scene plain(true);
    plain.ownsChildren = true;
    plain.loadScene(folder.file("scene.bin"));
    EXPECT_EQ(plain.getStaticGeometry(0)->getEntityProp("collision"), String("mesh"));
}

TEST_F(SceneFiles, StringsEndAtTheirFirstZeroByteAndUnknownKindsHaveNoBody)
{
    FileScene scene;
    // The records of kind 7 and 1 have no body, so the next record must start right after the
    // kind. The text "ab", zero, "cd" is stored with length 5: all five bytes are consumed, but
    // the string ends after two. The explicit lengths keep the C++ literals from being cut at the
    // zero as well.
    scene.loadScene(write(SceneBytes()
                              .header(0, 3)
                              .record(1, 7)
                              .record(2, 3)
                              .text(std::string("ab\0cd", 5))
                              .properties({{std::string("x\0y", 3), "1"}})
                              .record(3, 1)));
    ASSERT_EQ(scene.customs().size(), 1u);
    EXPECT_EQ(scene.customs()[0]->custEntityType, String("ab"));
    EXPECT_EQ(scene.customs()[0]->getEntityProp("x"), String("1"));
    EXPECT_EQ(scene.customs()[0]->getPosition().x, 2);
    EXPECT_EQ(scene.getNumEntities(), 0u);
}

TEST_F(SceneFiles, DamagedFilesLeaveTheSceneUnchanged)
{
    // One record of each kind that has a body, with a lightmap index of 4, so that the cuts below
    // fall inside every sort of field.
    SceneBytes valid;
    valid.header(1, 3).record(1, 0).u32(4);
    meshBody(valid, "stone", {{"a", "b"}})
        .record(2, 3)
        .text("spawn")
        .properties({{"c", "d"}})
        .record(3, 2)
        .properties({});
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // The string is one byte over the limit, and the two counts promise far more than the file
    // holds. They have to be refused by comparison with the bytes left, not by trying to read or
    // reserve that much.
    const std::vector<Case> cases = {
        {"string over 1023 bytes",
            SceneBytes().header(0, 1).record(0, 3).text(std::string(1024, 'x')).properties({}).bytes},
        {"record count beyond the bytes", SceneBytes().header(0, 100000000).bytes},
        {"property count beyond the bytes", SceneBytes().header(0, 1).record(0, 3).text("t").u32(0xFFFFFFFF).bytes},
        {"corrupt mesh record",
            SceneBytes().header(0, 1).record(0, 0).text("stone").f64(1).f64(1).f64(1).f64(1).u32(0).u32(99).bytes}};
    for (const Case& c : cases) {
        FileScene scene;
        testing::internal::CaptureStderr();
        scene.loadScene(write(SceneBytes().raw(c.bytes)));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("damaged"), std::string::npos) << c.what;
        EXPECT_EQ(scene.getNumEntities(), 0u) << c.what;
        // The header in these files is intact, so this also shows that its colours are not applied
        // before the rest has been read.
        EXPECT_EQ(scene.clearColor.r, FileScene().clearColor.r) << c.what;
    }
    // Tries each shorter length of the valid file, from empty up to one byte missing. The full
    // length is left out because it must load, as checked after the loop.
    for (size_t size = 0; size < valid.bytes.size(); ++size) {
        FileScene scene;
        testing::internal::CaptureStderr();
        scene.loadScene(write(SceneBytes().raw(valid.bytes.substr(0, size))));
        // Ends the capture and drops the text; GoogleTest allows only one capture of stderr at a
        // time, so the next round needs this one closed.
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(scene.getNumEntities() + scene.customs().size(), 0u) << size;
        ASSERT_EQ(scene.clearColor.r, FileScene().clearColor.r) << size;
        // The valid file puts the camera at x = 3, so a record applied before the damage was
        // noticed would show here.
        ASSERT_TRUE(vectorNear(scene.getDefaultCamera()->getPosition(), Vector3(0, 0, 0), 0)) << size;
    }
    FileScene whole;
    whole.loadScene(write(valid));
    // The mesh and the custom entity; the camera record only moves the camera that is already
    // there.
    EXPECT_EQ(whole.getNumEntities() + whole.customs().size(), 2u);
    EXPECT_EQ(whole.getStaticGeometry(0)->lightmapIndex, 4);
    EXPECT_EQ(whole.getDefaultCamera()->getPosition().x, 3);
}

TEST_F(SceneFiles, MutatedFilesLoadCleanly)
{
    SceneBytes valid;
    valid.header(1, 2).record(1, 0).u32(4);
    meshBody(valid, "stone", {{"vertexnormals", "false"}}).record(2, 3).text("spawn").properties({{"c", "d"}});
    // One capture around the whole run keeps the loader's many messages out of the test output.
    testing::internal::CaptureStderr();
    KorvTest::forEachCorruption(valid.bytes, 300, [&](const Bytes& bytes) {
        FileScene scene;
        scene.loadScene(write(SceneBytes().raw(bytes)));
        // The valid file holds two records, and no changed byte may make the loader produce more
        // than that.
        EXPECT_LE(scene.getNumEntities() + scene.customs().size(), 2u);
    });
    testing::internal::GetCapturedStderr();
}

TEST_F(SceneFiles, UnopenableFilesAreReported)
{
    FileScene scene;
    testing::internal::CaptureStderr();
    scene.loadScene(folder.file("missing.scene"));
    // The folder does not exist, so the file cannot be created. The message for writing names the
    // path and the system's reason, while the one for reading does neither.
    EXPECT_FALSE(scene.saveScene(folder.file("no-folder/out.scene")));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Error opening scene file\n"), std::string::npos);
    EXPECT_NE(log.find("Error opening scene file " + folder.file("no-folder/out.scene")
                  + " for writing: No such file or directory\n"),
        std::string::npos);
    EXPECT_EQ(scene.clearColor.r, FileScene().clearColor.r);
}

TEST_F(SceneFiles, StringAndPlacementHelpersWriteTheFileForm)
{
    SceneEntity placed;
    placed.setPosition(1.5, -2, 3);
    // The four halves already have length 1, as 4 * 0.25 = 1, so the values written can be
    // compared exactly.
    placed.setRotationQuat(0.5, 0.5, 0.5, 0.5);
    OSFILE* out = OSBasics::open(folder.file("fields.bin"), "wb");
    ASSERT_NE(out, nullptr);
    FileScene scene;
    scene.writeString("hello", out);
    // The writer cuts the text to 1023 bytes, the longest string the loader accepts, so a saved
    // scene can always be read back in this respect.
    scene.writeString(std::string(2000, 'z'), out);
    scene.writeEntityMatrix(&placed, out);
    // Closed before the file is read, so that buffered bytes are on disk.
    OSBasics::close(out);

    const Bytes expected = SceneBytes()
                               .text("hello")
                               .text(std::string(1023, 'z'))
                               .f64(1.5)
                               .f64(-2)
                               .f64(3)
                               .f64(0.5)
                               .f64(0.5)
                               .f64(0.5)
                               .f64(0.5)
                               .bytes;
    EXPECT_EQ(KorvTest::readFile(folder.file("fields.bin")), expected);
    OSFILE* in = OSBasics::open(folder.file("fields.bin"), "rb");
    ASSERT_NE(in, nullptr);
    // Reads must follow the order of the writes, since a string is found only by starting at its
    // length.
    EXPECT_EQ(Scene::readString(in), String("hello"));
    EXPECT_EQ(Scene::readString(in).size(), 1023u);
    OSBasics::close(in);
}

} // namespace
