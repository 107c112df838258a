// A count a script sets on an engine object is never trusted past what the object holds: for
// each field the engine reads as a count of something it holds, a script gives a value that
// disagrees with the object, then calls every engine entry that reads it; each entry keeps to
// what is held and the script goes on.

#include "../render/GLTestScene.h"
#include "../scene/ScenePixelFixture.h"
#include "KorvLuaTestState.h"
#include "KorvScriptBytes.h"
#include "KorvScriptHandle.h"
#include "KorvTestSupport.h"
#include "KorvcoreClasses.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

namespace {

using KorvTest::NearColor;

// The first light's diffuse colour, as the shader module hands it over.
const char* const LIGHT_COLOUR_FRAGMENT = "void main() { gl_FragColor = vec4(gl_LightSource[0].diffuse.rgb, 1.0); }";

class ScriptCounts;

struct CountCase {
    // The field and the disagreement, as a test name.
    const char* name;
    // Script lines that build the object and give the field a value that disagrees with it.
    std::string inconsistent;
    // The engine entries that read the field.
    const char* uses;
    // What the entries must have given.
    std::function<void(ScriptCounts&)> expect;
};

std::ostream& operator<<(std::ostream& out, const CountCase& row)
{
    return out << row.name;
}

// The hub's GL renderer with a GLSL material `lit` whose one pass shows its first light's colour,
// a label `label` of the text "Hi" in a font of its own, and the script function `bboxOf(glyphs)`,
// which answers the box of the glyphs as Label_computeStringBbox writes it.
class ScriptCounts : public KorvTest::ScenePixels, public ::testing::WithParamInterface<CountCase> {
protected:
    void SetUp() override
    {
        ScenePixels::SetUp();
        Korvid::Material* lit = material("lit", KorvTest::PASS_THROUGH_VERTEX, LIGHT_COLOUR_FRAGMENT);
        ASSERT_NE(lit, nullptr);
        Korvid::Script::pushBorrowed(
            lua.L, Korvid::Script::toWord<Korvid::Material>(lit), &Korvid::Script::scriptClass<Korvid::Material>);
        lua_setglobal(lua.L, "lit");
        ASSERT_EQ(lua.run("font = K.Font('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf')\n"
                          "label = K.Label(font, 'Hi', 20, 0)\n"
                          "function bboxOf(glyphs)\n"
                          "    local box = K.Image_getPixelsInRect(label, 0, 0, 8, 1)\n"
                          "    K.Label_computeStringBbox(label, glyphs, box)\n"
                          "    return box\n"
                          "end"),
            "");
    }

    void TearDown() override
    {
        EXPECT_EQ(lua.run("if scene then K.delete_Scene(scene) end"), "");
        ScenePixels::TearDown();
    }

public:
    using ScenePixels::centre;
    using ScenePixels::frame;

    // The box that the script's global `name` holds, as Label_computeStringBbox wrote it.
    FT_BBox box(const char* name)
    {
        FT_BBox read{};
        const auto* bytes = static_cast<Korvid::Script::ScriptBytes*>(lua.wordOf(name));
        if (bytes && bytes->size() >= sizeof read)
            std::memcpy(&read, bytes->data(), sizeof read);
        return read;
    }

    KorvTest::LuaTestState lua;
};

// A primitive with the material `lit` ahead of the camera, lit by one point light.
const std::string kLitBox = "scene = K.Scene(); K.Scene_set_ownsChildren(scene, true)\n"
                            "local box = K.ScenePrimitive(5, 2, 2)\n"
                            "K.Entity_setPosition(box, 0, 0, -5); K.SceneMesh_setMaterial(box, lit)\n"
                            "K.Scene_addEntity(scene, box)\n"
                            "local light = K.SceneLight(0, scene, 1)\n"
                            "K.SceneLight_setLightColor(light, 1, 0.5, 0); K.Entity_setPosition(light, 0, 0, -2)\n"
                            "K.Scene_addLight(scene, light)\n";

// The material applied as a script would; the frame applies it again as it draws the primitive.
const char* const kApply =
    "local renderer = K.CoreServices_getRenderer(K.CoreServices_getInstance())\n"
    "K.Renderer_applyMaterial(renderer, lit, K.Material_getShaderBinding(lit, 0), 0); K.Renderer_clearShader(renderer)";

void expectSameBox(const FT_BBox& box, const FT_BBox& expected)
{
    EXPECT_EQ(box.xMin, expected.xMin);
    EXPECT_EQ(box.xMax, expected.xMax);
    EXPECT_EQ(box.yMin, expected.yMin);
    EXPECT_EQ(box.yMax, expected.yMax);
}

void expectLitByTheLight(ScriptCounts& test)
{
    test.frame();
    EXPECT_THAT(test.centre(), NearColor(1, 0.5, 0)) << "the area light keeps the first slot";
}

const CountCase kCases[] = {
    {"GlyphDataNumGlyphsOverNoGlyphs", "glyphs = K.GlyphData(); K.GlyphData_set_num_glyphs(glyphs, 3)",
        "K.Label_renderGlyphs(label, glyphs); box = bboxOf(glyphs)",
        [](ScriptCounts& test) { expectSameBox(test.box("box"), FT_BBox{}); }},
    {"GlyphDataNumGlyphsPastTheGlyphsLaidOut",
        "glyphs = K.GlyphData(); K.Label_precacheGlyphs(label, 'Hi', glyphs); laid = bboxOf(glyphs)\n"
        "K.GlyphData_set_num_glyphs(glyphs, 1000)",
        "K.Label_renderGlyphs(label, glyphs); box = bboxOf(glyphs)",
        [](ScriptCounts& test) {
            const FT_BBox box = test.box("box"), laid = test.box("laid");
            EXPECT_GT(laid.xMax, laid.xMin + 10) << "two letters";
            expectSameBox(box, laid);
        }},
    {"GlyphDataTrailingAdvanceAtTheIntLimit",
        "glyphs = K.GlyphData(); K.Label_precacheGlyphs(label, 'Hi', glyphs); laid = bboxOf(glyphs)\n"
        "K.GlyphData_set_trailingAdvance(glyphs, 2147483647)",
        "box = bboxOf(glyphs)",
        [](ScriptCounts& test) {
            const FT_BBox box = test.box("box"), laid = test.box("laid");
            EXPECT_EQ(box.xMin, laid.xMin);
            EXPECT_EQ(box.xMax, laid.xMax + INT32_MAX) << "the advance is added, not wrapped";
        }},
    {"ShaderNumAreaLightsAtTheIntLimit",
        kLitBox
            + "K.Shader_set_numAreaLights(K.Material_getShader(lit, 0), 2147483647)\n"
              "K.Shader_set_numSpotLights(K.Material_getShader(lit, 0), 1)",
        kApply, expectLitByTheLight},
    {"ShaderNumSpotLightsAtTheIntLimit",
        kLitBox
            + "K.Shader_set_numAreaLights(K.Material_getShader(lit, 0), 1)\n"
              "K.Shader_set_numSpotLights(K.Material_getShader(lit, 0), 2147483647)",
        kApply, expectLitByTheLight},
};

TEST_P(ScriptCounts, EntriesReadingAFieldAScriptSetKeepToWhatTheObjectHolds)
{
    const CountCase& row = GetParam();
    ASSERT_EQ(lua.run(row.inconsistent), "");
    ASSERT_EQ(lua.run(row.uses), "");
    row.expect(*this);
}

INSTANTIATE_TEST_SUITE_P(EveryCountField, ScriptCounts, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

} // namespace
