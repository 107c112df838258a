#include "WidgetHarness.h"

#include "../render/GLTestScene.h"

#include "KorvGLRenderer.h"
#include "KorvGLWindow.h"
#include "KorvImage.h"
#include "KorvScreenShape.h"
#include "KorvTestSupport.h"
#include "KorvUIBox.h"
#include "KorvUIButton.h"
#include "KorvUIColorBox.h"
#include "KorvUIColorPicker.h"
#include "KorvUIScrollContainer.h"

#include <GL/glew.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

using namespace Korvid;
using KorvTest::GLWindow;
using KorvTest::NearColor;

namespace {

// The colour the hub clears the window with.
const double GREY = 51 / 255.0;

// An OpenGL renderer that deletes the textures it made that are still alive when it goes:
// the material manager keeps the ones it was given to the end of the process.
class TextureKeepingRenderer : public OpenGLRenderer {
public:
    ~TextureKeepingRenderer() override
    {
        for (Texture* texture : made)
            OpenGLRenderer::destroyTexture(texture);
    }

    Texture* createTexture(
        unsigned int width, unsigned int height, char* pixels, bool clamp, bool createMipmaps, int pixelType) override
    {
        Texture* texture = OpenGLRenderer::createTexture(width, height, pixels, clamp, createMipmaps, pixelType);
        made.push_back(texture);
        return texture;
    }
    void destroyTexture(Texture* texture) override
    {
        made.erase(std::remove(made.begin(), made.end(), texture), made.end());
        OpenGLRenderer::destroyTexture(texture);
    }

private:
    std::vector<Texture*> made;
};

std::unique_ptr<TextureKeepingRenderer> rendererOn(GLWindow& window)
{
    auto renderer = std::make_unique<TextureKeepingRenderer>();
    if (!window.isValid())
        return renderer;
    renderer->setTextureFilteringMode(TEXTURE_FILTER_NEAREST);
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

// A 32 x 32 skin cut by insets of 8: a magenta top-left corner, the other corners red,
// top and bottom edges green, left and right edges yellow, the centre blue.
std::string writeRegionSkin(const KorvTest::TempDir& dir)
{
    Image image(32, 32, Image::IMAGE_RGBA);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool middleX = x >= 8 && x < 24;
            const bool middleY = y >= 8 && y < 24;
            Color color(0.0, 0.0, 1.0, 1.0);
            if (!middleX && !middleY)
                color = x < 8 && y < 8 ? Color(1.0, 0.0, 1.0, 1.0) : Color(1.0, 0.0, 0.0, 1.0);
            else if (!middleY)
                color = Color(0.0, 1.0, 0.0, 1.0);
            else if (!middleX)
                color = Color(1.0, 1.0, 0.0, 1.0);
            // Image rows run from the bottom of the picture.
            image.setPixel(x, 31 - y, color);
        }
    }
    const std::string path = dir.file("regions.png");
    EXPECT_TRUE(image.savePNG(path.c_str()));
    return path;
}

TEST_F(WidgetPixels, NineSliceKeepsCornersAndStretchesEdgesAndCentre)
{
    KorvTest::TempDir dir;
    auto* box = world.make<UIBox>(writeRegionSkin(dir).c_str(), 8, 8, 8, 8, 100, 40);
    box->setPosition(20, 20);
    world.step();
    expectSamples({
        {23, 23, {1, 0, 1}, "top-left corner"},
        {115, 23, {1, 0, 0}, "top-right corner"},
        {23, 55, {1, 0, 0}, "bottom-left corner"},
        {115, 55, {1, 0, 0}, "bottom-right corner"},
        {30, 23, {0, 1, 0}, "top edge, start"},
        {108, 55, {0, 1, 0}, "bottom edge, end"},
        {23, 40, {1, 1, 0}, "left edge"},
        {115, 30, {1, 1, 0}, "right edge"},
        {60, 40, {0, 0, 1}, "centre"},
        {122, 40, {GREY, GREY, GREY}, "right of the box"},
        {60, 62, {GREY, GREY, GREY}, "below the box"},
    });
    // Edges that fall on half pixels may go either way.
    EXPECT_NEAR(countInRow(23, 10, 130, 255, 0, 255), 8, 1) << "the corner keeps its 8 pixels";
    EXPECT_NEAR(countInRow(40, 10, 130, 0, 0, 255), 84, 1) << "the centre stretches over 84";

    box->resizeBox(200, 60);
    world.step();
    expectSamples({
        {215, 75, {1, 0, 0}, "bottom-right corner, moved"},
        {115, 55, {0, 0, 1}, "the centre grew over the old corner"},
        {150, 23, {0, 1, 0}, "top edge, stretched"},
        {215, 50, {1, 1, 0}, "right edge, moved and stretched"},
        {23, 23, {1, 0, 1}, "top-left corner stays"},
    });
    EXPECT_NEAR(countInRow(23, 10, 240, 255, 0, 255), 8, 1);
    EXPECT_NEAR(countInRow(50, 10, 240, 0, 0, 255), 184, 1);
}

