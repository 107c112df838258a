/*
 * Runs the glsl shader module against a live GL context, from source files on disk to linked
 * programs and the bindings that feed them. Tests write sources into a temporary folder, have the
 * module compile them, link them through an XML description, and then look at log output, GL state
 * or drawn pixels. Programs have to exist before a description that names them is built. Compiling
 * and linking are separate steps, so a new source reaches the screen only after both have been
 * repeated.
 */
#include "GLSLTestFixture.h"

#include "KorvGLSLShaderBinding.h"
#include "KorvGLTexture.h"
#include "KorvRecordingRenderer.h"

#include <cstdio>

using namespace Korvid;
using KorvTest::PASS_THROUGH_VERTEX;

namespace {

const char* const RED_FRAGMENT = "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n";
const char* const GREEN_FRAGMENT = "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";
const char* const BROKEN_FRAGMENT = "void main() { gl_FragColor = undeclaredThing; }\n";

const char* const PLAIN_DESCRIPTION = R"(<shader type="glsl" name="Plain">
    <vp source="Plain.vert"/>
    <fp source="Plain.frag"/>
</shader>)";

// A text shorter than the prefix gives false, because compare clamps the count to the length that
// is there. An empty prefix matches everything.
bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Shares its name with the fixture it extends. This works because only PASS_THROUGH_VERTEX is
// imported from KorvTest; importing the base class as well would make the name ambiguous in
// TEST_F.
class GLSLTest : public KorvTest::GLSLTest {
protected:
    // The "Plain" shader: pass-through vertex and red fragment programs, linked.
    GLSLShader* plainRedShader()
    {
        // Both programs come first, since the description looks up its sources by name when it is
        // built.
        addProgram("Plain.vert", PASS_THROUGH_VERTEX);
        addProgram("Plain.frag", RED_FRAGMENT);
        return shaderFrom(PLAIN_DESCRIPTION);
    }
};

} // namespace

TEST_F(GLSLTest, AcceptsExactlyTheTwoProgramExtensions)
{
    // Matching is exact: upper case is refused, a trailing space is not trimmed, and the module's
    // own type name is no extension.
    const std::pair<const char*, bool> cases[] = {
        {"vert", true}, {"frag", true}, {"VERT", false}, {"vert ", false}, {"glsl", false}, {"", false}};
    for (const auto& [extension, accepted] : cases)
        EXPECT_EQ(module->acceptsExtension(extension), accepted) << extension;
    EXPECT_EQ(module->getShaderType(), String("glsl"));
}

