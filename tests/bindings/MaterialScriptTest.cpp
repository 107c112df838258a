/*
 * Drives the Lua bindings for materials, shaders, shader bindings, textures and images, and checks
 * the results as Lua values, error texts and drawn pixels. Most tests take their Lua state, the
 * globals `mm` and `renderer` and the drawing helpers from a shared fixture; the image swap test
 * makes do with a bare Lua state. Globals set by one run call are used by the later ones of the
 * same test, so the steps can't be reordered freely. A script that succeeds gives an empty string,
 * so a failed run shows its error message in the assertion. Much of the checking is about
 * ownership: which handle may delete an object, and what a handle answers once the object is gone.
 */
#include "KorvScriptBytes.h"
#include "ScriptRenderingFixture.h"

#include <gtest/gtest.h>

#include <string>

using KorvTest::ScriptRendering;

namespace {

// A material built by script, with a fixed-function pass whose binding holds a drawn texture.
TEST_F(ScriptRendering, MaterialOfAFixedPassDrawsItsBindingsTexture)
{
    // The image is filled with red 1, green 1, blue 0, so the texture is yellow. The material has
    // to be applied before drawMesh, or the quad would be drawn without it.
    ASSERT_EQ(lua.run(R"(
        image = K.Image('none'); K.Image_createEmpty(image, 4, 4); K.Image_fill(image, 1, 1, 0, 1)
        yellow = K.MaterialManager_createTextureFromImage(mm, image)
        shader = K.FixedShader()
        binding = K.FixedShaderBinding(shader)
        K.FixedShaderBinding_addTexture(binding, 'diffuse', yellow)
        material = K.Material('yellow')
        K.Material_addShader(material, shader, binding)
        begin2D(0, 0, 0)
        square = quad(0, 0, 40, 40)
        K.Renderer_applyMaterial(renderer, material, K.Material_getShaderBinding(material, 0), 0)
        drawMesh(square)
    )"),
        "");
    // The quad spans 0 to 40 on both axes: (20, 20) lies inside it and must be yellow, (60, 60)
    // lies outside and must have no red.
    EXPECT_EQ(pixelAt(20, 20).r, 255);
    EXPECT_EQ(pixelAt(20, 20).g, 255);
    EXPECT_EQ(pixelAt(20, 20).b, 0);
    EXPECT_EQ(pixelAt(60, 60).r, 0);
    // One shader was added, so index 0 is the last valid one. Index 1 answers nil instead of
    // raising an error.
    lua.expectAll({
        {"K.Material_getNumShaders(material)", "1"},
        {"K.Shader_getType(K.Material_getShader(material, 0))", "0"},
        {"K.Material_getShader(material, 1)", "nil"},
        {"K.Material_getShaderBinding(material, 1)", "nil"},
        {"K.Material_getShaderRenderTarget(material, 0)", "nil"},
    });
    // The material took the binding over: the handle follows it as a borrowed one, so collecting
    // it deletes nothing a second time, and it is cleared when the material deletes the binding.
    EXPECT_EQ(lua.compare("borrowed(binding)", "true"), "ok");
    // `binding` is still held by the script here, which lets the next call show that its handle
    // was cleared and now gives an error instead of reaching a deleted object.
    ASSERT_EQ(lua.run("K.delete_Material(material)"), "");
    EXPECT_NE(lua.errorOf("K.FixedShaderBinding_getDiffuseTexture(binding)").find("null handle"), std::string::npos);
    // collectgarbage() runs a full cycle, so the dropped handle is finalized at this point, after
    // the binding itself is already gone.
    ASSERT_EQ(lua.run("binding = nil; collectgarbage()"), "");
    // The material was deleted above, and deleting it again through the same variable must pass
    // without an error.
    ASSERT_EQ(lua.run("K.delete_Material(material)\n"
                      "K.MaterialManager_deleteTexture(mm, yellow); K.delete_Mesh(square); K.delete_Image(image)"),
        "");
}

TEST_F(ScriptRendering, MaterialsAndShadersKeepNamesCountsAndTheManagersRegistry)
{
    // Neither the unknown shader name nor the material file that does not exist raises an error:
    // both materials simply end up with no shaders.
    ASSERT_EQ(lua.run("plain = K.Material(''); named = K.Material('stone')\n"
                      "shader = K.FixedShader(); K.Shader_setName(shader, 'flat')\n"
                      "K.MaterialManager_registerShader(mm, shader)\n"
                      "made = K.MaterialManager_createMaterial(mm, 'made', 'no such shader')\n"
                      "K.Material_loadMaterial(named, 'no/such/file.mat')"),
        "");
    // Registering `shader` is the only thing that adds to the manager's list, so the count is 1
    // and index 1 is nil. The handle of `made` is not borrowed although the manager created it, so
    // the script has to delete it at the end.
    lua.expectAll({
        {"K.Material_getName(plain)", "''"},
        {"K.Material_getName(named)", "'stone'"},
        {"K.Material_getNumShaders(named)", "0"},
        {"K.MaterialManager_getNumShaders(mm)", "1"},
        {"K.Shader_getName(K.MaterialManager_getShaderByIndex(mm, 0))", "'flat'"},
        {"K.MaterialManager_getShaderByIndex(mm, 1)", "nil"},
        {"K.Material_getNumShaders(made)", "0"},
        {"K.Material_getName(made)", "'made'"},
        {"borrowed(made)", "false"},
    });
    // Field setters convert instead of refusing. 'x' is no number and is stored as 0, while 0 is a
    // true value in Lua, so screenShader becomes true.
    ASSERT_EQ(lua.run("K.Material_setName(named, 'marble'); K.Material_set_blendingMode(named, 2)\n"
                      "K.Shader_set_numSpotLights(shader, 'x'); K.Shader_set_screenShader(shader, 0)"),
        "");
    lua.expectAll({
        {"K.Material_getName(named)", "'marble'"},
        {"K.Material_get_blendingMode(named)", "2"},
        {"K.Shader_get_numSpotLights(shader)", "0"},
        {"K.Shader_get_screenShader(shader)", "true"},
    });
    // No function yields an XML node, so the XML readers refuse every handle.
    EXPECT_NE(
        lua.errorOf("K.MaterialManager_materialFromXMLNode(mm, named)").find("TiXmlNode expected"), std::string::npos);
    ASSERT_EQ(lua.run("K.delete_Material(plain); K.delete_Material(named); K.delete_Material(made)"), "");
}

// A local parameter refers to the object given as its place and keeps no value of its own, so a
// write through the parameter shows in that object.
TEST_F(ScriptRendering, LocalParametersReadAndWriteTheirPlace)
{
    // Setting `tint` changes `colour`, and setting `amount` changes `place`. getColor returns a
    // copy, so giving its red the value 0.9 leaves `colour` at 0.5. The globals also keep both
    // places reachable for Lua's collector while the parameters refer to them.
    ASSERT_EQ(lua.run("shader = K.FixedShader(); binding = K.ShaderBinding(shader)\n"
                      "colour = K.Color(0, 0, 0, 1); tint = K.ShaderBinding_addLocalParam(binding, 'tint', colour)\n"
                      "place = K.Vector2(0, 0); amount = K.ShaderBinding_addLocalParam(binding, 'amount', place)\n"
                      "K.LocalShaderParam_setColor(tint, K.Color(0.5, 0.25, 1, 1))\n"
                      "K.LocalShaderParam_setVector2(amount, K.Vector2(0.5, 0))\n"
                      "copy = K.LocalShaderParam_getColor(tint); K.Color_set_r(copy, 0.9)"),
        "");
    // Parameters are numbered from 0 in the order they were added: 'amount' is at index 1 and
    // index 2 is past the end. Lookups by an unknown name give nil too.
    lua.expectAll({
        {"K.Color_get_r(colour)", "0.5"},
        {"K.Color_get_g(K.LocalShaderParam_getColor(tint))", "0.25"},
        {"K.Vector2_get_x(K.LocalShaderParam_getVector2(amount))", "0.5"},
        {"K.Vector2_get_x(place)", "0.5"},
        {"K.ShaderBinding_getNumLocalParams(binding)", "2"},
        {"K.LocalShaderParam_get_name(K.ShaderBinding_getLocalParam(binding, 1))", "'amount'"},
        {"K.ShaderBinding_getLocalParam(binding, 2)", "nil"},
        {"K.LocalShaderParam_get_name(K.ShaderBinding_getLocalParamByName(binding, 'tint'))", "'tint'"},
        {"K.ShaderBinding_getLocalParamByName(binding, 'none')", "nil"},
        {"K.ShaderBinding_getTexture(binding, 'none')", "nil"},
        {"K.ShaderBinding_getNumInTargetBindings(binding)", "0"},
        {"K.ShaderBinding_getInTargetBinding(binding, 0)", "nil"},
        {"K.ShaderBinding_getOutTargetBinding(binding, 0)", "nil"},
        {"K.ShaderBinding_getRenderTargetBinding(binding, 0)", "nil"},
    });
    // The first write left y at 0, so reading 4 shows that the second component is written as
    // well.
    ASSERT_EQ(lua.run("K.LocalShaderParam_setVector2(amount, K.Vector2(3, 4))"), "");
    EXPECT_EQ(lua.compare("K.Vector2_get_y(K.LocalShaderParam_getVector2(amount))", "4"), "ok");
    // Lua turns a number into a string, so 42 becomes the name '42'. A table has no such
    // conversion and leaves an empty name, again without an error.
    ASSERT_EQ(lua.run("K.LocalShaderParam_set_name(tint, 42)"), "");
    EXPECT_EQ(lua.compare("K.LocalShaderParam_get_name(tint)", "'42'"), "ok");
    ASSERT_EQ(lua.run("K.LocalShaderParam_set_name(tint, {})"), "");
    EXPECT_EQ(lua.compare("K.LocalShaderParam_get_name(tint)", "''"), "ok");

    // A byte buffer as the place must have room for the kind it is declared to hold.
    ASSERT_EQ(lua.run("image = K.Image('none'); K.Image_createEmpty(image, 10, 1)\n"
                      "roomyPlace = K.Image_getPixelsInRect(image, 0, 0, 6, 1)\n"
                      "roomy = K.ShaderBinding_addLocalParam(binding, 'roomy', roomyPlace, 3)\n"
                      "K.LocalShaderParam_setVector3(roomy, K.Vector3(1, 0.5, 0.25))"),
        "");
    // A pixel takes 4 bytes. The six pixels used for `roomy` give exactly the 24 bytes needed, and
    // five pixels give only 20.
    EXPECT_NE(
        lua.errorOf("K.ShaderBinding_addLocalParam(binding, 'small', K.Image_getPixelsInRect(image, 0, 0, 5, 1), 3)")
            .find("24 bytes needed, the buffer holds 20"),
        std::string::npos);
    EXPECT_EQ(lua.compare("K.Vector3_get_y(K.LocalShaderParam_getVector3(roomy))", "0.5"), "ok");
    ASSERT_EQ(lua.run("K.delete_Image(image)"), "");

    // addParam accepts the call, yet the fixed binding still counts no local parameters. `made`
    // comes back as an owned handle, so it is deleted by hand below.
    ASSERT_EQ(lua.run("fixed = K.FixedShaderBinding(shader); made = K.FixedShader_createBinding(shader)\n"
                      "K.FixedShaderBinding_addParam(fixed, 'Number', 'x', '1')"),
        "");
    lua.expectAll({
        {"K.FixedShaderBinding_getDiffuseTexture(fixed)", "nil"},
        {"borrowed(made)", "false"},
        {"K.ShaderBinding_getNumLocalParams(fixed)", "0"},
    });
    ASSERT_EQ(lua.run("K.delete_ShaderBinding(made)"), "");
}

TEST_F(ScriptRendering, CubeMapsAndNewTexturesFromScripts)
{
    // The clamp flag is the last argument. `t` leaves it out and is not clamped; `clamped` passes
    // 0, which Lua counts as true.
    ASSERT_EQ(lua.run("t = K.MaterialManager_createNewTexture(mm, 64, 64, 1)\n"
                      "clamped = K.MaterialManager_createNewTexture(mm, 8, 8, true, false, 0)\n"
                      "resource = K.Cubemap(t, t, t, t, t, t)\n"
                      "drawn = K.Renderer_createCubemap(renderer, t, t, t, t, t, t)"),
        "");
    lua.expectAll({
        {"K.Texture_get_clamp(t)", "false"},
        {"K.Texture_get_clamp(clamped)", "true"},
        {"drawn ~= nil", "true"},
    });
    // A cube map takes six textures, so with one given the error names the second argument as the
    // first one missing.
    EXPECT_NE(lua.errorOf("K.Cubemap(t)").find("bad argument #2"), std::string::npos);

    // A texture's own bytes go back into it; a smaller buffer is refused.
    ASSERT_EQ(lua.run("K.Texture_setTextureData(t, K.Texture_getTextureData(t))"), "");
    // `t` needs 64 * 64 * 4 = 16384 bytes, while the buffer of the 8 by 8 texture holds 8 * 8 * 4
    // = 256.
    EXPECT_NE(lua.errorOf("K.Texture_setTextureData(t, K.Texture_getTextureData(clamped))").find("16384 bytes needed"),
        std::string::npos);
    // The cube maps go first, while the textures they were made from still exist.
    ASSERT_EQ(lua.run("K.delete_Cubemap(drawn); K.delete_Cubemap(resource)\n"
                      "K.MaterialManager_deleteTexture(mm, t); K.MaterialManager_deleteTexture(mm, clamped)"),
        "");
}

TEST_F(ScriptRendering, ATextureTheManagerKeepsIsNotDeletedThroughItsHandle)
{
    // `kept = t` copies a reference, so both names stand for one handle, while `again` is a
    // separate handle to the same texture. delete_Texture clears the first handle and leaves the
    // texture to the manager.
    ASSERT_EQ(lua.run("t = K.MaterialManager_createNewTexture(mm, 2, 2); kept = t\n"
                      "holder = K.ScreenMesh('none'); K.ScreenMesh_setTexture(holder, t)\n"
                      "again = K.ScreenMesh_getTexture(holder); K.delete_Texture(t)"),
        "");
    EXPECT_EQ(lua.errorOf("K.Texture_getWidth(kept)"),
        "bad argument #1 to 'Texture_getWidth' (Texture expected, got null handle)");
    // `again` still reads the width of 2 after a reload, and only deleteTexture on the manager
    // ends the texture's life.
    EXPECT_EQ(lua.run("K.MaterialManager_reloadTextures(mm); assert(K.Texture_getWidth(again) == 2)\n"
                      "K.MaterialManager_deleteTexture(mm, again); K.delete_ScreenEntity(holder)"),
        "")
        << "the manager's texture is whole until the manager deletes it";
}

TEST_F(ScriptRendering, MeshesLetGoOfATextureTheManagerDeleted)
{
    // Both kinds of mesh refer to the same texture when the manager deletes it. Each must then
    // answer nil instead of handing out a pointer to the deleted texture.
    ASSERT_EQ(lua.run("t = K.MaterialManager_createNewTexture(mm, 2, 2)\n"
                      "flat = K.ScreenMesh('none'); K.ScreenMesh_setTexture(flat, t)\n"
                      "solid = K.SceneMesh('none'); K.SceneMesh_setTexture(solid, t)\n"
                      "K.MaterialManager_deleteTexture(mm, t)"),
        "");
    lua.expectAll({
        {"K.ScreenMesh_getTexture(flat)", "nil"},
        {"K.SceneMesh_getTexture(solid)", "nil"},
    });
    // The meshes are deleted after their texture, so their cleanup must not depend on it.
    EXPECT_EQ(lua.run("K.delete_ScreenEntity(flat); K.delete_SceneEntity(solid)"), "");
}

TEST(ScriptImageSwap, SwapExchangesTheFirstIntegersOfTwoBuffers)
{
    KorvTest::LuaTestState lua;
    // Each 1 by 1 rectangle gives a buffer of 4 bytes, the size of the one integer that is
    // swapped, so the swap exchanges a whole pixel.
    ASSERT_EQ(lua.run("image = K.Image('none'); K.Image_createEmpty(image, 2, 1)\n"
                      "K.Image_setPixel(image, 0, 0, 1, 0, 0, 1); K.Image_setPixel(image, 1, 0, 0, 0, 1, 1)\n"
                      "red = K.Image_getPixelsInRect(image, 0, 0, 1, 1)\n"
                      "blue = K.Image_getPixelsInRect(image, 1, 0, 1, 1)\n"
                      "K.Image_swap(image, red, blue)"),
        "");
    // The cast is unchecked, so the named global must hold a byte buffer handle.
    auto bytesOf = [&](const char* name) {
        return static_cast<Korvid::Script::ScriptBytes*>(lua.wordOf(name))->data();
    };
    // The bytes of a pixel run red, green, blue, alpha. `red` began with 255 at index 0 and must
    // now have 255 at index 2.
    EXPECT_EQ(bytesOf("red")[2], 255) << "red now holds the blue pixel";
    EXPECT_EQ(bytesOf("blue")[0], 255);
    // An empty rectangle yields a buffer of 0 bytes, which is refused before anything is swapped.
    EXPECT_NE(lua.errorOf("K.Image_swap(image, red, K.Image_getPixelsInRect(image, 0, 0, 0, 0))")
                  .find("4 bytes needed, the buffer holds 0"),
        std::string::npos);
    EXPECT_NE(lua.errorOf("K.Image_swap(image, red, image)").find("ScriptBytes expected"), std::string::npos);
    ASSERT_EQ(lua.run("K.delete_Image(image)"), "");
}

} // namespace
