// Rendering objects, resources and skeletons never reach freed memory: what a manager lists or
// an object refers to may be deleted by a script (through its own handle, the renderer, the
// manager or the entity tree), what an engine object owns cannot be handed to a second owner,
// and views of bytes end with their object. Sizes beyond the renderer stop with one log line.

#include "KorvSkeletonFiles.h"
#include "ScriptRenderingFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The GL renderer of the render tests with the hub's managers known to the script as `hub`,
// `rm` (resources), `hubMm` (materials) and `fm` (fonts), and a picture file at `picture`.
class RenderOwnership : public KorvTest::ScriptRendering {
protected:
    void SetUp() override
    {
        ScriptRendering::SetUp();
        ASSERT_EQ(
            lua.run("hub = K.CoreServices_getInstance(); rm = K.CoreServices_getResourceManager(hub)\n"
                    "hubMm = K.CoreServices_getMaterialManager(hub); fm = K.CoreServices_getFontManager(hub)\n"
                    "picture = '"
                + folder.file("picture.png")
                + "'\n"
                  "local image = K.Image('none'); K.Image_createEmpty(image, 4, 4)\n"
                  "K.Image_fill(image, 1, 0, 0, 1); assert(K.Image_savePNG(image, picture)); K.delete_Image(image)"),
            "");
    }

    static int lineCount(const std::string& text)
    {
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }

    KorvTest::TempDir folder;
};

// The resource manager's listed resources, deleted through a getter's handle, stay listed; one
// deleted through the script's own handle or by the renderer leaves every manager that lists it.
TEST_F(RenderOwnership, ResourcesTheManagersListLeaveTheirListsOnlyWhenDeleted)
{
    ASSERT_EQ(lua.run("local function listed(resource, name)\n"
                      "    K.Resource_setResourceName(resource, name); K.ResourceManager_addResource(rm, resource)\n"
                      "    return resource\n"
                      "end\n"
                      "unlit = listed(K.Material('Unlit'), 'Unlit'); flat = listed(K.FixedShader(), 'flat')\n"
                      "grey = listed(K.MaterialManager_createNewTexture(hubMm, 4, 4), 'grey')\n"
                      "sky = listed(K.Renderer_createCubemap(renderer, grey, grey, grey, grey, grey, grey), 'sky')\n"
                      "K.delete_Material(K.ResourceManager_getResource(rm, 1, 'Unlit'))\n"
                      "K.delete_Resource(K.ResourceManager_getResource(rm, 1, 'Unlit'))\n"
                      "K.delete_Resource(K.ResourceManager_getResource(rm, 2, 'flat'))\n"
                      "K.delete_Resource(K.ResourceManager_getResource(rm, 6, 'sky'))\n"
                      "K.delete_Texture(K.ResourceManager_getResource(rm, 0, 'grey'))"),
        "");
    lua.expectAll({
        {"K.Material_getName(K.ResourceManager_getResource(rm, 1, 'Unlit'))", "'Unlit'"},
        {"K.Resource_getResourceName(K.ResourceManager_getResource(rm, 2, 'flat'))", "'flat'"},
        {"K.Resource_getResourceName(K.ResourceManager_getResource(rm, 6, 'sky'))", "'sky'"},
        {"K.Texture_getWidth(K.ResourceManager_getResource(rm, 0, 'grey'))", "4"},
    });

    ASSERT_EQ(lua.run("kept = K.Material('kept'); K.MaterialManager_addMaterial(hubMm, kept)\n"
                      "K.MaterialManager_registerShader(hubMm, flat)\n"
                      "K.delete_Material(unlit); K.delete_Material(kept); K.delete_FixedShader(flat)\n"
                      "K.delete_Cubemap(sky); K.Renderer_destroyTexture(renderer, grey)\n"
                      "K.MaterialManager_Update(hubMm, 16); K.MaterialManager_reloadTextures(hubMm)"),
        "");
    lua.expectAll({
        {"K.ResourceManager_getResource(rm, 1, 'Unlit')", "nil"},
        {"K.ResourceManager_getResource(rm, 2, 'flat')", "nil"},
        {"K.ResourceManager_getResource(rm, 6, 'sky')", "nil"},
        {"K.MaterialManager_getNumShaders(hubMm)", "0"},
        {"K.MaterialManager_getShaderByIndex(hubMm, 0)", "nil"},
        {"K.ResourceManager_getResource(rm, 0, 'grey')", "nil"},
    });
}