TEST_F(GLSLTest, ProgramFilesCompileThroughTheFileLayer)
{
    folder.write("Plain.vert", PASS_THROUGH_VERTEX);
    folder.write("Plain.frag", RED_FRAGMENT);

    // One capture spans all three calls, so the exact comparison below also proves that the
    // refused "glsl" call logs nothing.
    testing::internal::CaptureStderr();
    Resource* vertex = module->createProgramFromFile("vert", folder.file("Plain.vert"));
    Resource* fragment = module->createProgramFromFile("frag", folder.file("Plain.frag"));
    Resource* other = module->createProgramFromFile("glsl", folder.file("Plain.frag"));
    const std::string log = testing::internal::GetCapturedStderr();
    // The fixture's list takes the programs before any ASSERT can leave the test early.
    programs.emplace_back(static_cast<GLSLProgram*>(vertex));
    programs.emplace_back(static_cast<GLSLProgram*>(fragment));

    EXPECT_EQ(log,
        "Adding GLSL vertex program " + folder.file("Plain.vert") + "\nAdding GLSL fragment program "
            + folder.file("Plain.frag") + "\n");
    EXPECT_EQ(other, nullptr);
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(fragment, nullptr);
    EXPECT_EQ(vertex->getResourceType(), Resource::RESOURCE_PROGRAM);
    EXPECT_EQ(programs[0]->programType, GLSLProgram::VERTEX_PROGRAM);
    EXPECT_EQ(programs[1]->programType, GLSLProgram::FRAGMENT_PROGRAM);
    for (const auto& program : programs) {
        EXPECT_TRUE(program->isCompiled());
        GLint kind = 0;
        // Asks the driver which kind of object was created, so a wrong programType and a wrong GL
        // object are both noticed.
        glGetShaderiv(program->shaderObject, GL_SHADER_TYPE, &kind);
        EXPECT_EQ(kind, program->programType == GLSLProgram::VERTEX_PROGRAM ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    }
    // The module lists the same objects in order of creation, and the refused file leaves no
    // entry.
    EXPECT_EQ(module->programs, (std::vector<GLSLProgram*>{programs[0].get(), programs[1].get()}));
}

TEST_F(GLSLTest, ProgramFileThatCannotBeOpenedFailsWithALogLine)
{
    testing::internal::CaptureStderr();
    Resource* missing = module->createProgramFromFile("frag", folder.file("Missing.frag"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(KorvTest::occurrences(log, "Cannot read GLSL program " + folder.file("Missing.frag")), 1) << log;
    EXPECT_TRUE(module->programs.empty());

    // A program whose file went away keeps its last compilation on reload.
    GLSLProgram* program = addProgram("Gone.frag", RED_FRAGMENT);
    ASSERT_NE(program, nullptr);
    // The GL object's name serves as the witness: a reload that replaced the compiled object would
    // change it.
    const uint32_t compiled = program->shaderObject;
    std::remove(folder.file("Gone.frag").c_str());
    testing::internal::CaptureStderr();
    module->reloadPrograms();
    EXPECT_EQ(KorvTest::occurrences(testing::internal::GetCapturedStderr(), "Cannot read GLSL program"), 1);
    EXPECT_EQ(program->shaderObject, compiled);
}

TEST_F(GLSLTest, CompileErrorIsLoggedAndTheShaderIsNotUsed)
{
    addProgram("Plain.vert", PASS_THROUGH_VERTEX);
    // Compile and link errors go to stdout, while the file layer reports on stderr, so the capture
    // differs from the tests above.
    testing::internal::CaptureStdout();
    GLSLProgram* broken = addProgram("Plain.frag", BROKEN_FRAGMENT);
    const std::string compileLog = testing::internal::GetCapturedStdout();
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(broken->isCompiled());
    EXPECT_TRUE(startsWith(compileLog, "GLSL ERROR: ")) << compileLog;
    // The bare prefix and newline make 13 characters, so anything longer carries text from the
    // driver.
    EXPECT_GT(compileLog.size(), std::string("GLSL ERROR: \n").size()) << "the driver's message is missing";

    testing::internal::CaptureStdout();
    GLSLShader* shader = shaderFrom(PLAIN_DESCRIPTION);
    const std::string linkLog = testing::internal::GetCapturedStdout();
    // A failed link still returns a shader object; isUsable is what tells it apart from a working
    // one.
    ASSERT_NE(shader, nullptr);
    EXPECT_FALSE(shader->isUsable());
    EXPECT_TRUE(startsWith(linkLog, "GLSL ERROR: ")) << linkLog;

    // Drawing falls back to fixed function: the quad takes the current colour.
    Material* material = materialWith(shader);
    KorvTest::RecordingRenderer renderer;
    // Starts from no program, so a nonzero one found afterwards could only have been left by the
    // refused apply call.
    glUseProgram(0);
    EXPECT_FALSE(module->applyShaderMaterial(&renderer, material, perDrawBinding(shader), 0));
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    // With texturing off and no program current, the quad's colour is glColor alone: blue 1
    // becomes 255.
    glDisable(GL_TEXTURE_2D);
    glColor4f(0, 0, 1, 1);
    drawQuad();
    auto pixel = pixelAcross(0.5);
    EXPECT_EQ(pixel.b, 255);
    EXPECT_EQ(pixel.r, 0);
}

TEST_F(GLSLTest, TangentAttributeIsBoundBeforeLinking)
{
    GLSLShader* shader = plainRedShader();
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(shader->isUsable());
    // GL applies a requested attribute location only at the next link and reports -1 for an
    // attribute the program does not use. The check therefore relies on the pass-through vertex
    // source really reading vTangent.
    EXPECT_EQ(glGetAttribLocation(shader->programId, "vTangent"), 6);
    // Reloading links again, so the location has to be requested again too. The id is read afresh
    // afterwards because it may have changed.
    shader->reload();
    EXPECT_EQ(glGetAttribLocation(shader->programId, "vTangent"), 6);
}

TEST_F(GLSLTest, ReloadRelinksRecompiledPrograms)
{
    GLSLShader* shader = plainRedShader();
    ASSERT_NE(shader, nullptr);
    // Reads programId on each call, so after a reload it draws with the new program and not a
    // remembered one.
    auto drawnColour = [&] {
        glUseProgram(shader->programId);
        drawQuad();
        glUseProgram(0);
        return pixelAcross(0.5);
    };
    EXPECT_EQ(drawnColour().r, 255);

    folder.write("Plain.frag", GREEN_FRAGMENT);
    // This recompiles the shader objects only. A linked GL program keeps its executable until it
    // is linked again, so red stays at 255.
    module->reloadPrograms();
    EXPECT_EQ(drawnColour().r, 255) << "the linked program keeps the old code until the shader reloads";

    shader->reload();
    auto pixel = drawnColour();
    EXPECT_EQ(pixel.r, 0);
    EXPECT_EQ(pixel.g, 255);
}

TEST_F(GLSLTest, BindingTexturesByName)
{
    GLSLShader* shader = plainRedShader();
    ASSERT_NE(shader, nullptr);
    auto binding = std::unique_ptr<ShaderBinding>(shader->createBinding());
    auto* glslBinding = dynamic_cast<GLSLShaderBinding*>(binding.get());
    ASSERT_NE(glslBinding, nullptr);
    EXPECT_EQ(glslBinding->glslShader, shader);
    EXPECT_EQ(binding->shader, shader);

    // Only the textures' addresses are compared below, so one blank texel each is enough.
    const char pixels[4] = {};
    OpenGLTexture first(1, 1, pixels, false, false, 0, 1);
    OpenGLTexture second(1, 1, pixels, false, false, 0, 1);
    OpenGLTexture other(1, 1, pixels, false, false, 0, 1);
    // A repeated name is kept as a further entry. Lookup is case-sensitive and returns the
    // earliest match, here first.
    binding->addTexture("diffuse", &first);
    binding->addTexture("normals", &other);
    binding->addTexture("diffuse", &second);
    EXPECT_EQ(binding->getTexture("diffuse"), &first);
    EXPECT_EQ(binding->getTexture("Diffuse"), nullptr);

    // Removes just the first match, which uncovers the second "diffuse". The list goes from first,
    // other, second to other, second.
    binding->clearTexture("diffuse");
    EXPECT_EQ(binding->getTexture("diffuse"), &second);
    ASSERT_EQ(glslBinding->textures.size(), 2u);
    EXPECT_EQ(glslBinding->textures[0].texture, &other);
    // Clearing a name that is not bound changes nothing.
    binding->clearTexture("nothing");
    EXPECT_EQ(glslBinding->textures.size(), 2u);
}

TEST_F(GLSLTest, BindingParametersHoldTheirParsedValues)
{
    GLSLShader* shader = plainRedShader();
    ASSERT_NE(shader, nullptr);
    auto binding = std::unique_ptr<ShaderBinding>(shader->createBinding());
    // Parameters are appended even when the name repeats: index 0 holds 0.25, index 2 holds 2, and
    // lookup by name finds index 0.
    binding->addParam("Number", "amount", "0.25");
    binding->addParam("Color", "tint", "0.1 0.2 0.3 0.4");
    binding->addParam("Number", "amount", "2");
    // Type names are case-sensitive as well. The entry is still counted but its data stays null,
    // so readers must check before dereferencing.
    binding->addParam("number", "unknown", "1");

    ASSERT_EQ(binding->getNumLocalParams(), 4u);
    EXPECT_EQ(*static_cast<double*>(binding->getLocalParamByName("amount")->data), 0.25);
    EXPECT_EQ(*static_cast<double*>(binding->getLocalParam(2)->data), 2.0);
    const Color* tint = static_cast<Color*>(binding->getLocalParamByName("tint")->data);
    EXPECT_EQ(tint->a, 0.4);
    EXPECT_EQ(binding->getLocalParamByName("unknown")->data, nullptr);
}
