/*
 * Follows shader descriptions, materials and lights through the glsl module to the GL state and
 * pixels they produce. A description yields a shader with typed parameters, a material holds its
 * own binding of values and textures, and applying it makes the program current and uploads
 * uniforms, texture units and lights. Tests then draw a quad and read it back, or query GL
 * directly. GL state outlives a single call, so tests plant known values before a step and clear
 * the shader after drawing.
 */
#include "GLSLTestFixture.h"

#include "KorvFixedShader.h"
#include "KorvGLCubemap.h"
#include "KorvGLRenderer.h"
#include "KorvGLSLShaderBinding.h"
#include "KorvGLTexture.h"
#include "KorvMaterialManager.h"
#include "KorvRecordingRenderer.h"
#include "KorvVector2.h"
#include "KorvVector3.h"

#include <array>
#include <cmath>

using namespace Korvid;
using KorvTest::GLSLTest;
using KorvTest::PASS_THROUGH_VERTEX;

namespace {

// The whole quad takes the uniform's value, so one pixel reveals what was uploaded.
const char* const TINT_FRAGMENT = R"(
uniform vec4 tint;
void main() { gl_FragColor = tint; }
)";

// The default is red, so any other colour on screen must come from a binding.
const char* const TINT_DESCRIPTION = R"(<shader type="glsl" name="Tinted">
    <vp source="Pass.vert"/>
    <fp source="Tint.frag">
        <params><param name="tint" type="Color" default="1 0 0 1"/></params>
    </fp>
</shader>)";

// Each parameter type lands in its own channel.
const char* const TYPES_FRAGMENT = R"(
uniform float amount;
uniform vec2 pair;
uniform vec3 offset;
uniform vec4 tint;
void main() { gl_FragColor = vec4(amount, pair.y, offset.z, tint.a); }
)";

// Quarters of the window show texA, texB, the cube map and texC.
const char* const TEXTURES_FRAGMENT = R"(
uniform sampler2D texA;
uniform sampler2D texB;
uniform samplerCube cube;
uniform sampler2D texC;
varying vec2 uv;
void main()
{
    vec4 a = texture2D(texA, uv);
    vec4 b = texture2D(texB, uv);
    vec4 c = textureCube(cube, vec3(1.0, 0.0, 0.0));
    vec4 d = texture2D(texC, uv);
    gl_FragColor = uv.x < 0.25 ? a : (uv.x < 0.5 ? b : (uv.x < 0.75 ? c : d));
}
)";

// Every sampler and matrix contributes to the output. A linker may drop unused uniforms, and a
// dropped one would have location -1 and nothing to read back.
const char* const SHADOWS_FRAGMENT = R"(
uniform sampler2D shadowMap0;
uniform sampler2D shadowMap1;
uniform sampler2D shadowMap2;
uniform sampler2D shadowMap3;
uniform mat4 shadowMatrix0;
uniform mat4 shadowMatrix1;
uniform mat4 shadowMatrix2;
uniform mat4 shadowMatrix3;
uniform mat4 modelMatrix;
uniform sampler2D diffuse;
varying vec2 uv;
void main()
{
    vec4 maps = texture2D(shadowMap0, uv) + texture2D(shadowMap1, uv) + texture2D(shadowMap2, uv)
        + texture2D(shadowMap3, uv);
    mat4 matrices = shadowMatrix0 + shadowMatrix1 + shadowMatrix2 + shadowMatrix3 + modelMatrix;
    gl_FragColor = maps * matrices[0][0] + texture2D(diffuse, uv);
}
)";

// One opaque texel, so any coordinate samples the same colour. The casts are needed because plain
// char may be signed and braces refuse narrowing.
std::unique_ptr<OpenGLTexture> solidTexture(unsigned char r, unsigned char g, unsigned char b)
{
    const char pixel[4] = {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b), static_cast<char>(255)};
    return std::make_unique<OpenGLTexture>(1, 1, pixel, true, false, 0, 1);
}

// Returns a pointer to the value the binding itself holds, so writing through it changes what the
// next apply uploads. The parameter must be a Color, as the cast is unchecked; an unknown name
// gives null.
Color* colourParam(ShaderBinding* binding, const char* name)
{
    LocalShaderParam* param = binding->getLocalParamByName(name);
    return param ? static_cast<Color*>(param->data) : nullptr;
}

// Allows a difference of one step per channel, since drivers may round differently when converting
// to 8 bits.
void expectPixel(const KorvTest::GLWindow::Pixel& pixel, int r, int g, int b, const std::string& where)
{
    EXPECT_NEAR(pixel.r, r, 1) << where;
    EXPECT_NEAR(pixel.g, g, 1) << where;
    EXPECT_NEAR(pixel.b, b, 1) << where;
}

