/*
 * The first half checks what happens when a shader and its binding are added to a Material:
 * missing parameters are filled from the shader's declared defaults, and automatic ones are tied
 * to the renderer's state. The fixture installs a test renderer in the hub and supplies a shader
 * whose declarations each test chooses. The second half tests the parts beneath without a
 * material: render target and parameter lists of a binding, the fixed shader's texture handling,
 * and the parsing of typed values from text. Several tests capture stdout or stderr, because the
 * exact messages are part of the expected behaviour.
 */
#include "KorvFixedShader.h"
#include "KorvHubRenderer.h"
#include "KorvMaterial.h"
#include "KorvProgramParam.h"
#include "KorvShader.h"
#include "KorvShaderBinding.h"
#include "KorvTestShaders.h"
#include "KorvTextureRenderer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Korvid;

namespace {

// Parameters are declared test by test and must be in place before addShader, which reads them
// when the pass is added.
class ModuleShader : public KorvTest::RecordingShader {
public:
    // The value text is the default in its unparsed form. The fragment flag picks the list, which
    // matters because fragment declarations are handled before vertex ones.
    void declare(
        const char* name, const char* typeName, const char* valueText, bool isAuto = false, bool fragment = true)
    {
        ProgramParam param;
        param.name = name;
        param.typeName = typeName;
        param.valueText = valueText;
        param.isAuto = isAuto;
        (fragment ? fpParams : vpParams).push_back(param);
    }
};

// The hub's renderer is the test's for the length of a test.
class MaterialTest : public ::testing::Test {
protected:
    // Returns the entries recorded for a pass, written as name:type=text. The unchecked cast holds
    // only for bindings made by the recording shader, so a pass with another binding class must
    // not be passed here.
    static std::vector<std::string> addedTo(Material& material, unsigned int pass)
    {
        return static_cast<KorvTest::RecordingBinding*>(material.getShaderBinding(pass))->params;
    }

