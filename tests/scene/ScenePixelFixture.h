#pragma once

#include "../render/GLSLTestFixture.h"
#include "KorvCamera.h"
#include "KorvCoreServices.h"
#include "KorvGLRenderer.h"
#include "KorvGLWindow.h"
#include "KorvShaderBinding.h"
#include "SceneTestEntities.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace KorvTest {

inline std::string shaderDescription(const std::string& name, const std::string& vertex, const std::string& fragment,
    const std::string& fragmentParams = "")
{
    return "<shader name=\"" + name + "\"><vp source=\"" + vertex + "\"/><fp source=\"" + fragment + "\"><params>"
        + fragmentParams + "</params></fp></shader>";
}

class ScenePixels : public KorvTest::GLSLTest {
protected:
    void SetUp() override
    {
        GLSLTest::SetUp();
        renderer = std::make_unique<Korvid::OpenGLRenderer>();
        renderer->initOSSpecific();
        renderer->Resize(window.width(), window.height());
        renderer->addShaderModule(module.get());
        renderer->setClearColor(0, 0, 0, 1);
        Korvid::CoreServices::getInstance()->setRenderer(renderer.get());
    }

    void TearDown() override
    {
        GLSLTest::TearDown();
        Korvid::CoreServices::getInstance()->setRenderer(nullptr);
        renderer.reset();
        glDisable(GL_FOG);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        if (glBindFramebufferEXT)
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    }

    // One frame of the hub: render textures, scenes and screens.
    void frame()
    {
        renderer->BeginRender();
        Korvid::CoreServices::getInstance()->Update(0);
    }

    // The pixel at fractions of the window's width and height, from the bottom left.
    GLWindow::Pixel pixelAt(double x, double y) const
    {
        return window.readPixel(static_cast<int>(window.width() * x), static_cast<int>(window.height() * y));
    }
    GLWindow::Pixel centre() const { return pixelAt(0.5, 0.5); }

    // A material of one pass built from the program files given, kept until the test ends.
    Korvid::Material* material(
        const std::string& name, const char* vertex, const char* fragment, const std::string& fragmentParams = "")
    {
        addProgram(name + ".vert", vertex);
        addProgram(name + ".frag", fragment);
        Korvid::GLSLShader* shader =
            shaderFrom(shaderDescription(name, name + ".vert", name + ".frag", fragmentParams));
        return shader ? materialWith(shader) : nullptr;
    }

    // A square of side 2 in the given colour, 5 units in front of the default camera.
    static std::unique_ptr<SquareEntity> squareAhead(double r, double g, double b)
    {
        auto square = std::make_unique<SquareEntity>(2);
        square->setColor(r, g, b, 1.0);
        square->setPosition(0, 0, -5);
        return square;
    }

    GLWindow& window = GLWindow::shared();
    std::unique_ptr<Korvid::OpenGLRenderer> renderer;
};

} // namespace KorvTest