// Element i in storage order is first + i, so numberedMatrix(100) has 107 at index 7. Distinct
// values show which matrix was uploaded and whether it was transposed.
Matrix4 numberedMatrix(double first)
{
    Matrix4 matrix;
    for (int i = 0; i < 16; i++)
        (&matrix.m[0][0])[i] = first + i;
    return matrix;
}

// A light at the origin looking down negative z, with a cutoff of 30 and an exponent of 2. Whether
// it casts shadows follows from the map: null means an unshadowed light.
void addSpotLight(Renderer& renderer, Texture* shadowMap, Matrix4* textureMatrix)
{
    renderer.addLight(0, Vector3(0, 0, 0), Vector3(0, 0, -1), LIGHT_SPOT, Color(1.0, 1.0, 1.0, 1.0),
        Color(1.0, 1.0, 1.0, 1.0), 1, 0, 0, 1, 30, 2, shadowMap != nullptr, textureMatrix, shadowMap);
}

// Zero-filled because GL_SPOT_DIRECTION writes only three numbers, which leaves the fourth at 0.
std::array<GLfloat, 4> lightValue(int light, GLenum what)
{
    std::array<GLfloat, 4> value{};
    glGetLightfv(GL_LIGHT0 + light, what, value.data());
    return value;
}

// Starts at -1, which none of the queried light settings can hold, so a failed query cannot pass
// for a real value.
GLfloat lightNumber(int light, GLenum what)
{
    GLfloat value = -1;
    glGetLightfv(GL_LIGHT0 + light, what, &value);
    return value;
}

} // namespace

// Adds the vertex program that the descriptions here share, which makes it programs[0] in each
// test and the first fragment program programs[1]. GoogleTest skips the test body if the ASSERT in
// SetUp fails.
class GLSLModuleTest : public GLSLTest {
protected:
    void SetUp() override
    {
        GLSLTest::SetUp();
        ASSERT_NE(addProgram("Pass.vert", PASS_THROUGH_VERTEX), nullptr);
    }

    // Built anew for each test, so lights and matrices set in one do not reach the next.
    KorvTest::RecordingRenderer renderer;
};

TEST_F(GLSLModuleTest, DescriptionBuildsANamedShaderWithItsParametersAndTextures)
{
    addProgram("Tint.frag", TINT_FRAGMENT);
    // The element's own name is not examined, and textures inside "vp" are ignored.
    GLSLShader* shader = shaderFrom(R"(<anything type="glsl" name="Built">
        <vp source="Pass.vert">
            <params><param name="scale" type="Vector2" default="1 2" auto="true"/></params>
            <textures><texture name="ignored"/></textures>
        </vp>
        <!-- a comment between stages -->
        <fp source="Tint.frag">
            <params>
                <param name="tint" type="Color" default="0 1 0 1" min="3" max="4"/>
                <!--param-->
                <param name="gain" type="Number" default="0.5" min="0.1" max="2"/>
            </params>
            <textures><texture name="diffuse"/><!-- not a texture --><texture name="normals"/></textures>
        </fp>
    </anything>)");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->getName(), String("Built"));
    EXPECT_EQ(shader->getType(), Shader::MODULE_SHADER);
    // Sources resolve to the module's own program objects: index 0 comes from SetUp, index 1 from
    // the line above the description.
    EXPECT_EQ(shader->vertexProgram, module->programs[0]);
    EXPECT_EQ(shader->fragmentProgram, module->programs[1]);
    // Only the textures of "fp" count, in document order, and the comment between them is skipped.
    EXPECT_EQ(shader->textureNames, (std::vector<String>{"diffuse", "normals"}));

    ASSERT_EQ(shader->vpParams.size(), 1u);
    EXPECT_TRUE(shader->vpParams[0].isAuto);
    EXPECT_EQ(shader->vpParams[0].paramType, PARAM_VECTOR2);
    // Default values are untyped pointers, so the cast has to agree with paramType. "1 2" puts 2
    // in y.
    EXPECT_EQ(static_cast<Vector2*>(shader->vpParams[0].defaultData)->y, 2);

    // Two param elements and one comment make three entries, which moves "gain" to index 2.
    ASSERT_EQ(shader->fpParams.size(), 3u);
    EXPECT_EQ(shader->fpParams[0].name, String("tint"));
    EXPECT_EQ(shader->fpParams[0].valueText, String("0 1 0 1"));
    EXPECT_EQ(shader->fpParams[0].minData, nullptr) << "only a Number keeps its limits";
    // A comment that reads "param" declares an unknown Number of value 0.
    EXPECT_EQ(shader->fpParams[1].name, String("Unknown"));
    EXPECT_EQ(shader->fpParams[1].paramType, PARAM_NUMBER);
    EXPECT_EQ(*static_cast<double*>(shader->fpParams[1].defaultData), 0.0);
    EXPECT_EQ(*static_cast<double*>(shader->fpParams[2].minData), 0.1);
    EXPECT_EQ(*static_cast<double*>(shader->fpParams[2].maxData), 2.0);
    EXPECT_FALSE(shader->fpParams[2].isAuto);

    // The programs collect the declarations, and the shader's copies share their values.
    ASSERT_EQ(shader->fragmentProgram->params.size(), 3u);
    // Compares addresses, not values: the program's declaration and the shader's copy point at one
    // default, so a change to it shows in both.
    EXPECT_EQ(shader->fragmentProgram->params[2].defaultData, shader->fpParams[2].defaultData);
    EXPECT_EQ(shader->vertexProgram->params.size(), 1u);
}

