// Engine objects never use an object a script deleted: what a script made them refer to is let
// go of when it ends, and what they own and hand out is not deleted through a handed-out handle.

#include "KorvHubRenderer.h"
#include "KorvLuaTestState.h"
#include "KorvRecordingRenderer.h"
#include "KorvTestCore.h"
#include "Physics3DLUA.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The script modules (Physics3D too) on a test core with a recording renderer.
class ReferenceLife : public testing::Test {
protected:
    void SetUp() override
    {
        // Called directly, the opener leaves its result on the stack. It is popped because the
        // script below reaches the module by its global name.
        luaopen_Physics3D(lua.L);
        lua_pop(lua.L, 1);
        ASSERT_EQ(lua.run("P2, P3 = Physics2D, Physics3D"), "");
    }

    // The order matters: `installed` points to `renderer` and so must come after it and end before
    // it. The interpreter is last and closes first, while its objects can still reach the renderer
    // and the core.
    KorvTest::TestCore core;
    KorvTest::RecordingRenderer renderer;
    KorvTest::HubRenderer installed{&renderer};
    KorvTest::LuaTestState lua;
};

TEST_F(ReferenceLife, ALabelLetsGoOfAFontTheScriptDeleted)
{
    // One label gets its font from the constructor, the other through setFont. Setting the same
    // font twice checks that the repeated reference is let go of completely too.
    ASSERT_EQ(
        lua.run(
            "made = K.Font('no/such.ttf'); set = K.Font('other.ttf')\n"
            "fallback = K.FontManager_getFontByName(K.CoreServices_getFontManager(K.CoreServices_getInstance()), '')\n"
            "constructed = K.Label(made, 'a', 12, 0, false)\n"
            "changed = K.Label(made, 'b', 12, 0, false); K.Label_setFont(changed, set)\n"
            "K.Label_setFont(changed, set)\n"
            "K.delete_Font(made); K.delete_Font(set)"),
        "");
    for (const char* label : {"constructed", "changed"}) {
        // `and` binds tighter than `or`: either both fonts are nil, or the label's font has the
        // fallback's path. A nil font beside a real fallback fails too, as asking for its path
        // raises an error. The new text then makes the label use its font again, which would touch
        // a deleted one.
        EXPECT_EQ(
            lua.run(std::string("got = K.Label_getFont(") + label
                + ")\n"
                  "assert(got == nil and fallback == nil or K.Font_getFontPath(got) == K.Font_getFontPath(fallback))\n"
                  "K.Label_setText("
                + label + ", 'still drawn')"),
            "")
            << label;
    }
}

TEST_F(ReferenceLife, AParentSetWithoutListingTheChildIsForgottenWhenItEnds)
{
    // Only the child knows of this link, since setParentEntity does not list it with the parent.
    // The parent therefore cannot clear it by going through its children. The link is set twice so
    // that a repeated one must go as well.
    ASSERT_EQ(lua.run("child = K.Entity(); parent = K.Entity()\n"
                      "K.Entity_setParentEntity(child, parent); K.Entity_setParentEntity(child, parent)\n"
                      "K.delete_Entity(parent)"),
        "");
    EXPECT_EQ(lua.compare("K.Entity_getParentEntity(child)", "nil"), "ok");
    // The concatenated matrix takes in the parent's, so a stale parent would be read here.
    EXPECT_EQ(lua.run("K.Entity_getConcatenatedMatrix(child); K.delete_Entity(child)"), "");
}

TEST_F(ReferenceLife, AManagerForgetsWhatAScriptMadeItListOnceThatEnds)
{
    ASSERT_EQ(lua.run("scenes = K.SceneManager(); scene = K.Scene(); K.SceneManager_addScene(scenes, scene)\n"
                      "resources = K.ResourceManager(); resource = K.Resource(1)\n"
                      "K.ResourceManager_addResource(resources, resource)\n"
                      "K.delete_Scene(scene); K.delete_Resource(resource)"),
        "");
    // Ending the managers is the real check, as they must not reach for a scene or resource that
    // is already gone.
    EXPECT_EQ(lua.run("K.delete_SceneManager(scenes); K.delete_ResourceManager(resources)"), "");
}