// A binding's parameter deleted through the handle its binding gave stays the binding's; a
// parameter whose place the script deleted, or whose binding's shader went, reads no value.
TEST_F(RenderOwnership, ShaderParametersStayTheirBindingsAndForgetPlacesThatEnd)
{
    ASSERT_EQ(lua.run("b = K.ShaderBinding(K.FixedShader()); collectgarbage()\n"
                      "p = K.ShaderBinding_addLocalParam(b, 'p', K.Vector2(1, 2))\n"
                      "K.delete_LocalShaderParam(p); collectgarbage()\n"
                      "place = K.Vector2(3, 4); q = K.ShaderBinding_addLocalParam(b, 'q', place)"),
        "");
    lua.expectAll({
        {"K.ShaderBinding_getNumLocalParams(b)", "2"},
        {"K.LocalShaderParam_get_name(K.ShaderBinding_getLocalParam(b, 0))", "'p'"},
        {"K.Vector2_get_y(K.LocalShaderParam_getVector2(K.ShaderBinding_getLocalParam(b, 0)))", "0"},
        {"K.Vector2_get_y(K.LocalShaderParam_getVector2(q))", "4"},
    });
    ASSERT_EQ(lua.run("K.delete_Vector2(place)"), "");
    EXPECT_EQ(lua.compare("K.Vector2_get_y(K.LocalShaderParam_getVector2(q))", "0"), "ok");
    ASSERT_EQ(lua.run("image = K.Image('none'); K.Image_createEmpty(image, 4, 4)"), "");
    EXPECT_EQ(lua.errorOf("K.ShaderBinding_addLocalParam(b, 'r', K.Image_getPixels(image))"),
        "bad argument #3 to 'ShaderBinding_addLocalParam' (a view of an object's bytes cannot hold a parameter)");
    ASSERT_EQ(lua.run("K.delete_Image(image)"), "");

    ASSERT_EQ(lua.run("m = K.Material('passes'); s = K.FixedShader()\n"
                      "K.Material_addShader(m, s, K.FixedShader_createBinding(s)); K.delete_FixedShader(s)\n"
                      "K.Renderer_applyMaterial(renderer, m, K.Material_getShaderBinding(m, 0), 0)"),
        "");
    EXPECT_EQ(lua.compare("K.Material_getShader(m, 0)", "nil"), "ok");
    EXPECT_EQ(lua.run("K.delete_Material(m); K.delete_ShaderBinding(b)"), "");
}