TEST_F(GLSLModuleTest, DescriptionsWithoutBothProgramsBuildNothing)
{
    addProgram("Tint.frag", TINT_FRAGMENT);
    // Either stage missing or unresolved is enough to fail. In the fourth case a later "vp"
    // replaces the earlier one, so its missing source undoes a good program. The fifth shows that
    // stage names are case-sensitive.
    const char* const cases[] = {
        R"(<shader type="glsl"><vp source="Pass.vert"/></shader>)",
        R"(<shader type="glsl"><fp source="Tint.frag"/></shader>)",
        R"(<shader type="glsl"><vp source="Pass.vert"/><fp source="Missing.frag"/></shader>)",
        R"(<shader type="glsl"><vp source="Pass.vert"/><fp source="Tint.frag"/><vp source="None.vert"/></shader>)",
        R"(<shader type="glsl"><VP source="Pass.vert"/><fp source="Tint.frag"/></shader>)",
        R"(<shader type="glsl" name="empty"/>)",
        R"(<shader type="glsl">only text</shader>)",
    };
    for (const char* description : cases)
        EXPECT_EQ(shaderFrom(description), nullptr) << description;
    // A null node is accepted and gives null, like a description that cannot be built.
    EXPECT_EQ(module->createShader(nullptr), nullptr);
}

TEST_F(GLSLModuleTest, WrongComponentCountLogsAndKeepsTheTypeDefault)
{
    addProgram("Types.frag", TYPES_FRAGMENT);
    testing::internal::CaptureStderr();
    GLSLShader* shader = shaderFrom(R"(<shader type="glsl">
        <vp source="Pass.vert"/>
        <fp source="Types.frag"><params><param name="offset" type="Vector3" default="1 2"/></params></fp>
    </shader>)");
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(shader, nullptr);
    // Searches for the message instead of comparing the whole log, so other lines may surround it.
    // The wrong count is an error in the log only; the shader is still built.
    EXPECT_NE(log.find("Error: A Vector3 must have 3 values (2 provided)!\n"), std::string::npos);

    glUseProgram(shader->programId);
    // Linking sets uniforms to zero, so zeros alone would prove nothing. Planting 5 first means
    // the zeros read back must have been uploaded.
    glUniform3f(glGetUniformLocation(shader->programId, "offset"), 5, 5, 5);
    ShaderBinding* none = perDrawBinding(shader);
    // One empty binding stands for both the material and the draw, so the lookup falls through to
    // the default. That is 0 0 0, with nothing kept of the partial "1 2".
    module->updateGLSLParam(shader, shader->fragmentProgram->params[0], none, none);
    EXPECT_EQ(uniformFloats(shader, "offset", 3), (std::vector<GLfloat>{0, 0, 0}));
}

TEST_F(GLSLModuleTest, MaterialDrawsWithItsOwnUniformValue)
{
    addProgram("Tint.frag", TINT_FRAGMENT);
    GLSLShader* shader = shaderFrom(TINT_DESCRIPTION);
    ASSERT_NE(shader, nullptr);
    Material* red = materialWith(shader);
    Material* blue = materialWith(shader);
    // Both materials share one shader and one GL program; only the blue material's own value
    // changes here.
    colourParam(blue->getShaderBinding(0), "tint")->setColor(0.0, 0.0, 1.0, 1.0);

    // Red is drawn again after blue because uniforms belong to the shared program. Without a fresh
    // upload on each apply, the third quad would still be blue.
    for (Material* material : {red, blue, red}) {
        ASSERT_TRUE(module->applyShaderMaterial(&renderer, material, perDrawBinding(shader), 0));
        drawQuad();
        module->clearShader();
        const bool isRed = material == red;
        expectPixel(pixelAcross(0.5), isRed ? 255 : 0, 0, isRed ? 0 : 255, isRed ? "red material" : "blue material");
    }
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
}

