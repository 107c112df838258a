// Script mistakes that used to take the whole game down: through the real modules each now
// ends in an argument error, or in nothing at all.

#include "KorvLuaTestState.h"
#include "KorvTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using KorvTest::LuaTestState;

namespace {

// Raw data parameters take byte buffers with room for their values (or, for reals, a
// vector), never the object of another handle: writing there would overwrite it.
TEST(ScriptMistakes, RawDataParametersTakeOnlyPlacesMadeForTheirData)
{
    LuaTestState lua;
    ASSERT_EQ(lua.run("r = K.Resource(0); m = K.Matrix4(); v = K.Vector3(0, 0, 0)\n"
                      "image = K.Image('none'); K.Image_createEmpty(image, 8, 1)\n"
                      "int = K.Image_getPixelsInRect(image, 0, 0, 1, 1)\n"
                      "real = K.Image_getPixelsInRect(image, 0, 0, 2, 1)\n"
                      "square = K.Image_getPixelsInRect(image, 0, 0, 8, 1)\n"
                      "binding = K.ShaderBinding(K.FixedShader()); e = K.Entity()"),
        "");
    const struct {
        const char* call;
        const char* error;
    } refused[] = {
        {"K.Core_getScreenInfo(r, r, r)", "#1 to 'Core_getScreenInfo' (ScriptBytes expected, got Resource)"},
        {"K.Core_getScreenInfo(int, int, 3)", "#3 to 'Core_getScreenInfo' (userdata expected, got number)"},
        {"K.Matrix4_generalDeterminant(m, 27)",
            "#1 to 'Matrix4_generalDeterminant' (ScriptBytes expected, got Matrix4)"},
        {"K.Matrix4_generalDeterminant(square, 27)", "#2 to 'Matrix4_generalDeterminant' (at most 8 rows)"},
        {"K.Matrix4_generalDeterminant(real, 2)",
            "#1 to 'Matrix4_generalDeterminant' (32 bytes needed, the buffer holds 8)"},
        {"K.Matrix4_getEulerAngles(m, v, v, int)",
            "#4 to 'Matrix4_getEulerAngles' (8 bytes needed, the buffer holds 4)"},
        {"K.Matrix4_getEulerAngles(m, m, v, v)", "#2 to 'Matrix4_getEulerAngles' (ScriptBytes expected, got Matrix4)"},
        {"K.ShaderBinding_addLocalParam(binding, 'p', r)",
            "#3 to 'ShaderBinding_addLocalParam' (ScriptBytes expected, got Resource)"},
        {"K.ShaderBinding_addLocalParam(binding, 'p', K.Quaternion(1, 0, 0, 0))",
            "#3 to 'ShaderBinding_addLocalParam' (ScriptBytes expected, got Quaternion)"},
    };
    for (const auto& mistake : refused)
        EXPECT_EQ(lua.errorOf(mistake.call), std::string("bad argument ") + mistake.error) << mistake.call;

    EXPECT_EQ(lua.run("K.Core_getScreenInfo(int, int, int)\n"
                      "K.Matrix4_getEulerAngles(m, real, v, K.Vector2(0, 0))\n"
                      "K.Entity_setUserData(e, r); K.Entity_setUserData(e, K.Entity_getUserData(e))"),
        "");
    lua.expectAll({
        {"K.Matrix4_generalDeterminant(square, 2)", "0"},
        {"K.Matrix4_generalDeterminant(real, 0)", "0"},
        {"K.Entity_getUserData(e) ~= nil", "true"},
    });
    EXPECT_EQ(lua.run("K.delete_Entity(e); K.delete_Image(image)"), "");
}

// A shader parameter never reaches past its place: a declared kind the place cannot hold is
// refused, and an accessor of a larger kind reads the empty value and writes nothing.
TEST(ScriptMistakes, AShaderParameterStaysInsideItsPlace)
{
    LuaTestState lua;
    ASSERT_EQ(lua.run("binding = K.ShaderBinding(K.FixedShader()); place = K.Vector2(1, 2)\n"
                      "p = K.ShaderBinding_addLocalParam(binding, 'p', place)\n"
                      "K.LocalShaderParam_setColor(p, K.Color(7, 7, 7, 7))\n"
                      "K.LocalShaderParam_setVector3(p, K.Vector3(7, 7, 7))\n"
                      "solid = K.ShaderBinding_addLocalParam(binding, 'solid', K.Vector3(0, 0, 0), 2)"),
        "");
    lua.expectAll({
        {"K.Vector2_get_x(place)", "1"},
        {"K.Vector2_get_y(place)", "2"},
        {"K.Color_get_g(K.LocalShaderParam_getColor(p))", "1"},
        {"K.Vector3_get_z(K.LocalShaderParam_getVector3(p))", "0"},
        {"K.Vector2_get_y(K.LocalShaderParam_getVector2(p))", "2"},
        {"K.LocalShaderParam_getNumber(p)", "1"},
        {"K.LocalShaderParam_get_name(solid)", "'solid'"},
    });
    for (const char* call : {"K.ShaderBinding_addLocalParam(binding, 'q', place, 3)",
             "K.ShaderBinding_addLocalParam(binding, 'q', K.Vector3(0, 0, 0), 4)"}) {
        EXPECT_EQ(lua.errorOf(call),
            "bad argument #4 to 'ShaderBinding_addLocalParam' (the place is too small for that kind)")
            << call;
    }
    EXPECT_EQ(lua.compare("K.ShaderBinding_getNumLocalParams(binding)", "2"), "ok");
}

// Without a renderer there is nowhere to move the matrix to: nothing happens.
TEST(ScriptMistakes, AdjustingTheMatrixForChildrenWithoutARendererDoesNothing)
{
    LuaTestState lua;
    EXPECT_EQ(lua.run("e = K.ScreenEntity(); K.ScreenEntity_adjustMatrixForChildren(e)\n"
                      "K.Entity_adjustMatrixForChildren(e); K.delete_ScreenEntity(e)"),
        "");
}

// Sizes that would take the rest of the game's time stop at a cap.
TEST(ScriptMistakes, ACurveOutlineTakesAtMostItsCapOfPoints)
{
    LuaTestState lua;
    ASSERT_EQ(lua.run("curve = K.BezierCurve(); K.BezierCurve_addControlPoint2d(curve, 0, 0)\n"
                      "outline = K.ScreenCurve(curve, 2^31 - 1)"),
        "");
    EXPECT_EQ(lua.compare("K.Mesh_getVertexCount(K.ScreenMesh_getMesh(outline))", "16384"), "ok");
    EXPECT_EQ(lua.run("K.delete_ScreenCurve(outline)"), "");
}

// Segment counts stop at the mesh's cap, one log line each.
TEST(ScriptMistakes, PrimitivesTakeAtMostTheCapOfSegments)
{
    LuaTestState lua;
    const struct {
        const char* made;
        const char* polygons;
    } primitives[] = {
        {"K.ScenePrimitive(2, 1, 2^31 - 2, 4, 0, 0)", "2 * 255 * 4"},
        {"K.ScenePrimitive(2, 1, 2^40, 2^40, 0, 0)", "0"},
        {"K.ScenePrimitive(3, 1, 1, 1e9, 0, 0)", "4 * 256"},
        {"K.ScenePrimitive(4, 1, 1, 2^31 - 2, 0, 0)", "2 * 256"},
        {"K.ScenePrimitive(6, 2, 1, 4, 2^31 - 2, 0)", "2 * 4 * 256"},
    };
    for (const auto& primitive : primitives) {
        testing::internal::CaptureStderr();
        ASSERT_EQ(lua.run(std::string("p = ") + primitive.made), "") << primitive.made;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lua.compare("K.Mesh_getPolygonCount(K.SceneMesh_getMesh(p))", primitive.polygons), "ok")
            << primitive.made;
        EXPECT_LE(KorvTest::occurrences(log, "Primitive segments"), 1) << primitive.made;
        ASSERT_EQ(lua.run("K.delete_ScenePrimitive(p)"), "");
    }
    testing::internal::CaptureStderr();
    ASSERT_EQ(lua.run("m = K.Mesh(1); K.Mesh_createSphere(m, 1, 3, 2^31 - 1)"), "");
    EXPECT_EQ(KorvTest::occurrences(testing::internal::GetCapturedStderr(), "Primitive segments"), 1);
    EXPECT_EQ(lua.compare("K.Mesh_getPolygonCount(m)", "2 * 2 * 256"), "ok");
    ASSERT_EQ(lua.run("K.delete_Mesh(m)"), "");
}

