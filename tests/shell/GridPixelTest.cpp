// The character grid drawn by the scene manager on the GL test window.
#include "KorvCoreServices.h"
#include "KorvGLRenderer.h"
#include "KorvGLWindow.h"
#include "KorvImage.h"
#include "KorvMaterialManager.h"
#include "KorvSceneManager.h"
#include "ShellTestFixture.h"
#include "dos.h"
#include "type_automaton.h"
#include "typescene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using KorvTest::GLWindow;

// A glyph atlas of 8 x 8 cells with the glyph of 'A' solid red and the rest clear.
void writeAtlas(const std::string& path)
{
    // The atlas has 16 glyphs to a row, so 'A' (65) sits in column 1 of row 4 from the top.
    Korvid::Image atlas(128, 128, Korvid::Image::IMAGE_RGBA);
    const int column = 'A' % 16;
    const int rowFromTop = 'A' / 16;
    // Image rows count from the bottom, hence the 127 minus: the glyph's top row is y = 95. Only 7
    // columns are filled, the width of a grid cell on screen.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 7; ++x)
            atlas.setPixel(column * 8 + x, 127 - (rowFromTop * 8 + y), 1, 0, 0, 1);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(atlas.savePNG(path));
}

// A grid on the shared 320 x 240 window: scale 1, the image's corner at (20, 24).
class GridPixels : public KorvTest::ShellFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.isValid()) << "no GL context";
        // The atlas has to be on disk before the first draw, which takes its glyphs from it.
        writeAtlas(folder.file("content/media/english.png"));
        gl = std::make_unique<Korvid::OpenGLRenderer>();
        gl->initOSSpecific();
        gl->Resize(window.width(), window.height());
        gl->setClearColor(0, 0, 0, 1);
        // The services get a plain pointer while gl keeps ownership, so TearDown must put another
        // renderer in place before it frees this one.
        Korvid::CoreServices::getInstance()->setRenderer(gl.get());
        // The grid is 40 * 7 = 280 by 24 * 8 = 192 pixels; centred in 320 x 240 that leaves
        // margins of 20 and 24.
        surface_width = window.width();
        surface_height = window.height();
        grid = new type_automaton();
        grid->insert();
        grid->clear();
    }

    void TearDown() override
    {
        delete grid;
        Korvid::MaterialManager* materials = Korvid::CoreServices::getInstance()->getMaterialManager();
        // The texture goes while the GL renderer is still the current one, and the next test then
        // loads the atlas from its own folder.
        materials->deleteTexture(materials->getTextureByResourcePath(TypeScene::atlas_path));
        Korvid::CoreServices::getInstance()->setRenderer(&renderer);
        gl.reset();
    }

    void draw()
    {
        gl->BeginRender();
        Korvid::CoreServices::getInstance()->getSceneManager()->Update();
    }

    // The pixel at (x, y) with the origin at the top left.
    GLWindow::Pixel at(int x, int y) const { return window.readPixel(x, window.height() - 1 - y); }

    GLWindow& window = GLWindow::shared();
    std::unique_ptr<Korvid::OpenGLRenderer> gl;
    type_automaton* grid = nullptr;
};

// The limits leave room for rounding in the colours read back, while red, white and black still
// exclude one another.
bool red(const GLWindow::Pixel& p)
{
    return p.r > 200 && p.g < 50 && p.b < 50;
}

bool white(const GLWindow::Pixel& p)
{
    return p.r > 200 && p.g > 200 && p.b > 200;
}

bool black(const GLWindow::Pixel& p)
{
    return p.r < 50 && p.g < 50 && p.b < 50;
}

TEST_F(GridPixels, GlyphsComeFromTheAtlasAtTheirCells)
{
    grid->set(0, 0, 'A', false);
    grid->set(2, 1, 'A', false);
    grid->set(1, 0, 'B', false);
    draw();
    // Cell (c, r) starts at (20 + 7c, 24 + 8r), and adding (3, 4) samples near its middle; cell
    // (2, 1) is read at (37, 36).
    EXPECT_TRUE(red(at(20 + 3, 24 + 4))) << "cell (0, 0)";
    EXPECT_TRUE(red(at(20 + 14 + 3, 24 + 8 + 4))) << "cell (2, 1)";
    EXPECT_TRUE(black(at(20 + 7 + 3, 24 + 4))) << "B is clear in this atlas";
    EXPECT_TRUE(black(at(20 + 7 + 3, 24 + 8 + 4))) << "a space draws nothing";
    EXPECT_TRUE(black(at(10, 10))) << "outside the grid image";
}

TEST_F(GridPixels, ThePixelLayerIsDrawnOverTheGlyphs)
{
    grid->set(0, 0, 'A', false);
    // Both points checked below lie in the 7 x 8 pixels of cell (0, 0): (3, 3) is filled and (5,
    // 6) is not.
    grid->pxfill(gfxcontainer::opaque_white, 2, 2, 3, 3);
    grid->pxset(100, 100, true);
    draw();
    EXPECT_TRUE(white(at(20 + 3, 24 + 3))) << "pixels cover the glyph";
    EXPECT_TRUE(red(at(20 + 5, 24 + 6))) << "clear pixels let it through";
    EXPECT_TRUE(white(at(20 + 100, 24 + 100)));

    // These changes come after a frame was drawn, so a texture or cell geometry kept from that
    // frame would still show white or red.
    grid->pxset(100, 100, false);
    grid->set(0, 0, ' ', false);
    draw();
    EXPECT_TRUE(black(at(20 + 100, 24 + 100))) << "a changed layer is uploaded again";
    EXPECT_TRUE(black(at(20 + 5, 24 + 6))) << "a changed cell is rebuilt";
}

TEST_F(GridPixels, AnOlderGridDrawsNothingOnceANewerOneIsInserted)
{
    grid->set(0, 0, 'A', false);
    // The newer grid holds only spaces, so red at cell (0, 0) could only come from the older one.
    auto* newer = new type_automaton();
    newer->insert();
    newer->clear();
    draw();
    EXPECT_TRUE(black(at(20 + 3, 24 + 4)));
    // TearDown deletes only the fixture's grid, so this one is freed here.
    delete newer;
}

} // namespace