TEST_F(GLSLModuleTest, PerDrawValueWinsOverMaterialOverDefault)
{
    addProgram("Types.frag", TYPES_FRAGMENT);
    GLSLShader* shader = shaderFrom(R"(<shader type="glsl">
        <vp source="Pass.vert"/>
        <fp source="Types.frag"><params>
            <param name="amount" type="Number" default="0.5"/>
            <param name="pair" type="Vector2" default="0 0.25"/>
            <param name="offset" type="Vector3" default="0 0 0.75"/>
            <param name="tint" type="Color" default="1 1 1 1"/>
        </params></fp>
    </shader>)");
    ASSERT_NE(shader, nullptr);

    struct Case {
        const char* name;
        bool inMaterial;
        bool perDraw;
        int expectedRed;
    };
    // Expected red is the winning amount times 255: 0.5 gives 127.5, rounded to 128, 0.2 gives 51
    // and 0.8 gives 204.
    const Case cases[] = {
        {"program default", false, false, 128},
        {"material value", true, false, 51},
        {"per-draw value", false, true, 204},
        {"per-draw over material", true, true, 204},
    };
    for (const Case& c : cases) {
        // Both bindings start empty in each case, so values from the case before cannot leak in.
        // updateGLSLParam tells their roles apart only by argument order: material first, then
        // per-draw.
        ShaderBinding* materialBinding = perDrawBinding(shader);
        ShaderBinding* drawBinding = perDrawBinding(shader);
        if (c.inMaterial)
            materialBinding->addParam("Number", "amount", "0.2");
        if (c.perDraw)
            drawBinding->addParam("Number", "amount", "0.8");
        // Uniform uploads go to the current program, so it has to be made current before the loop.
        glUseProgram(shader->programId);
        for (const GLSLProgramParam& param : shader->fragmentProgram->params)
            module->updateGLSLParam(shader, param, materialBinding, drawBinding);
        drawQuad();
        glUseProgram(0);
        auto pixel = pixelAcross(0.5);
        EXPECT_NEAR(pixel.r, c.expectedRed, 1) << c.name;
        // The other channels have no override and keep their defaults: 0.25 gives 64, 0.75 gives
        // 191 and alpha 1 gives 255.
        EXPECT_NEAR(pixel.g, 64, 1) << c.name;
        EXPECT_NEAR(pixel.b, 191, 1) << c.name;
        EXPECT_EQ(pixel.a, 255) << c.name;
    }
}

TEST_F(GLSLModuleTest, AutomaticParameterWithoutValueIsNotUploaded)
{
    addProgram("Types.frag", TYPES_FRAGMENT);
    GLSLShader* shader = shaderFrom(R"(<shader type="glsl">
        <vp source="Pass.vert"/>
        <fp source="Types.frag"><params><param name="tint" type="Color" auto="true"/></params></fp>
    </shader>)");
    ASSERT_NE(shader, nullptr);
    ShaderBinding* binding = perDrawBinding(shader);
    // The entry exists but holds no value, which is a different case from a missing entry.
    binding->addLocalParam("tint", nullptr);
    glUseProgram(shader->programId);
    // Planted so that a skipped upload can be seen: writing any default would replace the 0.5.
    // That number is exact in binary, so the values can be compared for equality.
    glUniform4f(glGetUniformLocation(shader->programId, "tint"), 0.5f, 0.5f, 0.5f, 0.5f);
    module->updateGLSLParam(shader, shader->fragmentProgram->params[0], binding, binding);
    EXPECT_EQ(uniformFloats(shader, "tint", 4), (std::vector<GLfloat>{0.5f, 0.5f, 0.5f, 0.5f}));
}

