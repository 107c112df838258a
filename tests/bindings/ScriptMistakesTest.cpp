// Script mistakes that used to take the whole game down: through the real modules each now
// ends in an argument error, or in nothing at all.

#include "KorvLuaTestState.h"
#include "KorvScriptBytes.h"
#include "KorvTestSupport.h"
#include "KorvWin32TestCore.h"

#include <gtest/gtest.h>

#include <iterator>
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

// A shader parameter reads and writes only the kind it was placed with: a vector or a colour
// for a place of that class, a declared kind (a Number when none is) for a byte buffer. Every
// other accessor is an argument error, and the place keeps its value.
TEST(ScriptMistakes, AShaderParameterReadsAndWritesOnlyTheKindOfItsPlace)
{
    LuaTestState lua;
    ASSERT_EQ(lua.run("binding = K.ShaderBinding(K.FixedShader())\n"
                      "image = K.Image('none'); K.Image_createEmpty(image, 1, 1)"),
        "");
    // A kernel of radius 4 is 40 bytes.
    const struct {
        const char* kind;
        const char* place;
        const char* declared;
    } places[] = {
        {"Number", "K.Image_createKernel(image, 4, 0)", ""},
        {"Vector2", "K.Image_createKernel(image, 4, 0)", ", 2"},
        {"Vector3", "K.Image_createKernel(image, 4, 0)", ", 3"},
        {"Vector2", "K.Vector2(0, 0)", ""},
        {"Vector3", "K.Vector3(0, 0, 0)", ""},
        {"Color", "K.Color(0, 0, 0, 0)", ""},
    };
    const struct {
        const char* kind;
        const char* value;
        const char* readBack;
    } accessors[] = {
        {"Number", "0.5", "K.LocalShaderParam_getNumber(p)"},
        {"Vector2", "K.Vector2(0.5, 0.25)", "K.Vector2_get_y(K.LocalShaderParam_getVector2(p))"},
        {"Vector3", "K.Vector3(0.5, 0.25, 0.125)", "K.Vector3_get_z(K.LocalShaderParam_getVector3(p))"},
        {"Color", "K.Color(0.5, 0.25, 0.125, 0.0625)", "K.Color_get_a(K.LocalShaderParam_getColor(p))"},
    };
    const char* const lastComponent[] = {"0.5", "0.25", "0.125", "0.0625"};
    for (const auto& place : places) {
        for (size_t a = 0; a < std::size(accessors); ++a) {
            const auto& accessor = accessors[a];
            const std::string kind = accessor.kind;
            SCOPED_TRACE(std::string(place.place) + place.declared + " with " + kind);
            const std::string add = std::string("place = ") + place.place
                + "; p = K.ShaderBinding_addLocalParam(binding, 'p', place" + place.declared + ")";
            ASSERT_EQ(lua.run(add), "");
            const std::string set = "K.LocalShaderParam_set" + kind + "(p, " + accessor.value + ")";
            if (kind == place.kind) {
                ASSERT_EQ(lua.run(set), "");
                EXPECT_EQ(lua.compare(accessor.readBack, lastComponent[a]), "ok");
                continue;
            }
            const std::string holds = std::string("the parameter holds a ") + place.kind + ", not a " + kind + ")";
            EXPECT_EQ(lua.errorOf(set), "bad argument #1 to 'LocalShaderParam_set" + kind + "' (" + holds);
            EXPECT_EQ(lua.errorOf("K.LocalShaderParam_get" + kind + "(p)"),
                "bad argument #1 to 'LocalShaderParam_get" + kind + "' (" + holds);
        }
    }
    // The colour's own value is untouched by the refused writes, and it is collected whole.
    ASSERT_EQ(lua.run("colour = K.Color(1, 1, 1, 1); p = K.ShaderBinding_addLocalParam(binding, 'p', colour)\n"
                      "pcall(K.LocalShaderParam_setVector3, p, K.Vector3(0, 0, 0))\n"
                      "pcall(K.LocalShaderParam_setNumber, p, 0)"),
        "");
    EXPECT_EQ(lua.compare("K.Color_get_r(colour)", "1"), "ok");
    EXPECT_EQ(lua.run("colour = nil; p = nil; collectgarbage()"), "");

    const struct {
        const char* call;
        const char* error;
    } refused[] = {
        {"K.ShaderBinding_addLocalParam(binding, 'q', K.Color(0, 0, 0, 0), 3)",
            "#4 to 'ShaderBinding_addLocalParam' (the place is a Color)"},
        {"K.ShaderBinding_addLocalParam(binding, 'q', K.Vector3(0, 0, 0), 2)",
            "#4 to 'ShaderBinding_addLocalParam' (the place is a Vector3)"},
        {"K.ShaderBinding_addLocalParam(binding, 'q', K.Image_createKernel(image, 4, 0), 4)",
            "#4 to 'ShaderBinding_addLocalParam' (a byte buffer holds a Number (1), a Vector2 (2) or a Vector3 (3))"},
        {"K.ShaderBinding_addLocalParam(binding, 'q', K.Image_createKernel(image, 4, 0), 0)",
            "#4 to 'ShaderBinding_addLocalParam' (a byte buffer holds a Number (1), a Vector2 (2) or a Vector3 (3))"},
        {"K.ShaderBinding_addLocalParam(binding, 'q', K.Image_createKernel(image, 0, 0), 3)",
            "#3 to 'ShaderBinding_addLocalParam' (24 bytes needed, the buffer holds 8)"},
    };
    for (const auto& mistake : refused)
        EXPECT_EQ(lua.errorOf(mistake.call), std::string("bad argument ") + mistake.error) << mistake.call;
    EXPECT_EQ(lua.compare("K.ShaderBinding_getNumLocalParams(binding)", "25"), "ok");
    EXPECT_EQ(lua.run("K.delete_Image(image)"), "");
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

// An empty rectangle of pixels, inside the image or not, is an empty buffer.
TEST(ScriptMistakes, AnEmptyRectangleOfPixelsIsAnEmptyBuffer)
{
    LuaTestState lua;
    ASSERT_EQ(lua.run("image = K.Image('none'); K.Image_createEmpty(image, 4, 4)"), "");
    for (const char* rectangle : {"0, 0, 0, 4", "0, 0, 4, 0", "2, 3, 0, 0", "9, 9, 0, 4"}) {
        ASSERT_EQ(lua.run(std::string("empty = K.Image_getPixelsInRect(image, ") + rectangle + ")"), "") << rectangle;
        EXPECT_EQ(static_cast<Korvid::Script::ScriptBytes*>(lua.wordOf("empty"))->size(), 0u) << rectangle;
        EXPECT_EQ(lua.errorOf("K.MaterialManager_createTexture(K.MaterialManager(), 1, 1, empty)"),
            "bad argument #4 to 'MaterialManager_createTexture' (4 bytes needed, the buffer holds 0)")
            << rectangle;
    }
    EXPECT_EQ(lua.run("K.delete_Image(image)"), "");
}

// A script on the window's core, which is the hub's.
class ScriptOnAWindow : public KorvTest::Win32CoreFixture {
protected:
    void SetUp() override
    {
        openCore(640, 480);
        // Away from where other windows open, since the system pointer really moves.
        SetWindowPos(view->hwnd, nullptr, 1000, 800, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ASSERT_EQ(lua.run("core = K.CoreServices_getCore(K.CoreServices_getInstance())"), "");
    }

    LuaTestState lua;
};

// The cursor goes no further than the window's edge, wherever a script warps it: the next mouse
// move measures its delta from there.
TEST_F(ScriptOnAWindow, ACursorWarpedAnywhereStopsAtTheWindowsEdge)
{
    const struct {
        const char* point;
        int dx, dy;
    } cases[] = {
        {"2^31 - 1, 2^31 - 1", 15 - 639, 20 - 479},
        {"2^31, 2^31", 15, 20},
        {"-2^31, 5", 15, 15},
        {"10, 20", 5, 0},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(lua.run(std::string("K.Core_warpCursor(core, ") + c.point + ")"), "") << c.point;
        core->handleMouseMove(MAKELPARAM(15, 20), 0);
        core->checkEvents();
        ASSERT_EQ(lua.run("delta = K.CoreInput_getMouseDelta(K.Core_getInput(core))"), "");
        EXPECT_EQ(lua.compare("K.Vector2_get_x(delta)", std::to_string(c.dx)), "ok") << c.point;
        EXPECT_EQ(lua.compare("K.Vector2_get_y(delta)", std::to_string(c.dy)), "ok") << c.point;
    }
}

} // namespace