TEST_F(ReferenceLife, WhatAnEngineObjectOwnsIsNotDeletedThroughAHandleAGetterGave)
{
    // Each of these objects owns a part that a getter or, for `entry`, the tracking call hands to
    // the script. The script owns the outer objects and deletes them at the end.
    ASSERT_EQ(lua.run("screenMesh = K.ScreenMesh('none'); label = K.ScreenLabel('text', 12)\n"
                      "mesh = K.Mesh(1); K.Mesh_createBox(mesh, 1, 1, 1)\n"
                      "physics = P2.PhysicsScreen(10, 60); shape = K.ScreenShape(1, 10, 10)\n"
                      "entry = P2.PhysicsScreen_trackPhysicsChild(physics, shape, 1, false)"),
        "");
    // The calls must succeed yet delete nothing. The label is tried both as Label and as its base
    // Image, and the core services as their base EventDispatcher, since a delete through a base
    // class must respect ownership too.
    const char* const deletes[] = {
        "K.delete_Mesh(K.ScreenMesh_getMesh(screenMesh))",
        "K.delete_Label(K.ScreenLabel_getLabel(label))",
        "K.delete_Image(K.ScreenLabel_getLabel(label))",
        "K.delete_Polygon(K.Mesh_getPolygon(mesh, 0))",
        "P2.delete_PhysicsScreenEntity(entry)",
        "K.delete_EventDispatcher(K.CoreServices_getInstance())",
    };
    for (const char* deletion : deletes)
        EXPECT_EQ(lua.run(deletion), "") << deletion;
    // Handles are checked by class even when they come straight from a getter, and the message
    // names both classes.
    EXPECT_EQ(lua.errorOf("K.Mesh_getPolygonCount(K.Mesh_getPolygon(mesh, 0))"),
        "bad argument #1 to 'Mesh_getPolygonCount' (Mesh expected, got Polygon)");
    EXPECT_EQ(lua.compare("K.Mesh_getPolygonCount(mesh) > 0", "true"), "ok");
    // Each owner now uses the part that the script tried to delete, so a freed one would be
    // touched here. The physics screen goes before `shape`, which it still tracks.
    EXPECT_EQ(lua.run("K.ScreenLabel_setText(label, 'again'); P2.PhysicsScreen_Update(physics)\n"
                      "K.CoreServices_getFontManager(K.CoreServices_getInstance())\n"
                      "K.delete_ScreenEntity(screenMesh); K.delete_ScreenEntity(label); K.delete_Mesh(mesh)\n"
                      "P2.delete_PhysicsScreen(physics); K.delete_ScreenEntity(shape)"),
        "");
}

TEST_F(ReferenceLife, HandedOverObjectsStayUsableUntilTheirNewOwnerDeletesThem)
{
    // The vertex is added after the mesh took the polygon over, so the handle still works for use.
    // The delete that follows must do nothing.
    ASSERT_EQ(lua.run("mesh = K.Mesh(1); polygon = K.Polygon(); K.Mesh_addPolygon(mesh, polygon)\n"
                      "K.Polygon_addVertex(polygon, 1, 2, 3, 0, 0); K.delete_Polygon(polygon)"),
        "");
    EXPECT_EQ(lua.compare("K.Polygon_getVertexCount(K.Mesh_getPolygon(mesh, 0))", "1"), "ok");
    // `again` is a second handle to the same polygon, fetched from the mesh. It has to be cleared
    // as well when the mesh deletes the polygon.
    ASSERT_EQ(lua.run("again = K.Mesh_getPolygon(mesh, 0); K.delete_Mesh(mesh)"), "");
    EXPECT_EQ(lua.errorOf("K.Polygon_getVertexCount(again)"),
        "bad argument #1 to 'Polygon_getVertexCount' (Polygon expected, got null handle)");
    // The same rule holds for a mesh given to a screen mesh: `shared` can still be read, deleting
    // it has no effect, and it ends with the screen mesh.
    ASSERT_EQ(lua.run("shared = K.Mesh(1); screenMesh = K.ScreenMesh_ScreenMeshWithMesh(shared)\n"
                      "K.Mesh_getPolygonCount(shared); K.delete_Mesh(shared)\n"
                      "K.Mesh_getPolygonCount(K.ScreenMesh_getMesh(screenMesh)); K.delete_ScreenEntity(screenMesh)"),
        "");
}