TEST_F(GLSLModuleTest, TexturesTakeUnitsMaterialThenCubemapsThenPerDraw)
{
    addProgram("Textures.frag", TEXTURES_FRAGMENT);
    GLSLShader* shader = shaderFrom(R"(<shader type="glsl">
        <vp source="Pass.vert"/>
        <fp source="Textures.frag"/>
    </shader>)");
    ASSERT_NE(shader, nullptr);
    auto red = solidTexture(255, 0, 0);
    auto green = solidTexture(0, 255, 0);
    auto white = solidTexture(255, 255, 255);
    auto blue = solidTexture(0, 0, 255);
    // All six faces are white, so the direction used in the fragment source does not affect the
    // result.
    OpenGLCubemap cube(white.get(), white.get(), white.get(), white.get(), white.get(), white.get());

    Material* material = materialWith(shader);
    ShaderBinding* materialBinding = material->getShaderBinding(0);
    // The cube map is added before the textures on purpose. Units go by kind, not by order of
    // adding, so texA and texB still take 0 and 1 and the cube map takes 2.
    materialBinding->addCubemap("cube", &cube);
    materialBinding->addTexture("texA", red.get());
    materialBinding->addTexture("texB", green.get());
    ShaderBinding* drawBinding = perDrawBinding(shader);
    drawBinding->addTexture("texC", blue.get());
    // Binds the same cube map per draw too. The cube uniform must still read 2 afterwards, which
    // shows this entry did not move it to another unit.
    drawBinding->addCubemap("cube", &cube);

    ASSERT_TRUE(module->applyShaderMaterial(&renderer, material, drawBinding, 0));
    EXPECT_EQ(uniformInt(shader, "texA"), 0);
    EXPECT_EQ(uniformInt(shader, "texB"), 1);
    EXPECT_EQ(uniformInt(shader, "cube"), 2);
    EXPECT_EQ(uniformInt(shader, "texC"), 3) << "the per-draw binding's cube maps take no unit";
    GLint bound = 0;
    // GL reports texture bindings for the active unit only, so unit 2 is selected before asking.
    glActiveTexture(GL_TEXTURE2);
    glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), cube.getTextureID());

    drawQuad();
    module->clearShader();
    // Puts the active unit back to 0, since later texture calls act on whichever unit is selected.
    glActiveTexture(GL_TEXTURE0);
    // Each sample sits in the middle of its quarter, for example 0.125 between 0 and 0.25, well
    // away from the borders where the shader switches texture.
    expectPixel(pixelAcross(0.125), 255, 0, 0, "texA");
    expectPixel(pixelAcross(0.375), 0, 255, 0, "texB");
    expectPixel(pixelAcross(0.625), 255, 255, 255, "cube");
    expectPixel(pixelAcross(0.875), 0, 0, 255, "texC");
}

TEST_F(GLSLModuleTest, ShadowedSpotLightsTakeTheFirstUnitsUpToFour)
{
    addProgram("Shadows.frag", SHADOWS_FRAGMENT);
    GLSLShader* shader = shaderFrom(R"(<shader type="glsl">
        <vp source="Pass.vert"/>
        <fp source="Shadows.frag"/>
    </shader>)");
    ASSERT_NE(shader, nullptr);
    // The description says nothing of lights, so the count is set by hand, one above the four
    // shadow maps that get units.
    shader->numSpotLights = 5;
    std::vector<std::unique_ptr<OpenGLTexture>> shadowMaps;
    std::vector<Matrix4> matrices;
    for (int i = 0; i < 5; i++) {
        shadowMaps.push_back(solidTexture(0, 0, 0));
        matrices.push_back(numberedMatrix(100.0 * i));
    }
    // A separate loop, because addSpotLight is given addresses inside the matrices vector. Adding
    // lights while the vector still grew could leave earlier addresses dangling when it
    // reallocates.
    for (int i = 0; i < 5; i++)
        addSpotLight(renderer, shadowMaps[i].get(), &matrices[i]);
    // Starts at 1000, clear of the shadow matrices, whose values end at 415, so a mix-up would
    // show.
    renderer.setCurrentModelMatrix(numberedMatrix(1000));
    auto diffuse = solidTexture(0, 0, 0);
    Material* material = materialWith(shader);
    material->getShaderBinding(0)->addTexture("diffuse", diffuse.get());

    ASSERT_TRUE(module->applyShaderMaterial(&renderer, material, perDrawBinding(shader), 0));
    const char* const mapNames[] = {"shadowMap0", "shadowMap1", "shadowMap2", "shadowMap3"};
    const char* const matrixNames[] = {"shadowMatrix0", "shadowMatrix1", "shadowMatrix2", "shadowMatrix3"};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(uniformInt(shader, mapNames[k]), k);
        GLint bound = 0;
        // Checks both halves of the link: the sampler holds unit k, and unit k holds light k's
        // map.
        glActiveTexture(GL_TEXTURE0 + k);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), shadowMaps[k]->getTextureID()) << mapNames[k];
        std::vector<GLfloat> uploaded = uniformFloats(shader, matrixNames[k], 16);
        EXPECT_EQ(uploaded[0], 100.0f * k);
        // For k = 2 this is 207. A transposed upload would put element 13 here, giving 213.
        EXPECT_EQ(uploaded[7], 100.0f * k + 7) << "storage order, not transposed";
    }
    // The four shadow maps fill units 0 to 3, so material textures begin at 4. The fifth map takes
    // no unit, or this would be 5.
    EXPECT_EQ(uniformInt(shader, "diffuse"), 4);
    EXPECT_EQ(uniformFloats(shader, "modelMatrix", 16)[1], 1001.0f);
    // The fifth light has its GL light values all the same.
    EXPECT_EQ(lightNumber(4, GL_SPOT_CUTOFF), 30.0f);
    EXPECT_EQ(lightNumber(4, GL_SPOT_EXPONENT), 2.0f);
    module->clearShader();
    glActiveTexture(GL_TEXTURE0);
}

