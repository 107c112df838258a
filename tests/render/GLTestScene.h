#pragma once

#include "KorvCoreServices.h"
#include "KorvGLRenderer.h"
#include "KorvGLWindow.h"
#include "KorvMesh.h"

#include <GL/glew.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace KorvTest {

// A renderer on the shared hidden GL window, sized to it and known to the hub, with
// helpers that build meshes and read pixels in the 2D screen's top-left coordinates.
class GLRendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.isValid()) << "no GL context";
        renderer = std::make_unique<Korvid::OpenGLRenderer>();
        renderer->initOSSpecific();
        renderer->Resize(window.width(), window.height());
        Korvid::CoreServices::getInstance()->setRenderer(renderer.get());
        renderer->BeginRender();
    }

    void TearDown() override
    {
        window.makeCurrent();
        Korvid::CoreServices::getInstance()->setRenderer(nullptr);
        renderer.reset();
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_FOG);
        glDisable(GL_TEXTURE_2D);
        glDepthMask(GL_TRUE);
        if (glBindFramebufferEXT)
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    }

    // A 2D projection in window pixels with depth test off, as screens draw.
    void begin2D()
    {
        renderer->setOrthoMode(0, 0, false);
        renderer->enableDepthTest(false);
    }

    // Pixel (x, y) counted from the top left of the window.
    GLWindow::Pixel pixelAt(int x, int y) const { return window.readPixel(x, window.height() - 1 - y); }

    static Korvid::Polygon* rectangle(double x0, double y0, double x1, double y1, double z = 0)
    {
        auto* polygon = new Korvid::Polygon();
        polygon->addVertex(x0, y0, z, 0, 0);
        polygon->addVertex(x1, y0, z, 1, 0);
        polygon->addVertex(x1, y1, z, 1, 1);
        polygon->addVertex(x0, y1, z, 0, 1);
        return polygon;
    }

    static std::unique_ptr<Korvid::Mesh> quadMesh(double x0, double y0, double x1, double y1, double z = 0)
    {
        auto mesh = std::make_unique<Korvid::Mesh>(Korvid::MESH_QUADS);
        mesh->addPolygon(rectangle(x0, y0, x1, y1, z));
        return mesh;
    }

    // Pushes positions, colours (when the mesh uses them), normals and texture
    // coordinates and draws, as the entities do.
    void drawMesh(Korvid::Mesh& mesh)
    {
        renderer->pushDataArrayForMesh(&mesh, Korvid::RENDER_ARRAY_POSITIONS);
        if (mesh.useVertexColors)
            renderer->pushDataArrayForMesh(&mesh, Korvid::RENDER_ARRAY_COLORS);
        renderer->pushDataArrayForMesh(&mesh, Korvid::RENDER_ARRAY_NORMALS);
        renderer->pushDataArrayForMesh(&mesh, Korvid::RENDER_ARRAY_TEXCOORDS);
        renderer->drawArrays(mesh.getMeshType());
    }

    void fillRect(double x0, double y0, double x1, double y1)
    {
        auto mesh = quadMesh(x0, y0, x1, y1);
        drawMesh(*mesh);
    }

    GLWindow& window = GLWindow::shared();
    std::unique_ptr<Korvid::OpenGLRenderer> renderer;
};

inline int toByte(double value)
{
    return static_cast<int>(value * 255 + 0.5);
}

// Within a couple of levels per channel of the expected colour (components 0 to 1).
MATCHER_P3(NearColor, r, g, b, "")
{
    return std::abs(arg.r - toByte(r)) <= 3 && std::abs(arg.g - toByte(g)) <= 3 && std::abs(arg.b - toByte(b)) <= 3;
}

inline void PrintTo(const GLWindow::Pixel& pixel, std::ostream* out)
{
    *out << "(" << pixel.r << ", " << pixel.g << ", " << pixel.b << ", " << pixel.a << ")";
}

} // namespace KorvTest
