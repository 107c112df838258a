#include "KorvGLTexture.h"
#include "KorvGLWindow.h"
#include "KorvHubRenderer.h"
#include "KorvImage.h"
#include "KorvMaterialManager.h"
#include "KorvTestSupport.h"
#include "KorvTextureRenderer.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

using namespace Korvid;

namespace {

// Makes real GL textures, with nearest filtering, and nothing else.
class GLTextureRenderer : public KorvTest::TextureRenderer {
public:
    Texture* createTexture(unsigned int width, unsigned int height, char* pixels, bool clamp, bool createMipmaps,
        int pixelType) override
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
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<OpenGLTexture*>(texture)->getTextureID());
    glColor4f(1, 1, 1, 1);
    KorvTest::drawViewportQuad();
    glDisable(GL_TEXTURE_2D);
}

TEST(MaterialManagerPixels, AFileTextureDrawsItsPixelsAndReloadsThem)
{
    KorvTest::GLWindow& window = KorvTest::GLWindow::shared();
    ASSERT_TRUE(window.isValid());
    glewInit();
    GLTextureRenderer renderer;
    KorvTest::HubRenderer installed(&renderer);

    KorvTest::TempDir dir;
    Image image(2, 1, Image::IMAGE_RGBA);
    image.setPixel(0, 0, 1.0, 0.0, 0.0, 1.0);
    image.setPixel(1, 0, 0.0, 0.0, 1.0, 1.0);
    ASSERT_TRUE(image.savePNG(dir.file("two.png").c_str()));

    MaterialManager manager;
    Texture* texture = manager.createTextureFromFile(dir.file("two.png").c_str(), true, false);
    ASSERT_NE(texture, nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "loaded" : "reloaded");
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        drawTexturedQuad(texture);
        KorvTest::GLWindow::Pixel left = window.readPixel(window.width() / 4, window.height() / 2);
        KorvTest::GLWindow::Pixel right = window.readPixel(window.width() * 3 / 4, window.height() / 2);
        EXPECT_EQ(left.r, 255);
        EXPECT_EQ(left.b, 0);
        EXPECT_EQ(right.r, 0);
        EXPECT_EQ(right.b, 255);
        manager.reloadTextures();
    }

    manager.deleteTexture(texture);
}

} // namespace