TEST_F(GLSLModuleTest, LightsFillTheGLLightsAreaFirstInEyeSpace)
{
    addProgram("Tint.frag", TINT_FRAGMENT);
    GLSLShader* shader = shaderFrom(TINT_DESCRIPTION);
    ASSERT_NE(shader, nullptr);
    // The shader's counts lay out the GL lights: area lights get 0 and 1, the spot light gets 2.
    // The renderer receives just one area light below, which leaves slot 1 without a source.
    shader->numAreaLights = 2;
    shader->numSpotLights = 1;
    Matrix4 camera;
    // Moving the camera to z = 10 takes 10 from eye-space z: the area light goes from 3 to -7 and
    // the spot light from 0 to -10.
    camera.setPosition(0, 0, 10);
    renderer.setCameraMatrix(camera);
    renderer.ambientColor = Color(0.1, 0.2, 0.3, 0.9);
    renderer.addLight(0, Vector3(1, 2, 3), Vector3(0, 0, -1), LIGHT_AREA, Color(1.0, 0.5, 0.25, 1.0),
        Color(0.5, 0.5, 0.5, 0.5), 2, 3, 4, 2, 45, 0, false, nullptr, nullptr);
    addSpotLight(renderer, nullptr, nullptr);
    // Leftovers of an earlier draw on the second area light.
    glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, 10);
    glLightf(GL_LIGHT1, GL_CONSTANT_ATTENUATION, 7);
    const std::array<GLfloat, 4> leftover = {1, 1, 1, 1};
    // GL light settings persist between draws, so without a reset these values would light the
    // quad from a light that no longer exists.
    glLightfv(GL_LIGHT1, GL_DIFFUSE, leftover.data());

    ASSERT_TRUE(module->applyShaderMaterial(&renderer, materialWith(shader), perDrawBinding(shader), 0));
    module->clearShader();

    // The colour is scaled by the light's intensity of 2, so 1, 0.5, 0.25 becomes 2, 1, 0.5. Alpha
    // is not scaled and comes out as 1.
    EXPECT_EQ(lightValue(0, GL_DIFFUSE), (std::array<GLfloat, 4>{2, 1, 0.5f, 1}));
    EXPECT_EQ(lightValue(0, GL_SPECULAR), (std::array<GLfloat, 4>{1, 1, 1, 1}));
    // The ambient colour passes through unscaled, but its alpha of 0.9 is replaced by 1.
    EXPECT_EQ(lightValue(0, GL_AMBIENT), (std::array<GLfloat, 4>{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(lightValue(0, GL_POSITION), (std::array<GLfloat, 4>{1, 2, -7, 1}));
    // The light was added with 45, yet an area light gets 180, the GL value that turns the cone
    // off.
    EXPECT_EQ(lightNumber(0, GL_SPOT_CUTOFF), 180.0f);
    EXPECT_EQ(lightNumber(0, GL_LINEAR_ATTENUATION), 3.0f);
    EXPECT_EQ(lightNumber(0, GL_QUADRATIC_ATTENUATION), 4.0f);

    // The second area light has no renderer light: reset values.
    EXPECT_EQ(lightValue(1, GL_DIFFUSE), (std::array<GLfloat, 4>{0, 0, 0, 0}));
    EXPECT_EQ(lightNumber(1, GL_SPOT_CUTOFF), 180.0f);
    EXPECT_EQ(lightNumber(1, GL_CONSTANT_ATTENUATION), 1.0f);

    // The spot light comes after the shader's area lights.
    EXPECT_EQ(lightNumber(2, GL_SPOT_CUTOFF), 30.0f);
    EXPECT_EQ(lightValue(2, GL_POSITION), (std::array<GLfloat, 4>{0, 0, -10, 1}));
    // GL transforms a spot direction with the rotation part of the modelview matrix only, so z
    // stays -1 while the position moved by 10.
    std::array<GLfloat, 4> direction = lightValue(2, GL_SPOT_DIRECTION);
    EXPECT_EQ(direction[2], -1.0f) << "directions lose the camera's translation";
}

TEST_F(GLSLModuleTest, UniformLocationsAreLookedUpOncePerProgram)
{
    // Static because the replacement must be a plain function pointer: a lambda converts to one
    // only without captures, and statics can be used without capturing.
    static PFNGLGETUNIFORMLOCATIONPROC realLookup;
    static int lookups;
    // GLEW defines glGetUniformLocation as a macro for the pointer replaced below. The real
    // function has to be saved first, or the replacement would call itself without end.
    realLookup = glGetUniformLocation;
    // Statics keep their value when the test is repeated in one process, so the count is set back
    // here.
    lookups = 0;
    __glewGetUniformLocation = [](GLuint program, const GLchar* name) {
        ++lookups;
        return realLookup(program, name);
    };

    // The shader is built with the counter already in place, so lookups made while linking count
    // towards the first draw as well.
    addProgram("Tint.frag", TINT_FRAGMENT);
    GLSLShader* shader = shaderFrom(TINT_DESCRIPTION);
    ASSERT_NE(shader, nullptr);
    Material* material = materialWith(shader);
    auto drawOnce = [&] {
        module->applyShaderMaterial(&renderer, material, perDrawBinding(shader), 0);
        drawQuad();
        module->clearShader();
    };
    drawOnce();
    const int firstDraw = lookups;
    drawOnce();
    const int secondDraw = lookups - firstDraw;

    // Relinking gives a new program whose locations are looked up again.
    colourParam(material->getShaderBinding(0), "tint")->setColor(0.0, 1.0, 0.0, 1.0);
    shader->reload();
    drawOnce();
    // Holds the lookups of the second draw and of everything after it. It stands for the reload
    // alone because secondDraw is expected to be 0.
    const int afterReload = lookups - firstDraw;
    // Puts the real function back before the checks, as the pointer is shared by the whole
    // process.
    __glewGetUniformLocation = realLookup;

    EXPECT_GT(firstDraw, 0);
    EXPECT_EQ(secondDraw, 0);
    EXPECT_EQ(afterReload, firstDraw);
    expectPixel(pixelAcross(0.5), 0, 255, 0, "after reload");
}

TEST_F(GLSLModuleTest, MaterialFileGivesEachMaterialItsOwnUniform)
{
    addProgram("Tint.frag", TINT_FRAGMENT);
    MaterialManager manager;
    manager.addShaderModule(module.get());
    TiXmlDocument description;
    description.Parse(TINT_DESCRIPTION);
    auto* shader = static_cast<GLSLShader*>(manager.createShaderFromXMLNode(description.RootElement()).get());
    ASSERT_NE(shader, nullptr);
    shaders.emplace_back(shader);
    // The name is set before registering because the material file refers to the shader as
    // "Tinted".
    shader->setResourceName(shader->getName());
    resources->addResource(shader);

    // The first material gives no parameters and falls back to the default red; the second
    // overrides tint with green.
    folder.write("colours.mat", R"(<file><materials>
        <material name="plain"><shader name="Tinted"/></material>
        <material name="green">
            <shader name="Tinted"><params><param name="tint" type="Color" value="0 1 0 1"/></params></shader>
        </material>
    </materials></file>)");
    for (Material* material : manager.loadMaterialsFromFile(folder.file("colours.mat")))
        materials.emplace_back(material);
    // Also guards the loop below, which reads expectedGreen by material index and has just two
    // entries.
    ASSERT_EQ(materials.size(), 2u);

    const int expectedGreen[] = {0, 255};
    for (size_t i = 0; i < materials.size(); i++) {
        ASSERT_TRUE(module->applyShaderMaterial(&renderer, materials[i].get(), perDrawBinding(shader), 0));
        drawQuad();
        module->clearShader();
        // Red and green are complementary here: 255 and 0 for "plain", 0 and 255 for "green".
        expectPixel(pixelAcross(0.5), 255 - expectedGreen[i], expectedGreen[i], 0, materials[i]->getName().contents);
    }
}

TEST_F(GLSLModuleTest, CorruptDescriptionsAndSourcesFailCleanly)
{
    addProgram("Tint.frag", TINT_FRAGMENT);
    const std::string description = R"(<shader type="glsl" name="Tinted">
    <vp source="Pass.vert"><params><param name="scale" type="Vector2" default="1 2"/></params></vp>
    <fp source="Tint.frag">
        <params><param name="tint" type="Color" default="1 0 0 1"/><!--param--></params>
        <textures><texture name="diffuse"/></textures>
    </fp>
</shader>)";
    // Corrupt input is expected to log a lot, so both streams are captured and thrown away unread.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // The result is not checked, because a damaged description may still be valid. What matters is
    // that each call returns.
    KorvTest::forEachCorruption(description, 200, [&](const KorvTest::Bytes& xml) { shaderFrom(xml); });
    KorvTest::forEachCorruption(TINT_FRAGMENT, 100, [&](const KorvTest::Bytes& source) {
        folder.write("Corrupt.frag", source);
        auto* program = static_cast<GLSLProgram*>(module->createProgramFromFile("frag", folder.file("Corrupt.frag")));
        // A source that does not compile still yields a program object; null is for a file that
        // cannot be read or an unknown extension. Inside the lambda, ASSERT leaves only the
        // current round.
        ASSERT_NE(program, nullptr);
        programs.emplace_back(program);
    });
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();

    // The intact description still builds a working shader afterwards.
    GLSLShader* shader = shaderFrom(description);
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(shader->isUsable());
}

TEST_F(GLSLModuleTest, RendererAppliesAModulePassFromItsFirstUseAndClearsIt)
{
    addProgram("Tint.frag", TINT_FRAGMENT);
    GLSLShader* shader = shaderFrom(TINT_DESCRIPTION);
    ASSERT_NE(shader, nullptr);
    Material* blue = materialWith(shader);
    colourParam(blue->getShaderBinding(0), "tint")->setColor(0.0, 0.0, 1.0, 1.0);
    // Gives the pass a visible mark in GL state: additive blending must set the destination factor
    // to GL_ONE.
    blue->blendingMode = BLEND_ADDITIVE;

    OpenGLRenderer glRenderer;
    glRenderer.addShaderModule(module.get());
    // Null stands for no per-draw binding. The call also has to find the module for this material,
    // which is checked next.
    glRenderer.applyMaterial(blue, nullptr, 0);
    EXPECT_EQ(blue->shaderModule, module.get());
    GLint blendDestination = 0;
    glGetIntegerv(GL_BLEND_DST, &blendDestination);
    EXPECT_EQ(blendDestination, GL_ONE);
    // With additive blending left on, the quad would be added to what the window already shows and
    // the pixel would not be the shader's colour alone.
    glDisable(GL_BLEND);
    drawQuad();
    expectPixel(pixelAcross(0.5), 0, 0, 255, "first use of the material");

    glRenderer.clearShader();
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
}

TEST_F(GLSLModuleTest, RendererAppliesNothingWithoutAPassOrWithShadersOff)
{
    addProgram("Tint.frag", TINT_FRAGMENT);
    GLSLShader* shader = shaderFrom(TINT_DESCRIPTION);
    ASSERT_NE(shader, nullptr);
    Material* material = materialWith(shader);

    OpenGLRenderer glRenderer;
    glRenderer.addShaderModule(module.get());
    glRenderer.applyMaterial(material, nullptr, 1); // no second pass
    // The calls share one check at the end: a program made current by any of them, and not cleared
    // since, would still be current there.
    glRenderer.applyMaterial(nullptr, nullptr, 0);
    glRenderer.enableShaders(false);
    glRenderer.applyMaterial(material, nullptr, 0);
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    // With shaders off the renderer does not turn to fixed-function texturing either.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(GLSLModuleTest, RendererBindsTheDiffuseTextureOfAFixedPass)
{
    // Four by four texels of four bytes each, 64 bytes in all.
    const std::vector<char> pixels(4 * 4 * 4, '\x7f');
    OpenGLTexture texture(4, 4, pixels.data(), false, false, TEXTURE_FILTER_NEAREST, 1);
    FixedShader fixed;
    // Declared after the texture and the shader, so it is destroyed before the objects it refers
    // to.
    Material material("fixed");
    ShaderBinding* binding = fixed.createBinding();
    binding->addTexture("diffuse", &texture);
    material.addShader(&fixed, binding);
    material.blendingMode = BLEND_MULTIPLY;

    OpenGLRenderer glRenderer;
    // No module is registered with this renderer, so the fixed pass is handled by the renderer
    // itself.
    glRenderer.applyMaterial(&material, nullptr, 0);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), texture.getTextureID());
    GLint blendSource = 0;
    glGetIntegerv(GL_BLEND_SRC, &blendSource);
    // Multiply blending scales the incoming colour by what is already in the window, hence the
    // destination colour as source factor.
    EXPECT_EQ(blendSource, GL_DST_COLOR);
    glRenderer.clearShader();
    // Clearing must undo the fixed pass as well, or texturing would stay on for whatever is drawn
    // next.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}
