/*
 * These tests drive the scene classes through their Lua bindings on a real GL window. The fixture
 * makes the Lua globals `scene` and `camera` before each test and deletes the scene after it, so a
 * test adds its own objects and has to leave the scene fit to be deleted. Each test runs a chunk
 * that builds something, where an empty result means no Lua error, and then reads values back as
 * Lua expressions. Object identity is checked by comparing the words behind two handles. Wrong
 * calls are checked by the argument number or type named in the error.
 */
#include "../render/GLTestScene.h"
#include "KorvLuaTestState.h"
#include "KorvScriptHandle.h"
#include "KorvTestSupport.h"
#include "KorvcoreClasses.h"
#include "OSBasics.h"

#include <gtest/gtest.h>

using KorvTest::LuaTestState;

namespace {

// A script scene on the shared GL window, deleted with the test.
class ScriptScene : public KorvTest::GLRendererTest {
protected:
    // The base set-up runs first, so the window exists before the scene is made. `camera` is the
    // scene's own default camera, so no test deletes it separately.
    void SetUp() override
    {
        GLRendererTest::SetUp();
        ASSERT_EQ(lua.run("scene = K.Scene(); camera = K.Scene_getDefaultCamera(scene)"), "");
    }

    // The order mirrors SetUp: the scene goes while the GL fixture is still up. EXPECT rather than
    // ASSERT lets the base tear-down run even when the deletion reports an error.
    void TearDown() override
    {
        EXPECT_EQ(lua.run("K.delete_Scene(scene)"), "");
        GLRendererTest::TearDown();
    }

