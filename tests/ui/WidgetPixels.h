#pragma once

#include "WidgetHarness.h"

#include "../render/GLTestScene.h"

#include "KorvGLRenderer.h"
#include "KorvGLWindow.h"
#include "KorvTestSupport.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <vector>

namespace KorvTest {

// The colour the hub clears the window with.
inline const double GREY = 51 / 255.0;

// An OpenGL renderer that deletes the textures it made that are still alive when it goes:
// the material manager keeps the ones it was given to the end of the process.
class TextureKeepingRenderer : public Korvid::OpenGLRenderer {
public:
    ~TextureKeepingRenderer() override
    {
        for (Korvid::Texture* texture : made)
            Korvid::OpenGLRenderer::destroyTexture(texture);
    }

    Korvid::Texture* createTexture(
        unsigned int width, unsigned int height, char* pixels, bool clamp, bool createMipmaps, int pixelType) override
    {
        Korvid::Texture* texture =
            Korvid::OpenGLRenderer::createTexture(width, height, pixels, clamp, createMipmaps, pixelType);
        made.push_back(texture);
        return texture;
    }
    void destroyTexture(Korvid::Texture* texture) override
    {
        made.erase(std::remove(made.begin(), made.end(), texture), made.end());
        Korvid::OpenGLRenderer::destroyTexture(texture);
    }

private:
    std::vector<Korvid::Texture*> made;
};

inline std::unique_ptr<TextureKeepingRenderer> rendererOn(GLWindow& window)
{
    auto renderer = std::make_unique<TextureKeepingRenderer>();
    if (!window.isValid())
        return renderer;
    renderer->setTextureFilteringMode(Korvid::TEXTURE_FILTER_NEAREST);
    renderer->initOSSpecific();
    renderer->Resize(window.width(), window.height());
    return renderer;
}

// Widgets drawn by the core's frame on the shared hidden window, read back in the
// screen's top-left coordinates. Everything a screen draws sits half a pixel up and left
// of its position, so samples keep a pixel away from the edges.
class WidgetPixels : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(window.isValid()) << "no GL context"; }
    void TearDown() override
    {
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_TEXTURE_2D);
    }

    GLWindow::Pixel pixelAt(int x, int y) const { return window.readPixel(x, window.height() - 1 - y); }
    // How many pixels of the row from x0 to x1 (exclusive) match the colour.
    int countInRow(int y, int x0, int x1, int r, int g, int b) const
    {
        int matches = 0;
        for (int x = x0; x < x1; ++x) {
            const GLWindow::Pixel p = pixelAt(x, y);
            matches += std::abs(p.r - r) <= 3 && std::abs(p.g - g) <= 3 && std::abs(p.b - b) <= 3 ? 1 : 0;
        }
        return matches;
    }

    // The first and the last pixel of the row that are not the background have the colour
    // (bytes): something framed in it stands on the row.
    void expectFramed(int y, int r, int g, int b) const
    {
        const auto isBackground = [](const GLWindow::Pixel& p) { return p.r == 51 && p.g == 51 && p.b == 51; };
        int first = 0;
        while (first < window.width() && isBackground(pixelAt(first, y)))
            ++first;
        int last = window.width() - 1;
        while (last > first && isBackground(pixelAt(last, y)))
            --last;
        EXPECT_THAT(pixelAt(first, y), NearColor(r / 255.0, g / 255.0, b / 255.0)) << "left, row " << y;
        EXPECT_THAT(pixelAt(last, y), NearColor(r / 255.0, g / 255.0, b / 255.0)) << "right, row " << y;
    }

    // A pixel that should show a colour (components 0 to 1), and what it shows.
    struct Sample {
        int x, y;
        double rgb[3];
        const char* what;
    };
    void expectSamples(std::initializer_list<Sample> samples) const
    {
        for (const Sample& sample : samples)
            EXPECT_THAT(pixelAt(sample.x, sample.y), NearColor(sample.rgb[0], sample.rgb[1], sample.rgb[2]))
                << sample.what;
    }

    GLWindow& window = GLWindow::shared();
    std::unique_ptr<TextureKeepingRenderer> gl = rendererOn(window);
    KorvTest::WidgetWorld world{gl.get()};
};

} // namespace KorvTest