// A label's pixel size stops at its cap, and its text at a width: the image stays small
// however large the size or long the text.
TEST(ScriptMistakes, ALabelStaysWithinItsCaps)
{
    LuaTestState lua;
    ASSERT_EQ(lua.run("K.FontManager_registerFont(K.CoreServices_getFontManager(K.CoreServices_getInstance()),\n"
                      "  'sans', '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf')\n"
                      "big = K.ScreenLabel('W', 2^31 - 1, 'sans')\n"
                      "long = K.ScreenLabel(string.rep('W', 2^20), 64, 'sans')\n"
                      "function image(label) return K.ScreenLabel_getLabel(label) end"),
        "");
    lua.expectAll({
        {"K.Label_getSize(image(big))", "1024"},
        {"K.Image_getHeight(image(big)) <= 2 * 1024", "true"},
        {"K.Image_getWidth(image(long)) > 1000", "true"},
        {"K.Image_getWidth(image(long)) <= 16384 + 2 * 64", "true"},
    });
    ASSERT_EQ(lua.run("K.Label_setSize(image(long), 2^31 - 1)"), "");
    EXPECT_EQ(lua.compare("K.Label_getSize(image(long))", "1024"), "ok");
    ASSERT_EQ(lua.run("K.delete_ScreenLabel(big); K.delete_ScreenLabel(long)"), "");
}

// Brush moves stop at the ends of the int range instead of overflowing.
TEST(ScriptMistakes, TheBrushStopsAtTheEndsOfTheIntRange)
{
    LuaTestState lua;
    ASSERT_EQ(lua.run("image = K.Image('none'); K.Image_createEmpty(image, 4, 4)\n"
                      "K.Image_moveTo(image, 2147483647, -2147483648); K.Image_move(image, 1, -1)"),
        "");
    lua.expectAll({
        {"K.Image_getBrushX(image)", "2147483647"},
        {"K.Image_getBrushY(image)", "-2147483648"},
    });
    ASSERT_EQ(lua.run("K.Image_move(image, -2147483648, 2147483647)"), "");
    lua.expectAll({
        {"K.Image_getBrushX(image)", "-1"},
        {"K.Image_getBrushY(image)", "-1"},
    });
    EXPECT_EQ(lua.run("K.delete_Image(image)"), "");
}

} // namespace
