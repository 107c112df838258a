/*
 * Draws a managed texture with real OpenGL and reads the window back, to show that file pixels
 * reach the screen and that a reload uploads the texture's current pixel copy. The manager's
 * requests go through a small renderer that makes GL textures, and the test samples one point in
 * each half of the window after each step.
 */
#include "KorvGLTexture.h"
#include "KorvGLWindow.h"
#include "KorvHubRenderer.h"
#include "KorvImage.h"
#include "KorvMaterialManager.h"
#include "KorvTestSupport.h"
#include "KorvTextureRenderer.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>

using namespace Korvid;

namespace {

// Makes real GL textures, with nearest filtering, and nothing else.
class GLTextureRenderer : public KorvTest::TextureRenderer {
public:
    Texture* createTexture(
        unsigned int width, unsigned int height, char* pixels, bool clamp, bool createMipmaps, int pixelType) override
    {
        return new OpenGLTexture(width, height, pixels, clamp, createMipmaps, 0, pixelType);
    }
    void destroyTexture(Texture* texture) override { delete texture; }
};

void drawTexturedQuad(Texture* texture)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Depth test and blending are off so that the texels replace what is in the buffer.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<OpenGLTexture*>(texture)->getTextureID());
    // White leaves the texture colours unchanged when they are multiplied by the current colour.
    glColor4f(1, 1, 1, 1);
    KorvTest::drawViewportQuad();
    glDisable(GL_TEXTURE_2D);
}

TEST(MaterialManagerPixels, AFileTextureDrawsItsPixelsAndReloadingUploadsItsChangedPixelCopy)
{
    KorvTest::GLWindow& window = KorvTest::GLWindow::shared();
    ASSERT_TRUE(window.isValid());
    // GLEW fetches its function pointers from the current context, so the window has to exist
    // first.
    glewInit();
    GLTextureRenderer renderer;
    KorvTest::HubRenderer installed(&renderer);

    // Red then blue from left to right, or the reverse.
    auto picture = [](double leftRed) {
        auto image = std::make_unique<Image>(2, 1, Image::IMAGE_RGBA);
        image->setPixel(0, 0, leftRed, 0.0, 1.0 - leftRed, 1.0);
        image->setPixel(1, 0, 1.0 - leftRed, 0.0, leftRed, 1.0);
        return image;
    };
    KorvTest::TempDir dir;
    ASSERT_TRUE(picture(1.0)->savePNG(dir.file("two.png").c_str()));

    MaterialManager manager;
    Texture* texture = manager.createTextureFromFile(dir.file("two.png").c_str(), true, false);
    ASSERT_NE(texture, nullptr);
    auto expectDrawn = [&](int leftRed) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        drawTexturedQuad(texture);
        // A quarter and three quarters across are the centres of the two texels, well away from
        // the seam between them.
        KorvTest::GLWindow::Pixel left = window.readPixel(window.width() / 4, window.height() / 2);
        KorvTest::GLWindow::Pixel right = window.readPixel(window.width() * 3 / 4, window.height() / 2);
        EXPECT_EQ(left.r, leftRed);
        EXPECT_EQ(left.b, 255 - leftRed);
        EXPECT_EQ(right.r, 255 - leftRed);
        EXPECT_EQ(right.b, leftRed);
    };
    {
        SCOPED_TRACE("loaded");
        expectDrawn(255);
    }
    // The pixel copy changes without an upload; the reload uploads it.
    texture->setImageData(picture(0.0).get());
    {
        SCOPED_TRACE("changed, not uploaded");
        expectDrawn(255);
    }
    manager.reloadTextures();
    {
        SCOPED_TRACE("reloaded");
        expectDrawn(0);
    }

    // Done while the renderer is still installed, since it is what deletes the GL texture.
    manager.deleteTexture(texture);
}

} // namespace