TEST_F(WidgetPixels, ButtonWearsTheThemeSkinAndItsFocusedSkinOnceFocused)
{
    // The theme's skins: a one-pixel grey frame, a two-pixel blue one when focused,
    // both around a light fill.
    auto* button = world.make<UIButton>("OK", 120, 30);
    button->setPosition(100, 100);
    world.step();
    EXPECT_THAT(pixelAt(105, 115), NearColor(214 / 255.0, 218 / 255.0, 224 / 255.0)) << "the fill";
    expectFramed(125, 96, 102, 112);
    EXPECT_EQ(countInRow(125, 90, 230, 58, 120, 214), 0);
    int caption = 0;
    for (int y = 100; y < 130; ++y)
        caption += countInRow(y, 130, 190, 32, 36, 40);
    EXPECT_GT(caption, 5) << "the caption in the theme's font colour";

    world.click(105, 115, 1000);
    world.step();
    expectFramed(125, 58, 120, 214);
    EXPECT_EQ(countInRow(125, 90, 230, 96, 102, 112), 0) << "the normal skin is hidden";
}

TEST_F(WidgetPixels, ScrollContainerShowsOnlyTheScrolledPartOfItsContent)
{
    ScreenShape content(SHAPE_RECT, 100, 333);
    content.setColor(0.0, 1.0, 0.0, 1.0);
    auto* container = world.make<UIScrollContainer>(&content, false, true, 100, 100);
    container->setPosition(100, 60);
    world.step(2);
    EXPECT_THAT(pixelAt(130, 100), NearColor(0, 1, 0)) << "inside the view";
    EXPECT_THAT(pixelAt(130, 200), NearColor(GREY, GREY, GREY)) << "the content below the view is clipped";
    EXPECT_THAT(pixelAt(130, 50), NearColor(GREY, GREY, GREY));

    container->setScrollValue(0, 1);
    world.step(2);
    EXPECT_THAT(pixelAt(130, 100), NearColor(0, 1, 0));
    EXPECT_THAT(pixelAt(130, 50), NearColor(GREY, GREY, GREY)) << "the content above the view is clipped";
    EXPECT_EQ(content.getPosition2D().y, -233);
}

TEST_F(WidgetPixels, ColorPickerSquareFadesFromWhiteAndTheHueToBlack)
{
    // The square is 128 x 128 at (11, 17) in the picker; the selector of pure blue stands
    // at its top-right corner, so samples keep away from it.
    auto* picker = world.make<UIColorPicker>();
    picker->setPosition(20, 20);
    picker->visible = true;
    picker->enabled = true;
    picker->setPickerColor(Color(0.0, 0.0, 1.0, 1.0));
    world.step();
    const int left = 20 + 11;
    const int top = 20 + 17;
    const GLWindow::Pixel white = pixelAt(left + 3, top + 3);
    EXPECT_GT(std::min({white.r, white.g, white.b}), 235) << "top-left corner";
    const GLWindow::Pixel hue = pixelAt(left + 124, top + 3);
    EXPECT_GT(hue.b, 235) << "top edge near the right: the hue";
    EXPECT_LT(std::max(hue.r, hue.g), 40);
    const GLWindow::Pixel black = pixelAt(left + 64, top + 125);
    EXPECT_LT(std::max({black.r, black.g, black.b}), 20) << "bottom edge";
    // A quarter white, half blue and a quarter black.
    const GLWindow::Pixel blend = pixelAt(left + 96, top + 32);
    EXPECT_NEAR(blend.r, 64, 6);
    EXPECT_NEAR(blend.g, 64, 6);
    EXPECT_NEAR(blend.b, 191, 6);
}

TEST_F(WidgetPixels, ColorBoxShowsItsColourInsideItsFrame)
{
    UIColorPicker picker;
    auto* box = world.make<UIColorBox>(&picker, Color(1.0, 0.0, 0.0, 1.0), 40, 20);
    box->setPosition(200, 20);
    world.step();
    EXPECT_THAT(pixelAt(220, 30), NearColor(1, 0, 0)) << "the swatch";
    box->setBoxColor(Color(0.0, 1.0, 0.0, 1.0));
    world.step();
    EXPECT_THAT(pixelAt(220, 30), NearColor(0, 1, 0));
    EXPECT_THAT(pixelAt(245, 30), NearColor(GREY, GREY, GREY)) << "right of the frame";
}

} // namespace