    // Declared before the hub guard, which takes its address; members are destroyed in reverse
    // order, so the guard goes while the renderer still exists.
    KorvTest::TextureRenderer renderer;
    KorvTest::HubRenderer installed{&renderer};
    // As a fixture member the shader outlives the materials, which are locals of the test bodies.
    ModuleShader shader;
};

TEST_F(MaterialTest, AddShaderFillsDefaultsOnlyWhereTheBindingHasNoValue)
{
    shader.declare("x", "Number", "1.0");
    shader.declare("tint", "Color", "0.5 0.5 0.5 1", false, false);
    Material material("m");

    ShaderBinding* filled = shader.createBinding();
    double own = 7;
    // The parameter is attached directly to a local variable, so x already has a value when
    // addShader looks for gaps.
    filled->addLocalParam("x", &own, PARAM_NUMBER);
    material.addShader(&shader, filled);
    // Only tint was filled in. Had x been given its default too, there would be a second entry,
    // and the value 7 might have been lost.
    EXPECT_EQ(addedTo(material, 0), std::vector<std::string>{"tint:Color=0.5 0.5 0.5 1"});
    EXPECT_EQ(filled->getLocalParamByName("x")->getNumber(), 7);

    // An empty binding of the same shader gets both defaults, the fragment x before the vertex
    // tint, and their texts become readable values.
    material.addShader(&shader, shader.createBinding());
    EXPECT_EQ(addedTo(material, 1), (std::vector<std::string>{"x:Number=1.0", "tint:Color=0.5 0.5 0.5 1"}));
    EXPECT_EQ(material.getShaderBinding(1)->getLocalParamByName("x")->getNumber(), 1.0);
    EXPECT_EQ(material.getShaderBinding(1)->getLocalParamByName("tint")->getColor().r, 0.5);
}

TEST_F(MaterialTest, AutomaticParametersComeFromTheRendererNotFromDefaults)
{
    // The default is red, so a parameter wrongly filled from it would give a blue of 0 instead of
    // 0.75 below.
    shader.declare("ambient_color", "Color", "1 0 0 1", true);
    Material material("m");
    material.addShader(&shader, shader.createBinding());

    EXPECT_TRUE(addedTo(material, 0).empty());
    LocalShaderParam* ambient = material.getShaderBinding(0)->getLocalParamByName("ambient_color");
    ASSERT_NE(ambient, nullptr);
    // The colour changes only after the shader was added. The parameter still reads 0.75, because
    // it points at the renderer's member instead of holding a copy.
    renderer.ambientColor = Color(0.25, 0.5, 0.75, 1.0);
    EXPECT_EQ(ambient->getColor().b, 0.75);
}

TEST_F(MaterialTest, AnAutomaticParameterWithoutAValueIsReportedAndReadsAsZero)
{
    shader.declare("shadowAmount", "Number", "1", true);
    Material material("m");
    // Capturing starts before addShader because the first of the two expected messages is written
    // there, not when the value is read.
    testing::internal::CaptureStderr();
    material.addShader(&shader, shader.createBinding());
    LocalShaderParam* unbound = material.getShaderBinding(0)->getLocalParamByName("shadowAmount");
    ASSERT_NE(unbound, nullptr);
    EXPECT_EQ(unbound->getNumber(), 0);
    // Writing to a parameter without data must do no more than log; reading one, as above, gives
    // 0.
    unbound->setVector3(Vector3(1, 2, 3));
    std::string log = testing::internal::GetCapturedStderr();
    // The log holds more than one message, so each is searched for on its own instead of comparing
    // the whole text.
    EXPECT_NE(log.find("Automatic shader parameter shadowAmount of material m has no value\n"), std::string::npos);
    EXPECT_NE(log.find("Shader parameter shadowAmount has no value\n"), std::string::npos);
}

TEST_F(MaterialTest, PassesAndTargetsOutOfRangeAreNull)
{
    Material material("m");
    material.addShader(&shader, shader.createBinding());
    material.addShader(&shader, shader.createBinding());
    material.addShaderRenderTarget(new ShaderRenderTarget());
    EXPECT_EQ(material.getNumShaders(), 2u);
    EXPECT_EQ(material.getShader(1), &shader);
    EXPECT_EQ(material.getShader(5), nullptr);
    // With two passes the valid indexes are 0 and 1, so 2 is the first one past the end and gives
    // null, as does the far larger 5.
    EXPECT_EQ(material.getShaderBinding(2), nullptr);
    EXPECT_NE(material.getShaderRenderTarget(0), nullptr);
    EXPECT_EQ(material.getShaderRenderTarget(1), nullptr);
}

TEST_F(MaterialTest, ClearingOneMaterialLeavesSharedShadersAndTexturesAlone)
{
    shader.declare("x", "Number", "2");
    Material first("first");
    Material second("second");
    first.addShader(&shader, shader.createBinding());
    second.addShader(&shader, shader.createBinding());
    auto* target = new ShaderRenderTarget();
    // The texture is created by the renderer and merely referred to by the target, so dropping the
    // target must not destroy it.
    Texture* texture = renderer.createTexture(4, 4, nullptr, false, false, 1);
    target->texture = texture;
    first.addShaderRenderTarget(target);

    // Clearing removes the passes and the render targets together.
    first.clearShaders();
    EXPECT_EQ(first.getNumShaders(), 0u);
    EXPECT_EQ(first.getNumShaderRenderTargets(), 0u);
    // Reading the width after the clear checks that the texture object is still usable.
    EXPECT_EQ(texture->getWidth(), 4);
    EXPECT_EQ(second.getShader(0), &shader);
    // The shader is added once more to show that its declarations survived the clearing of the
    // first material: the new binding still gets x = 2.
    second.addShader(&shader, shader.createBinding());
    EXPECT_EQ(second.getShaderBinding(1)->getLocalParamByName("x")->getNumber(), 2);
}

TEST_F(MaterialTest, DestroyingAMaterialSaysSo)
{
    // A heap object lets the test decide the moment of destruction, so that only output from the
    // delete itself is captured. The exact comparison also means that nothing else may be written
    // to stderr then.
    auto* material = new Material("stone");
    material->addShader(&shader, shader.createBinding());
    testing::internal::CaptureStderr();
    delete material;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "deleting material (stone)\n");
}