    // The test framework builds a new fixture for each test, so Lua globals last from one `run` to
    // the next within a test but never reach another test.
    LuaTestState lua;
};

TEST_F(ScriptScene, ANewSceneAndItsCameraReadTheirDefaults)
{
    // Each pair is a Lua expression and the value it must have. `ownsCamera` is true while
    // `ownsChildren` is false, which is why later tests switch the latter on before they leave
    // entities in the scene.
    lua.expectAll({
        {"K.Scene_getNumEntities(scene)", "0"},
        {"K.Scene_get_enabled(scene)", "true"},
        {"K.Scene_get_useClearColor(scene)", "false"},
        {"K.Scene_get_ownsChildren(scene)", "false"},
        {"K.Scene_get_ownsCamera(scene)", "true"},
        {"K.Scene_isVirtual(scene)", "false"},
        {"K.Scene_getEntityAtScreenPosition(scene, 1, 1)", "nil"},
        {"#K.Camera_getLocalShaderOptions(camera)", "0"},
        {"K.Camera_getScreenShaderMaterial(camera)", "nil"},
        {"K.Camera_hasFilterShader(camera)", "false"},
        {"K.Camera_getFOV(camera)", "45"},
        {"K.Camera_get_frustumCulling(camera)", "true"},
    });
    // The two handles came from separate calls, so the test compares the object behind them, not
    // the Lua values.
    EXPECT_EQ(lua.wordOf("K.Scene_getActiveCamera(scene)"), lua.wordOf("camera"));
}

// Entities are listed in the order added; indexes past the list give nil, not a crash.
TEST_F(ScriptScene, EntitiesAreListedByIndexAndIndexesOutsideGiveNil)
{
    // With `ownsChildren` set, `b` goes with the scene in TearDown. One entity is added by
    // `addEntity` and one by `addChild`; both must land in the same list, `a` at index 0 and `b`
    // at 1.
    ASSERT_EQ(lua.run("K.Scene_set_ownsChildren(scene, true)\n"
                      "a = K.SceneEntity(); b = K.SceneEntity()\n"
                      "K.Scene_addEntity(scene, a); K.Scene_addChild(scene, b)"),
        "");
    EXPECT_EQ(lua.wordOf("K.Scene_getEntity(scene, 1)"), lua.wordOf("b"));
    // With two entities, 2 is the first index past the end and -1 lies before the start. The scene
    // has no lights or static geometry, so even index 0 is outside for them.
    lua.expectAll({
        {"K.Scene_getNumEntities(scene)", "2"},
        {"K.Scene_getEntity(scene, 2)", "nil"},
        {"K.Scene_getEntity(scene, -1)", "nil"},
        {"K.Scene_getLight(scene, 0)", "nil"},
        {"K.Scene_getStaticGeometry(scene, 5)", "nil"},
        {"K.SceneEntity_testMouseCollision(a, 0, 0)", "false"},
    });
    // `a` leaves the list before it is deleted by hand, so the owning scene has only `b` left to
    // delete.
    ASSERT_EQ(lua.run("K.Scene_removeEntity(scene, a); K.delete_SceneEntity(a)"), "");
    EXPECT_EQ(lua.compare("K.Scene_getNumEntities(scene)", "1"), "ok");
}

TEST_F(ScriptScene, ColourFieldsReadAsLiveViewsAndSettersCopy)
{
    // `given` turns to red 1 after it was passed in, so a fog red of 0.25 proves that the setter
    // copied. The clear colour is changed only through `view`, so a fresh read of 0.5 proves that
    // the getter gave the scene's own colour.
    ASSERT_EQ(lua.run("given = K.Color(0.25, 0.5, 0.75, 1)\n"
                      "K.Scene_set_fogColor(scene, given); K.Color_set_r(given, 1)\n"
                      "view = K.Scene_get_clearColor(scene); K.Color_set_g(view, 0.5)"),
        "");
    lua.expectAll({
        {"K.Color_get_r(K.Scene_get_fogColor(scene))", "0.25"},
        {"K.Color_get_b(K.Scene_get_fogColor(scene))", "0.75"},
        {"K.Color_get_g(K.Scene_get_clearColor(scene))", "0.5"},
    });
}

TEST_F(ScriptScene, CameraOptionalArgumentsTakeTheirDefaults)
{
    // Only the flag is passed, so both sizes must come from the defaults, 1 and 1.
    ASSERT_EQ(lua.run("K.Camera_setOrthoMode(camera, true)"), "");
    lua.expectAll({
        {"K.Camera_getOrthoMode(camera)", "true"},
        {"K.Camera_getOrthoSizeX(camera)", "1"},
        {"K.Camera_getOrthoSizeY(camera)", "1"},
    });
    // The second argument of `Scene_Render` may be left out, be a number or be a camera, and
    // `loadCollisionChild` must accept just the scene and the entity.
    ASSERT_EQ(lua.run("K.Camera_setOrthoMode(camera, true, 4, 3)\n"
                      "K.Scene_Render(scene); K.Scene_Render(scene, 7); K.Scene_Render(scene, camera)\n"
                      "child = K.SceneEntity(); K.Scene_loadCollisionChild(scene, child); K.delete_SceneEntity(child)\n"
                      "K.Scene_generateLightmaps(scene, 1, 1, 1)"),
        "");
    EXPECT_EQ(lua.compare("K.Camera_getOrthoSizeY(camera)", "3"), "ok");
    // The object counts as argument 1. The missing flag is therefore #2, and `generateLightmaps`
    // with a scene and two numbers lacks #4.
    EXPECT_NE(lua.errorOf("K.Camera_setOrthoMode(camera)").find("#2"), std::string::npos);
    EXPECT_NE(lua.errorOf("K.Scene_generateLightmaps(scene, 1, 1)").find("#4"), std::string::npos);
}

// A render texture names its targets and leaves the hub's manager when its handle goes.
TEST_F(ScriptScene, RenderTexturesNameTheirTargetsAndManagersOfTheirOwnListScenes)
{
    // All of these come from constructors called by the script, so dropping the globals and
    // collecting at the end is what frees them. The fixture's scene is only the texture's target
    // and must outlive it.
    ASSERT_EQ(lua.run("rt = K.SceneRenderTexture(scene, camera, 32, 16)\n"
                      "K.SceneRenderTexture_drawScreen(rt)\n"
                      "manager = K.SceneManager(); other = K.Scene()\n"
                      "K.SceneManager_addScene(manager, other); K.SceneManager_Update(manager)"),
        "");
    EXPECT_EQ(lua.wordOf("K.SceneRenderTexture_getTargetScene(rt)"), lua.wordOf("scene"));
    EXPECT_EQ(lua.wordOf("K.SceneRenderTexture_getTargetCamera(rt)"), lua.wordOf("camera"));
    EXPECT_EQ(lua.compare("K.SceneRenderTexture_getTargetTexture(rt) ~= nil", "true"), "ok");
    // The manager deletes its scene with itself.
    ASSERT_EQ(lua.run("rt, manager, other = nil; collectgarbage(); collectgarbage()"), "");
}

TEST_F(ScriptScene, LightsStoreTheirColoursConeAndAttenuation)
{
    // Alpha is set to 0.5 before `setLightColor` is called with three components. Reading 0.5
    // afterwards shows that the call leaves alpha alone.
    ASSERT_EQ(lua.run("K.Scene_set_ownsChildren(scene, true)\n"
                      "light = K.SceneLight(1, scene, 2)\n"
                      "K.Scene_addLight(scene, light)\n"
                      "K.Color_set_a(K.SceneLight_get_lightColor(light), 0.5)\n"
                      "K.SceneLight_setLightColor(light, 1, 0, 0)\n"
                      "K.SceneLight_setSpotlightProperties(light, 40, 0.1)"),
        "");
    // The exponent depends on the cutoff: 40 degrees times 0.0174532925 is about 0.698 radians,
    // whose cosine is about 0.766, less 0.002. The tolerance absorbs rounding.
    lua.expectAll({
        {"K.SceneLight_getConstantAttenuation(light)", "1"},
        {"K.SceneLight_getQuadraticAttenuation(light)", "1"},
        {"K.SceneLight_getLightType(light)", "1"},
        {"K.Color_get_a(K.SceneLight_get_lightColor(light))", "0.5"},
        {"K.Color_get_a(K.SceneLight_get_specularLightColor(light))", "1"},
        {"K.SceneLight_getSpotlightCutoff(light)", "40"},
        {"math.abs(K.SceneLight_getSpotlightExponent(light) - (math.cos(40 * 0.0174532925) - 0.002)) < 1e-9", "true"},
        {"K.Scene_getNumLights(scene)", "1"},
        {"K.Scene_getLight(scene, 1)", "nil"},
    });
    EXPECT_EQ(lua.wordOf("K.Scene_getLight(scene, 0)"), lua.wordOf("light"));
}

// Primitives take their size defaults; a scene mesh from a mesh owns it.
TEST_F(ScriptScene, PrimitivesAndMeshesStandInTheScene)
{
    // `fromMesh` shares the mesh of `box`, and the scene will delete both. Ownership is switched
    // off on `fromMesh` so that only `box` frees the mesh.
    ASSERT_EQ(lua.run("K.Scene_set_ownsChildren(scene, true)\n"
                      "box = K.ScenePrimitive(0); K.Scene_addEntity(scene, box)\n"
                      "fromMesh = K.SceneMesh_SceneMeshFromMesh(K.SceneMesh_getMesh(box))\n"
                      "K.SceneMesh_set_ownsMesh(fromMesh, false)\n"
                      "K.Scene_addEntity(scene, fromMesh)\n"
                      "line = K.SceneLine(box, fromMesh); K.Scene_addEntity(scene, line)\n"
                      "K.Scene_Render(scene)"),
        "");
    lua.expectAll({
        {"K.SceneMesh_get_ownsMesh(box)", "true"},
        {"K.SceneMesh_get_ownsTexture(box)", "false"},
        {"K.SceneMesh_getTexture(box)", "nil"},
        {"K.SceneMesh_getSkeleton(box)", "nil"},
        {"borrowed(fromMesh)", "false"},
        {"K.Scene_getNumEntities(scene)", "3"},
    });
    EXPECT_EQ(lua.wordOf("K.SceneMesh_getMesh(fromMesh)"), lua.wordOf("K.SceneMesh_getMesh(box)"));
    // A number in place of the mesh must be refused as argument 1.
    EXPECT_NE(lua.errorOf("K.SceneMesh_SceneMeshFromMesh(1)").find("#1"), std::string::npos);
}

// A scene saved by a script loads back into another; the file-handle members take only file handles.
TEST_F(ScriptScene, ScenesSaveToFilesAndLoadBack)
{
    KorvTest::TempDir folder;
    // The path is pasted between single quotes in Lua source, so it must hold no quote or
    // backslash.
    ASSERT_EQ(lua.run("path = '" + folder.file("saved.scene") + "'"), "");
    ASSERT_EQ(lua.run("K.Color_set_r(K.Scene_get_ambientColor(scene), 0.5)\n"
                      "K.Scene_saveScene(scene, path)\n"
                      "copy = K.Scene(); K.Scene_loadScene(copy, path)"),
        "");
    lua.expectAll({{"K.Color_get_r(K.Scene_get_ambientColor(copy))", "0.5"}});
    // `readString` takes no scene, so the scene here stands where the file belongs. In the next
    // call the first two arguments fit and only the third is wrong.
    EXPECT_NE(lua.errorOf("K.Scene_readString(scene)").find("OSFILE expected"), std::string::npos);
    EXPECT_NE(lua.errorOf("K.Scene_writeString(scene, 'text', scene)").find("OSFILE expected"), std::string::npos);
    EXPECT_EQ(lua.run("K.delete_Scene(copy)"), "");
}

// The file members take a file opened outside the scripts; only readString is static.
TEST_F(ScriptScene, FileWritersTakeTheSceneFirstAndTheReaderReadsWhatTheyWrote)
{
    KorvTest::TempDir folder;
    const std::string path = folder.file("fields.bin");
    // Names a C++ file as a Lua global. The handle is borrowed because the test opens and closes
    // the file itself; `lua_setglobal` pops the pushed handle.
    auto global = [this](const char* name, Korvid::OSFILE* file) {
        ASSERT_NE(file, nullptr);
        Korvid::Script::pushBorrowed(lua.L, Korvid::Script::toWord(file), &Korvid::Script::scriptClass<Korvid::OSFILE>);
        lua_setglobal(lua.L, name);
    };
    Korvid::OSFILE* out = Korvid::OSBasics::open(path, "wb");
    global("out", out);
    ASSERT_EQ(lua.run("placed = K.SceneEntity(); K.Entity_setPosition(placed, 1, 2, 3)\n"
                      "K.Scene_writeString(scene, 'abc', out)\n"
                      "K.Scene_writeEntityMatrix(scene, placed, out)\n"
                      "K.delete_SceneEntity(placed)"),
        "");
    // Closing flushes what was written, so the size below and the second opening see the whole
    // file.
    Korvid::OSBasics::close(out);
    // The string takes 4 + 3 bytes and the entity's matrix 7 times 8, 63 in all.
    EXPECT_EQ(KorvTest::readFile(path).size(), 4u + 3u + 7u * 8u);
    Korvid::OSFILE* in = Korvid::OSBasics::open(path, "rb");
    global("input", in);
    lua.expectAll({{"K.Scene_readString(input)", "'abc'"}});
    Korvid::OSBasics::close(in);
    // One call leaves the scene out and the other puts the file in its place; both must fail at
    // argument 1.
    for (const char* misplaced : {"K.Scene_writeString('abc', out)", "K.Scene_writeEntityMatrix(out, scene, out)"})
        EXPECT_NE(lua.errorOf(misplaced).find("#1"), std::string::npos) << misplaced;
}

} // namespace
