#pragma once

#include "KorvCoreServices.h"
#include "KorvGLSLProgram.h"
#include "KorvGLSLShader.h"
#include "KorvGLSLShaderModule.h"
#include "KorvGLWindow.h"
#include "KorvMaterial.h"
#include "KorvResourceManager.h"
#include "KorvTestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

namespace KorvTest {

// A vertex stage every test shader can use: passes texture coordinates on and reads
// the tangent attribute, so the attribute stays active.
inline const char* const PASS_THROUGH_VERTEX = R"(
attribute vec3 vTangent;
varying vec2 uv;
void main()
{
    uv = gl_MultiTexCoord0.xy;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex + vec4(vTangent * 1e-6, 0.0);
}
)";

// A GL context, a GLSL module and program files written into a temporary folder and
// registered with the resource manager; everything a test made is gone after it.
class GLSLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(GLWindow::shared().isValid());
        module = std::make_unique<Korvid::GLSLShaderModule>();
        resources = Korvid::CoreServices::getInstance()->getResourceManager();
        glViewport(0, 0, GLWindow::shared().width(), GLWindow::shared().height());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
    }

    void TearDown() override
    {
        if (glUseProgram)
            glUseProgram(0);
        materials.clear();
        bindings.clear();
        for (const auto& shader : shaders)
            resources->removeResource(shader.get());
        shaders.clear();
        for (auto program = programs.rbegin(); program != programs.rend(); ++program)
            resources->removeResource(program->get());
        programs.clear();
    }

    // Writes the source to `fileName` and makes a program resource of that name from it.
    Korvid::GLSLProgram* addProgram(const std::string& fileName, const std::string& source)
    {
        folder.write(fileName, source);
        const std::string extension = fileName.substr(fileName.rfind('.') + 1);
        Korvid::Resource* made = module->createProgramFromFile(extension, folder.file(fileName));
        auto* program = dynamic_cast<Korvid::GLSLProgram*>(made);
        if (!program)
            return nullptr;
        program->setResourceName(fileName);
        program->setResourcePath(folder.file(fileName));
        programs.emplace_back(program);
        resources->addResource(program);
        return program;
    }

    // The shader a description builds, kept until the test ends; null when none is built.
    Korvid::GLSLShader* shaderFrom(const std::string& xml)
    {
        TiXmlDocument document;
        document.Parse(xml.c_str());
        auto* shader = static_cast<Korvid::GLSLShader*>(module->createShader(document.RootElement()));
        if (shader)
            shaders.emplace_back(shader);
        return shader;
    }

    // A material with the shader as its one pass, kept until the test ends.
    Korvid::Material* materialWith(Korvid::Shader* shader)
    {
        materials.push_back(std::make_unique<Korvid::Material>("test material"));
        materials.back()->addShader(shader, shader->createBinding());
        return materials.back().get();
    }

    Korvid::ShaderBinding* perDrawBinding(Korvid::Shader* shader)
    {
        bindings.emplace_back(shader->createBinding());
        return bindings.back().get();
    }

    // Fills the window with a quad whose texture coordinates run from 0 to 1.
    static void drawQuad()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        drawViewportQuad();
    }

    // The pixel at a fraction of the window's width, half way up.
    static GLWindow::Pixel pixelAcross(double fraction)
    {
        GLWindow& window = GLWindow::shared();
        return window.readPixel(static_cast<int>(window.width() * fraction), window.height() / 2);
    }

    static GLint uniformInt(const Korvid::GLSLShader* shader, const char* name)
    {
        GLint value = -1;
        glGetUniformiv(shader->programId, glGetUniformLocation(shader->programId, name), &value);
        return value;
    }

    static std::vector<GLfloat> uniformFloats(const Korvid::GLSLShader* shader, const char* name, size_t count)
    {
        std::vector<GLfloat> values(count, -1);
        glGetUniformfv(shader->programId, glGetUniformLocation(shader->programId, name), values.data());
        return values;
    }

    TempDir folder;
    std::unique_ptr<Korvid::GLSLShaderModule> module;
    Korvid::ResourceManager* resources = nullptr;
    std::vector<std::unique_ptr<Korvid::Material>> materials;
    std::vector<std::unique_ptr<Korvid::ShaderBinding>> bindings;
    std::vector<std::unique_ptr<Korvid::GLSLShader>> shaders;
    std::vector<std::unique_ptr<Korvid::GLSLProgram>> programs;
};

} // namespace KorvTest