TEST(ShaderBinding, RenderTargetBindingsAreFiledByModeAndAnnouncedOnce)
{
    struct Case {
        int mode;
        bool isIn;
        const char* line;
    };
    // Mode 0 files the record as an input, and the other modes tried, 1 and 7, as an output. The
    // input message shows both id and texture name, the output message only the id.
    const Case cases[] = {
        {0, true, "Adding in target binding [t] [tex]\n"},
        {1, false, "Adding out target binding [t]\n"},
        {7, false, "Adding out target binding [t]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        FixedShader shader;
        FixedShaderBinding binding(&shader);
        auto* record = new RenderTargetBinding();
        record->id = "t";
        record->name = "tex";
        record->mode = c.mode;
        testing::internal::CaptureStdout();
        binding.addRenderTargetBinding(record);
        // Text may still sit in the stdio buffer, so it is flushed before the captured output is
        // read.
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        // The record appears in the general list and in exactly one of the two direction lists, as
        // the same pointer.
        EXPECT_EQ(binding.getNumRenderTargetBindings(), 1u);
        EXPECT_EQ(binding.getRenderTargetBinding(0), record);
        EXPECT_EQ(binding.getNumInTargetBindings(), c.isIn ? 1u : 0u);
        EXPECT_EQ(binding.getNumOutTargetBindings(), c.isIn ? 0u : 1u);
    }
}

TEST(ShaderBinding, LocalParametersAreFoundByExactNameFirstMatchWinning)
{
    FixedShader shader;
    FixedShaderBinding binding(&shader);
    double a = 1, b = 2;
    // Adding a name twice keeps both entries. Lookup by name returns the first, so the second can
    // be reached only by its index.
    binding.addLocalParam("Scale", &a, PARAM_NUMBER);
    binding.addLocalParam("Scale", &b, PARAM_NUMBER);
    EXPECT_EQ(binding.getNumLocalParams(), 2u);
    EXPECT_EQ(binding.getLocalParamByName("Scale")->data, &a);
    EXPECT_EQ(binding.getLocalParamByName("scale"), nullptr);

    binding.getLocalParam(1)->setNumber(5);
    // The setter wrote through the stored pointer into the local variable, so the data must live
    // as long as the parameter is in use.
    EXPECT_EQ(b, 5);
    Vector2 v;
    // addLocalParam returns the new parameter, which allows the setter to be chained onto it.
    binding.addLocalParam("offset", &v, PARAM_VECTOR2)->setVector2(Vector2(3, 4));
    EXPECT_EQ(v.y, 4);
}

TEST(FixedShader, BindingKeepsTexturesInOrderAndIgnoresParameters)
{
    FixedShader shader;
    EXPECT_EQ(shader.getType(), Shader::FIXED_SHADER);
    std::unique_ptr<ShaderBinding> made(shader.createBinding());
    auto* binding = dynamic_cast<FixedShaderBinding*>(made.get());
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->fixedShader, &shader);
    EXPECT_EQ(binding->getDiffuseTexture(), nullptr);

    KorvTest::TestTexture a(1, 1), b(1, 1);
    // The name given here plays no part: the first texture added becomes the diffuse one, even
    // though the second is called diffuse.
    binding->addTexture("ignored", &a);
    binding->addTexture("diffuse", &b);
    // Parameters are dropped by this binding, hence the count of 0 below, whereas a cubemap is
    // stored even when it is null.
    binding->addParam("Number", "x", "1");
    binding->addCubemap("sky", nullptr);
    EXPECT_EQ(binding->getDiffuseTexture(), &a);
    EXPECT_EQ(binding->getTexture("diffuse"), nullptr);
    EXPECT_EQ(binding->getNumLocalParams(), 0u);
    EXPECT_EQ(binding->cubemaps.size(), 1u);
}