// A view of an object's bytes follows the buffer the object holds now, and holds none once
// the object is deleted: a function given it then names the fault.
TEST_F(RenderOwnership, ByteViewsEndWithTheirObjectAndFollowItsBuffer)
{
    struct Case {
        const char* setup;
        const char* use;
        const char* error;
    };
    const Case cases[] = {
        {"local image = K.Image('none'); K.Image_createEmpty(image, 8, 8)\n"
         "bytes = K.Image_getPixels(image); K.delete_Image(image)",
            "K.Core_getScreenInfo(bytes, bytes, bytes)",
            "bad argument #1 to 'Core_getScreenInfo' (the bytes' object was deleted)"},
        {"local texture = K.MaterialManager_createNewTexture(mm, 2, 2)\n"
         "bytes = K.Texture_getTextureData(texture); K.Renderer_destroyTexture(renderer, texture)",
            "K.Core_getScreenInfo(bytes, bytes, bytes)",
            "bad argument #1 to 'Core_getScreenInfo' (the bytes' object was deleted)"},
        {"local text = K.String(); for i = 1, 8 do K.String_append(text, 65) end\n"
         "bytes = K.String_c_str(text); K.delete_String(text)",
            "K.Core_getScreenInfo(bytes, bytes, bytes)",
            "bad argument #1 to 'Core_getScreenInfo' (the bytes' object was deleted)"},
        {"local data = K.Data(); K.Data_setFromString(data, 'abcdefgh', 0)\n"
         "bytes = K.Data_getData(data); K.delete_Data(data)",
            "K.Core_getScreenInfo(bytes, bytes, bytes)",
            "bad argument #1 to 'Core_getScreenInfo' (the bytes' object was deleted)"},
        {"shrunk = K.Image('none'); K.Image_createEmpty(shrunk, 8, 8)\n"
         "bytes = K.Image_getPixels(shrunk); K.Image_createEmpty(shrunk, 1, 1)\n"
         "target = K.MaterialManager_createNewTexture(mm, 8, 8)",
            "K.Texture_setTextureData(target, bytes)",
            "bad argument #2 to 'Texture_setTextureData' (256 bytes needed, the buffer holds 4)"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(lua.run(c.setup), "") << c.setup;
        EXPECT_EQ(lua.errorOf(c.use), c.error) << c.setup;
    }
    // Grown again, the image's view holds its new buffer.
    EXPECT_EQ(lua.run("K.Image_createEmpty(shrunk, 8, 8); K.Texture_setTextureData(target, bytes)\n"
                      "K.delete_Image(shrunk); K.MaterialManager_deleteTexture(mm, target)"),
        "");
}

// Textures beyond the renderer's largest side are refused before any byte is made for them,
// each with one log line; the blur of a radius beyond the image is the whole kernel's.
TEST_F(RenderOwnership, TexturesBeyondTheRenderersLargestSideAreRefusedWithOneLine)
{
    const char* const refusals[] = {
        "K.MaterialManager_createTexture(mm, 4, 1e9)",
        "K.MaterialManager_createNewTexture(mm, 4, 1e9)",
        "K.Renderer_createTexture(renderer, 1e9, 4, nil, false, false)",
        "K.MaterialManager_createTextureFromImage(mm, tall)",
    };
    ASSERT_EQ(lua.run("tall = K.Image('none'); K.Image_createEmpty(tall, 1, 100000)"), "");
    for (const char* refusal : refusals) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(lua.compare(refusal, "nil"), "ok") << refusal;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lineCount(log), 1) << refusal << ": " << log;
        EXPECT_NE(log.find("is refused: the renderer holds at most"), std::string::npos) << log;
    }
    ASSERT_EQ(lua.run("fitting = K.MaterialManager_createNewTexture(mm, 4, 256)"), "");
    EXPECT_EQ(lua.compare("K.Texture_getHeight(fitting)", "256"), "ok");
    EXPECT_EQ(lua.run("K.delete_Image(tall); K.MaterialManager_deleteTexture(mm, fitting)"), "");
}

// A blur whose radius reaches far beyond the image reads only the samples inside it: on a
// 256 x 256 image a radius of 65535 gives the blur of the whole kernel at once.
TEST_F(RenderOwnership, ABlurOfARadiusBeyondTheImageStopsAtItsEdges)
{
    ASSERT_EQ(lua.run("blurred = K.Image('none'); K.Image_createEmpty(blurred, 256, 256)\n"
                      "K.Image_fill(blurred, 1, 1, 1, 1); K.Image_gaussianBlur(blurred, 65535, 3)\n"
                      "function red(x, y) return K.Color_get_r(K.Image_getPixel(blurred, x, y)) end"),
        "");
    lua.expectAll({
        {"red(128, 128) > 0.99", "true"},
        {"red(0, 0) > 0.3 and red(0, 0) < 0.35", "true"},
    });
    EXPECT_EQ(lua.run("K.delete_Image(blurred)"), "");
}