TEST_F(ReferenceLife, ASceneMeshDrawsAnEmptyMeshOfItsOwnOnceItsMeshIsDeleted)
{
    // `original` is fetched before setMesh replaces it, because afterwards the scene mesh no
    // longer leads to it.
    ASSERT_EQ(lua.run("sceneMesh = K.SceneMesh('none'); original = K.SceneMesh_getMesh(sceneMesh)\n"
                      "mesh = K.Mesh(1); K.Mesh_createBox(mesh, 1, 1, 1)\n"
                      "K.SceneMesh_setMesh(sceneMesh, mesh); K.delete_Mesh(mesh)"),
        "");
    // The deleted box had polygons, so a count of 0 shows that a different, empty mesh has taken
    // its place.
    EXPECT_EQ(lua.compare("K.Mesh_getPolygonCount(K.SceneMesh_getMesh(sceneMesh))", "0"), "ok");
    // `original` outlived its replacement and is still fit for a new scene mesh, `keeper`.
    EXPECT_EQ(lua.run("K.SceneMesh_Render(sceneMesh); keeper = K.SceneMesh_SceneMeshFromMesh(original)\n"
                      "K.delete_SceneMesh(sceneMesh); K.delete_SceneMesh(keeper)"),
        "");
}

TEST_F(ReferenceLife, PhysicsEntriesFollowNothingOnceTheirEntityIsDeleted)
{
    // Three kinds of physics entry follow one entity, so its end has to reach all of them.
    ASSERT_EQ(lua.run("entity = K.SceneEntity(); K.Entity_set_bBox(entity, K.Vector3(1, 2, 1))\n"
                      "character = P3.PhysicsCharacter(entity, 1, 0.5, 0.2)\n"
                      "body = P3.PhysicsSceneEntity(entity, 0, 1, 0.5, 0)\n"
                      "tracked = P3.CollisionSceneEntity(entity, 0)\n"
                      "K.delete_SceneEntity(entity)"),
        "");
    // Warping and updating would normally move the followed entity. With it gone they must run
    // without touching it, and so must the deletion of the entries.
    EXPECT_EQ(
        lua.run("P3.PhysicsCharacter_warpCharacter(character, K.Vector3(0, 5, 0))\n"
                "P3.PhysicsSceneEntity_Update(body); P3.PhysicsSceneEntity_warpTo(body, K.Vector3(1, 1, 1), false)\n"
                "P3.CollisionSceneEntity_Update(tracked)\n"
                "P3.delete_PhysicsCharacter(character); P3.delete_PhysicsSceneEntity(body)\n"
                "P3.delete_CollisionSceneEntity(tracked)"),
        "");
}

TEST_F(ReferenceLife, HugePrimitiveDivisionsAndCopiesOfEmptyImagesStayBounded)
{
    // 2^31 - 1 is the largest int: multiplying two such divisions overflows, and building that
    // many polygons would not end in any useful time.
    ASSERT_EQ(
        lua.run("sphere = K.Mesh(1); K.Mesh_createSphere(sphere, 1, 2^31 - 1, 2^31 - 1)\n"
                "cone = K.Mesh(1); K.Mesh_createCone(cone, 1, 1, 2^31 - 1)\n"
                "label = K.ScreenLabel('', 12); K.ScreenLabel_addDropShadow(label, K.Color(0, 0, 0, 1), 2, 1, 1)"),
        "");
    // The bound comes to 131072 polygons, as if each division had stopped at 256.
    EXPECT_EQ(lua.compare("K.Mesh_getPolygonCount(sphere) <= 2 * 256 * 256", "true"), "ok");
    EXPECT_EQ(lua.compare("K.Mesh_getPolygonCount(cone) <= 1024", "true"), "ok");
    EXPECT_EQ(lua.run("K.delete_Mesh(sphere); K.delete_Mesh(cone); K.delete_ScreenEntity(label)"), "");
}

// Blur sizes that are no number or beyond any image still give the label its shadow.
TEST_F(ReferenceLife, DropShadowBlurSizesBeyondTheImageStopAtTheImage)
{
    // The sizes are pasted into the script as text, so Lua works them out: 0/0 is not a number and
    // 1/0 is infinite. 2^31 is one more than the largest int, and -2^31 is the smallest int, which
    // has no positive counterpart.
    for (const char* blur : {"0/0", "1/0", "-1/0", "1e308", "-1e308", "2^31", "-2^31"}) {
        SCOPED_TRACE(blur);
        ASSERT_EQ(lua.run(std::string("label = K.ScreenLabel('Go', 12)\n"
                                      "K.ScreenLabel_addDropShadow(label, K.Color(0, 0, 0, 1), ")
                      + blur + ", 1, 1)"),
            "");
        // The shadow is a child of the label, so one child means it was made despite the size.
        EXPECT_EQ(lua.compare("K.Entity_getNumChildren(label)", "1"), "ok");
        EXPECT_EQ(lua.run("K.delete_ScreenEntity(label)"), "");
    }
}

} // namespace
