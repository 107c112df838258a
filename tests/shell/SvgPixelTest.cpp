#include "../render/GLTestScene.h"

#include "dos.h"
#include "svgloader.h"

#include "KorvFontManager.h"
#include "KorvScreen.h"
#include "KorvScreenManager.h"

#include <tinyxml.h>

#include <memory>
#include <string>
#include <utility>

using namespace Korvid;
using KorvTest::NearColor;

namespace {

// Drawings at half the window's height, so the loader scales them by 2.
class SvgPixels : public KorvTest::GLRendererTest {
protected:
    void SetUp() override
    {
        KorvTest::GLRendererTest::SetUp();
        savedWidth = surface_width;
        savedHeight = surface_height;
        surface_width = window.width();
        surface_height = window.height();
        CoreServices::getInstance()->getFontManager()->registerFont(
            "mono", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
        // Made after the renderer, which the screen takes from the hub.
        screen = std::make_unique<Screen>();
        screen->rootEntity.ownsChildren = true;
    }

    void TearDown() override
    {
        surface_width = savedWidth;
        surface_height = savedHeight;
        screen.reset();
        KorvTest::GLRendererTest::TearDown();
    }

    void load(const std::string& body)
    {
        const std::string text = "<svg width=\"" + std::to_string(window.width() / 2) + "\" height=\""
            + std::to_string(window.height() / 2) + "\">" + body + "</svg>";
        TiXmlDocument document;
        document.Parse(text.c_str());
        svgloader loader(screen.get());
        ASSERT_TRUE(loader.loadDocument(document));
    }

    // One frame as the hub draws it: back to 3D, clear, then every screen.
    void drawFrame()
    {
        renderer->setPerspectiveMode();
        renderer->BeginRender();
        CoreServices::getInstance()->getScreenManager()->Update();
    }

    std::unique_ptr<Screen> screen;

private:
    int savedWidth = 0;
    int savedHeight = 0;
};

} // namespace

TEST_F(SvgPixels, ShapesFillTheirScaledPlaceInTheirColour)
{
    load(R"~(<sodipodi:namedview pagecolor="#202020"/>
        <rect x="10" y="10" width="40" height="20" style="fill:#ff0000"/>
        <g transform="translate(100,0)"><path sodipodi:type="arc" sodipodi:cx="20" sodipodi:cy="20"
            sodipodi:rx="15" sodipodi:ry="10" style="fill:#00ff00"/></g>
        <path d="M 10 60 L 50 60 L 50 100 L 10 100 z" style="fill:#0000ff"/>
        <path d="m 100 60 l 40 0 l -40 40 z" style="fill:#ffff00"/>)~");
    drawFrame();
    const double page = 0x20 / 255.0;
    // The rectangle covers (20, 20) to (100, 60) in the window.
    EXPECT_THAT(pixelAt(22, 22), NearColor(1, 0, 0));
    EXPECT_THAT(pixelAt(97, 57), NearColor(1, 0, 0));
    EXPECT_THAT(pixelAt(103, 40), NearColor(page, page, page));
    // The ellipse: centre (240, 40), radii 30 and 20.
    EXPECT_THAT(pixelAt(240, 40), NearColor(0, 1, 0));
    EXPECT_THAT(pixelAt(267, 40), NearColor(0, 1, 0));
    EXPECT_THAT(pixelAt(240, 63), NearColor(page, page, page));
    EXPECT_THAT(pixelAt(265, 55), NearColor(page, page, page));
    // The square outline (20, 120) to (100, 200), the triangle's corner at (200, 120).
    EXPECT_THAT(pixelAt(25, 125), NearColor(0, 0, 1));
    EXPECT_THAT(pixelAt(95, 195), NearColor(0, 0, 1));
    EXPECT_THAT(pixelAt(205, 125), NearColor(1, 1, 0));
    EXPECT_THAT(pixelAt(270, 190), NearColor(page, page, page));
}

TEST_F(SvgPixels, TextIsDrawnInItsFillBelowItsBaselinePoint)
{
    load(R"~(<sodipodi:namedview pagecolor="#000000"/>
        <text x="20" y="60" style="font-size:20px;fill:#ffffff">MMMM</text>)~");
    drawFrame();
    // The text's baseline lies at y = 120 in the window, the glyphs reach 40 pixels up.
    int lit = 0;
    for (int y = 80; y < 120; ++y) {
        for (int x = 40; x < 140; ++x)
            lit += pixelAt(x, y).r > 128;
    }
    EXPECT_GT(lit, 400);
    int below = 0;
    for (int x = 40; x < 140; ++x)
        below += pixelAt(x, 140).r > 128;
    EXPECT_EQ(below, 0);
}

// At scale 2 the label is made at twice the font size: the descender of g reaches well below
// the foot of H, whose whole height shows above it.
TEST_F(SvgPixels, TextAtScaleTwoKeepsItsGlyphsWholeDescendersIncluded)
{
    load(R"~(<sodipodi:namedview pagecolor="#000000"/>
        <text x="20" y="60" style="font-size:20px;fill:#ffffff">Hg</text>)~");
    drawFrame();
    // The lit rows, counted from the top, of the columns of one 24-pixel wide glyph cell.
    const auto litRows = [&](int left) {
        std::pair<int, int> rows{-1, -1};
        for (int y = 40; y < 180; ++y) {
            for (int x = left; x < left + 24; ++x) {
                if (pixelAt(x, y).r > 128) {
                    rows = {rows.first < 0 ? y : rows.first, y};
                    break;
                }
            }
        }
        return rows;
    };
    const auto [capTop, capFoot] = litRows(40);
    const auto [gTop, gFoot] = litRows(64);
    ASSERT_GE(capTop, 0) << "no H";
    ASSERT_GE(gTop, 0) << "no g";
    EXPECT_GE(capFoot - capTop, 27) << "the capital's 29 pixels";
    EXPECT_GE(gFoot - capFoot, 7) << "the descender below the baseline";
}