TEST(ProgramParam, ValuesParseFromTextWithExactPieceCounts)
{
    struct Case {
        const char* type;
        const char* text;
        int paramType;
        std::vector<double> expected;
        const char* log;
    };
    // Numbers read the leading numeric part, so 2.5abc gives 2.5 and empty text gives 0. The other
    // types split at every single space: two spaces in a row yield an empty piece, making 3, and
    // empty text counts as 1 piece. A wrong count is logged and leaves a fallback of zeros for
    // vectors and of ones for colours. Type names are matched with case, so number is unknown and
    // produces no value and no message.
    const Case cases[] = {
        {"Number", "2.5abc", PARAM_NUMBER, {2.5}, ""},
        {"Number", "", PARAM_NUMBER, {0}, ""},
        {"Vector2", "1 2", PARAM_VECTOR2, {1, 2}, ""},
        {"Vector2", "1  2", PARAM_VECTOR2, {0, 0}, "Error: A Vector2 must have 2 values (3 provided)!\n"},
        {"Vector3", "1 2", PARAM_VECTOR3, {0, 0, 0}, "Error: A Vector3 must have 3 values (2 provided)!\n"},
        {"Vector3", "1 2 3", PARAM_VECTOR3, {1, 2, 3}, ""},
        {"Color", "", PARAM_COLOR, {1, 1, 1, 1}, "Error: A Color must have 4 values (1 provided)!\n"},
        {"Color", "0.1 0.2 0.3 0.4", PARAM_COLOR, {0.1, 0.2, 0.3, 0.4}, ""},
        {"number", "1", PARAM_UNKNOWN, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " '" + c.text + "'");
        int32_t type = -1;
        // The pointers start as null, so the unknown type can be seen to allocate nothing.
        void *value = nullptr, *min = nullptr, *max = nullptr;
        testing::internal::CaptureStderr();
        ProgramParam::createParamData(&type, c.type, c.text, "", "", &value, &min, &max);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.log);
        EXPECT_EQ(type, c.paramType);
        std::vector<double> got;
        // The returned type says what the untyped pointer refers to, so each case has to cast to
        // the matching class.
        switch (type) {
        case PARAM_NUMBER:
            got = {*static_cast<double*>(value)};
            // Empty texts for the limits are parsed like an empty number and give 0, not null;
            // only numbers get limits at all.
            EXPECT_EQ(*static_cast<double*>(min), 0);
            EXPECT_EQ(*static_cast<double*>(max), 0);
            break;
        case PARAM_VECTOR2: {
            auto* v = static_cast<Vector2*>(value);
            got = {v->x, v->y};
            break;
        }
        case PARAM_VECTOR3: {
            auto* v = static_cast<Vector3*>(value);
            got = {v->x, v->y, v->z};
            break;
        }
        case PARAM_COLOR: {
            auto* v = static_cast<Color*>(value);
            got = {v->r, v->g, v->b, v->a};
            break;
        }
        default:
            EXPECT_EQ(value, nullptr);
        }
        EXPECT_EQ(got, c.expected);
        if (type != PARAM_NUMBER) {
            EXPECT_TRUE(min == nullptr && max == nullptr);
        }
        // The value must be released under the type it was created with. These calls also run with
        // null, for the unknown type and for the limits of anything but a number.
        ProgramParam::deleteValue(type, value);
        ProgramParam::deleteValue(PARAM_NUMBER, min);
        ProgramParam::deleteValue(PARAM_NUMBER, max);
    }
}

} // namespace