// An engine-made label whose font the font manager deleted takes the default font, and a label
// drawn into a scene goes on drawing.
TEST_F(RenderOwnership, LabelsTheEngineMadeTakeTheDefaultFontWhenTheirsIsRemoved)
{
    ASSERT_EQ(
        lua.run(std::string("K.FontManager_registerFont(fm, 'sans', '") + kSans
            + "'); K.FontManager_registerFont(fm, 'bold', '" + kBold
            + "')\n"
              "screenLabel = K.ScreenLabel('text', 12, 'bold'); sceneLabel = K.SceneLabel('bold', 'text', 12, 1, 0)\n"
              "function fontOf(label) return K.Font_getFontPath(K.Label_getFont(label)) end\n"
              "K.FontManager_removeFontEntry(fm, K.FontManager_getFontEntryByFontPath(fm, '"
            + kBold
            + "'), true)\n"
              "K.ScreenLabel_setText(screenLabel, 'again'); K.SceneLabel_setText(sceneLabel, 'again')\n"
              "K.ScreenLabel_Render(screenLabel); K.SceneMesh_Render(sceneLabel)"),
        "");
    const std::string sans = std::string("'") + kSans + "'";
    lua.expectAll({
        {"fontOf(K.ScreenLabel_getLabel(screenLabel))", sans},
        {"fontOf(K.SceneLabel_getLabel(sceneLabel))", sans},
        {"K.ScreenLabel_getText(screenLabel)", "'again'"},
        {"K.Image_getWidth(K.SceneLabel_getLabel(sceneLabel)) > 0", "true"},
    });
    ASSERT_EQ(
        lua.run("K.FontManager_removeFontEntry(fm, K.FontManager_getFontEntryByFontPath(fm, '" + std::string(kSans)
            + "'), true)\n"
              "K.ScreenLabel_setText(screenLabel, 'none')"),
        "");
    EXPECT_EQ(lua.compare("K.Label_getFont(K.ScreenLabel_getLabel(screenLabel))", "nil"), "ok");
    EXPECT_EQ(lua.run("K.delete_ScreenEntity(screenLabel); K.delete_SceneLabel(sceneLabel)"), "");
}

// Each entity that loaded or was given a managed texture draws on untextured once the material
// manager deleted it.
TEST_F(RenderOwnership, ATextureAnEntityLoadedItselfIsLetGoOfWhenTheManagerDeletesIt)
{
    struct Case {
        const char* setup;
        const char* texture;
        const char* use;
    };
    const Case cases[] = {
        {"holder = K.SceneMesh_SceneMeshFromMesh(K.Mesh(1)); K.SceneMesh_loadTexture(holder, picture)",
            "K.SceneMesh_getTexture(holder)", "K.SceneMesh_Render(holder); return K.SceneMesh_getTexture(holder)"},
        {"holder = K.ScreenMesh('none'); K.ScreenMesh_loadTexture(holder, picture)", "K.ScreenMesh_getTexture(holder)",
            "K.ScreenMesh_Render(holder); return K.ScreenMesh_getTexture(holder)"},
        {"holder = K.ScreenImage(picture)", "K.ScreenMesh_getTexture(holder)",
            "K.ScreenMesh_Render(holder); return K.ScreenMesh_getTexture(holder)"},
        {"holder = K.ScenePrimitive(0, 1, 1, 1); K.SceneMesh_loadTexture(holder, picture)\n"
         "K.SceneMesh_setMaterial(holder, material)",
            "K.SceneMesh_getTexture(holder)",
            "K.SceneMesh_Render(holder)\n"
            "return K.FixedShaderBinding_getDiffuseTexture(K.SceneMesh_getLocalShaderOptions(holder))"},
        {"local v = function() return K.Vector3(0, 0, 0) end\n"
         "holder = K.ScreenParticleEmitter(picture, 0, 0, 2, 4, v(), v(), v(), v())\n"
         "part = K.ScreenParticleEmitter_getEmitter(holder)",
            "K.ParticleEmitter_getParticleTexture(part)",
            "K.ScreenParticleEmitter_Update(holder); K.ScreenMesh_Render(K.Entity_getChildAtIndex(holder, 0))\n"
            "return K.ParticleEmitter_getParticleTexture(part)"},
    };
    ASSERT_EQ(lua.run("shader = K.FixedShader(); material = K.Material('textured')\n"
                      "K.Material_addShader(material, shader, K.FixedShader_createBinding(shader))"),
        "");
    for (const Case& c : cases) {
        ASSERT_EQ(lua.run(c.setup), "") << c.setup;
        ASSERT_EQ(lua.compare(std::string(c.texture) + " ~= nil", "true"), "ok") << c.setup;
        ASSERT_EQ(lua.run(std::string("K.MaterialManager_deleteTexture(hubMm, ") + c.texture + ")"), "") << c.setup;
        EXPECT_EQ(lua.compare(std::string("(function() ") + c.use + " end)()", "nil"), "ok") << c.setup;
        EXPECT_EQ(lua.run("K.delete_EventDispatcher(holder)"), "") << c.setup;
    }
    EXPECT_EQ(lua.run("K.delete_Material(material); K.delete_FixedShader(shader)"), "");
}

// What an engine object owns cannot become a second owner's through a getter's handle, but for
// a mesh, which each of its owners watches: when one deletes it, the others draw an empty mesh
// of their own.
TEST_F(RenderOwnership, AnOwnedPartHandedToASecondOwnerIsRefused)
{
    ASSERT_EQ(lua.run("sceneMesh = K.ScenePrimitive(0, 1, 1, 1); screenMesh = K.ScreenShape(1, 10, 10)\n"
                      "box = K.Mesh(0); K.Mesh_createBox(box, 1, 1, 1); K.Mesh_setVertexBuffer(box, K.VertexBuffer())\n"
                      "other = K.Mesh(0); shader = K.FixedShader(); first = K.Material('first')\n"
                      "K.Material_addShader(first, shader, K.FixedShader_createBinding(shader))\n"
                      "second = K.Material('second')"),
        "");
    struct Case {
        const char* handOver;
        const char* error;
    };
    const Case cases[] = {
        {"K.Mesh_addPolygon(other, K.Mesh_getPolygon(box, 0))",
            "bad argument #2 to 'Mesh_addPolygon' (the object belongs to another owner)"},
        {"K.Mesh_setVertexBuffer(other, K.Mesh_getVertexBuffer(box))",
            "bad argument #2 to 'Mesh_setVertexBuffer' (the object belongs to another owner)"},
        {"K.Material_addShader(second, shader, K.Material_getShaderBinding(first, 0))",
            "bad argument #3 to 'Material_addShader' (the object belongs to another owner)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lua.errorOf(c.handOver), c.error);
    lua.expectAll({
        {"K.Mesh_getPolygonCount(other)", "0"},
        {"K.Mesh_hasVertexBuffer(other)", "false"},
        {"K.Material_getNumShaders(second)", "0"},
    });

    ASSERT_EQ(lua.run("taker = K.SceneMesh_SceneMeshFromMesh(K.ScreenMesh_getMesh(screenMesh))\n"
                      "sharer = K.ScreenMesh_ScreenMeshWithMesh(K.SceneMesh_getMesh(sceneMesh))\n"
                      "K.delete_SceneMesh(taker); K.delete_SceneMesh(sceneMesh)\n"
                      "K.ScreenMesh_Render(screenMesh); K.ScreenShape_setShapeSize(screenMesh, 20, 20)\n"
                      "K.ScreenMesh_Render(sharer)"),
        "");
    lua.expectAll({
        {"K.Mesh_getPolygonCount(K.ScreenMesh_getMesh(screenMesh))", "1"},
        {"K.Mesh_getPolygonCount(K.ScreenMesh_getMesh(sharer))", "0"},
    });
    EXPECT_EQ(lua.run("K.delete_ScreenEntity(sharer); K.delete_ScreenEntity(screenMesh); K.delete_Mesh(box)\n"
                      "K.delete_Mesh(other); K.delete_Material(first); K.delete_Material(second)\n"
                      "K.delete_FixedShader(shader)"),
        "");
}

// Bones let go of a parent, a child or a track's target deleted elsewhere; a skeleton's bones
// deleted through its entity tree read null, and the skeleton, its skin and its end go on.
TEST_F(RenderOwnership, BonesDeletedWhileOthersReferToThemAreLetGoOf)
{
    ASSERT_EQ(lua.run("parent = K.Bone('parent'); child = K.Bone('child'); leaf = K.Bone('leaf')\n"
                      "K.Bone_setParentBone(child, parent); K.Bone_addChildBone(parent, child)\n"
                      "K.Bone_addChildBone(child, leaf); K.Bone_setParentBone(leaf, child)\n"
                      "track = K.BoneTrack(parent, 1); K.BoneTrack_Play(track)\n"
                      "K.delete_Bone(parent); K.delete_Bone(leaf)\n"
                      "K.BoneTrack_Update(track); K.Bone_getFullRestMatrix(child)"),
        "");
    lua.expectAll({
        {"K.Bone_getParentBone(child)", "nil"},
        {"K.Bone_getNumChildBones(child)", "0"},
        {"K.Bone_getChildBone(child, 0)", "nil"},
    });
    EXPECT_EQ(lua.run("K.delete_BoneTrack(track); K.delete_Bone(child)"), "");

    std::vector<KorvTest::BoneSpec> bones{KorvTest::BoneSpec("root"), KorvTest::BoneSpec("arm", 0)};
    folder.write("two.skeleton", KorvTest::skeletonFile(bones));
    ASSERT_EQ(
        lua.run("skeleton = K.Skeleton('" + folder.file("two.skeleton")
            + "')\n"
              "skinned = K.SceneMesh_SceneMeshFromMesh(K.Mesh(1)); local polygon = K.Polygon()\n"
              "for i = 1, 3 do K.Vertex_addBoneAssignment(K.Polygon_addVertex(polygon, i, 0, 0, 0, 0), 0, 1) end\n"
              "K.Mesh_addPolygon(K.SceneMesh_getMesh(skinned), polygon); K.SceneMesh_setSkeleton(skinned, skeleton)\n"
              "local bonesEntity = K.Entity_getChildAtIndex(skeleton, 0)\n"
              "K.Entity_set_ownsChildren(bonesEntity, true); K.delete_Entity(bonesEntity)\n"
              "K.SceneMesh_renderMeshLocally(skinned); K.Skeleton_Update(skeleton)\n"
              "K.Skeleton_enableBoneLabels(skeleton, '', 12, 1, K.Color(1, 1, 1, 1))"),
        "");
    lua.expectAll({
        {"K.Skeleton_getNumBones(skeleton)", "2"},
        {"K.Skeleton_getBone(skeleton, 0)", "nil"},
        {"K.Bone_getName(K.Skeleton_getBone(skeleton, 1))", "'arm'"},
        {"K.Bone_getParentBone(K.Skeleton_getBone(skeleton, 1))", "nil"},
        {"K.Skeleton_getBoneByName(skeleton, 'root')", "nil"},
    });
    EXPECT_EQ(lua.run("K.delete_Skeleton(skeleton); K.SceneMesh_renderMeshLocally(skinned)\n"
                      "K.delete_SceneMesh(skinned)"),
        "");
}

// A vertex handle ends with its vertex, which its polygon frees on removal, and so do the
// handles of what lies in it; a particle whose body a script deleted stands still.
TEST_F(RenderOwnership, HandlesOfVerticesEndWithThemAndParticlesOutliveTheirBodies)
{
    ASSERT_EQ(lua.run("polygon = K.Polygon(); removed = K.Polygon_addVertex(polygon, 1, 2, 3, 0, 0)\n"
                      "K.Vertex_addBoneAssignment(removed, 0, 1)\n"
                      "assignment = K.Vertex_getBoneAssignment(removed, 0); normal = K.Vertex_get_normal(removed)\n"
                      "K.Polygon_addVertex(polygon, 4, 5, 6, 0, 0); kept = K.Polygon_getVertex(polygon, 1)\n"
                      "K.Polygon_removeVertex(polygon, 0)"),
        "");
    lua.expectAll({
        {"K.Vector3_get_x(kept)", "4"},
        {"K.Polygon_getVertexCount(polygon)", "1"},
    });
    for (const char* use : {"K.Vector3_get_x(removed)", "K.Vector3_get_x(normal)"})
        EXPECT_EQ(lua.errorOf(use), "bad argument #1 to 'Vector3_get_x' (Vector3 expected, got null handle)") << use;
    EXPECT_EQ(lua.errorOf("K.Vertex_getNumBoneAssignments(removed)"),
        "bad argument #1 to 'Vertex_getNumBoneAssignments' (Vertex expected, got null handle)");
    ASSERT_EQ(lua.run("K.delete_Polygon(polygon)"), "");
    EXPECT_EQ(
        lua.errorOf("K.Vector3_get_y(kept)"), "bad argument #1 to 'Vector3_get_y' (Vector3 expected, got null handle)");

    ASSERT_EQ(
        lua.run("local v = function() return K.Vector3(0, 1, 0) end\n"
                "emitter = K.SceneParticleEmitter('', 0, 0, 1, 3, v(), v(), v(), v())\n"
                "K.delete_Entity(K.Entity_getChildAtIndex(emitter, 0))\n"
                "part = K.SceneParticleEmitter_getEmitter(emitter)\n"
                "K.SceneParticleEmitter_Update(emitter); K.ParticleEmitter_Trigger(part)\n"
                "K.ParticleEmitter_setParticleCount(part, 2); K.ParticleEmitter_setParticleVisibility(part, true)\n"
                "K.ParticleEmitter_resetParticle(part, K.ParticleEmitter_getParticleAtIndex(part, 0))"),
        "");
    EXPECT_EQ(lua.compare("K.Entity_getNumChildren(emitter)", "2"), "ok");
    EXPECT_EQ(lua.run("K.delete_SceneParticleEmitter(emitter)"), "");
}

// Members that make a new object for the caller hand it over in a handle the script owns.
TEST_F(RenderOwnership, NewObjectsOfFactoriesAreTheScripts)
{
    folder.write("two.mat", "<file><materials><material name='one'/><material name='two'/></materials></file>");
    ASSERT_EQ(lua.run("image = K.Renderer_renderScreenToImage(renderer)\n"
                      "made = {\n"
                      "    K.Renderer_createTexture(renderer, 2, 2, nil, false, false),\n"
                      "    K.Renderer_createFramebufferTexture(renderer, 2, 2),\n"
                      "    K.MaterialManager_createFramebufferTexture(mm, 2, 2, 0),\n"
                      "}\n"
                      "for _, t in ipairs(K.Renderer_createRenderTextures(renderer, nil, nil, 2, 2, false)) do\n"
                      "    made[#made + 1] = t\n"
                      "end\n"
                      "for _, m in ipairs(K.MaterialManager_loadMaterialsFromFile(mm, '"
                  + folder.file("two.mat")
                  + "')) do\n"
                    "    made[#made + 1] = m\n"
                    "end"),
        "");
    EXPECT_EQ(lua.compare("#made", "7"), "ok");
    EXPECT_EQ(lua.compare("borrowed(image)", "false"), "ok");
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(lua.compare("borrowed(made[" + std::to_string(i) + "])", "false"), "ok") << i;
    EXPECT_EQ(lua.run("for _, object in ipairs(made) do K.delete_Resource(object) end\n"
                      "K.delete_Image(image)"),
        "");
}

} // namespace
