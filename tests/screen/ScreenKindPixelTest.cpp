#include "../render/GLTestScene.h"
#include "KorvBezierCurve.h"
#include "KorvFontManager.h"
#include "KorvImage.h"
#include "KorvMaterialManager.h"
#include "KorvScreen.h"
#include "KorvScreenCurve.h"
#include "KorvScreenImage.h"
#include "KorvScreenLabel.h"
#include "KorvScreenLine.h"
#include "KorvScreenShape.h"
#include "KorvScreenSprite.h"
#include "KorvTestCore.h"
#include "KorvTestSupport.h"

#include <memory>
#include <vector>

using namespace Korvid;
using KorvTest::GLWindow;
using KorvTest::NearColor;

namespace {

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool isBlack(const GLWindow::Pixel& p)
{
    return p.r < 8 && p.g < 8 && p.b < 8;
}

// Nearer red than blue by far, or the other way round, as a red-to-blue gradient runs.
bool mostlyRed(const GLWindow::Pixel& p)
{
    return p.r > 200 && p.b < 60;
}

bool mostlyBlue(const GLWindow::Pixel& p)
{
    return p.b > 200 && p.r < 60;
}

// A screen on the shared GL window, drawn on black. Entities added through `add` hang
// from the screen's root, whose children are drawn half a pixel up and left.
class ScreenKindPixels : public KorvTest::GLRendererTest {
protected:
    void SetUp() override
    {
        GLRendererTest::SetUp();
        renderer->setClearColor(0, 0, 0, 1);
        screen = std::make_unique<Screen>();
    }

    // The material manager keeps its textures to the end of the process, even when a
    // test core takes the hub with it: the entities' textures go with the entities.
    void TearDown() override
    {
        for (auto& entity : entities)
            releaseTextures(entity.get());
        screen.reset();
        entities.clear();
        GLRendererTest::TearDown();
    }

    static void releaseTextures(Entity* entity)
    {
        if (auto* mesh = dynamic_cast<ScreenMesh*>(entity))
            CoreServices::getInstance()->getMaterialManager()->deleteTexture(mesh->getTexture());
        for (unsigned int i = 0; i < entity->getNumChildren(); ++i)
            releaseTextures(entity->getChildAtIndex(i));
    }

    template <typename Kind>
    Kind* add(Kind* entity)
    {
        entities.emplace_back(entity);
        screen->addChild(entity);
        return entity;
    }

    void draw()
    {
        renderer->BeginRender();
        begin2D();
        screen->Render();
    }

    // How many pixels of column x, rows y0 to y1, are not black.
    int litInColumn(int x, int y0, int y1) const
    {
        int lit = 0;
        for (int y = y0; y <= y1; ++y)
            lit += isBlack(pixelAt(x, y)) ? 0 : 1;
        return lit;
    }

    std::unique_ptr<Screen> screen;
    std::vector<std::unique_ptr<ScreenEntity>> entities;
};

TEST_F(ScreenKindPixels, RectangleFillsItsBoxAndItsStrokeOutlinesIt)
{
    auto* shape = add(new ScreenShape(SHAPE_RECT, 40, 20));
    shape->setPosition(100, 100);
    shape->setColor(0, 1, 0, 1);
    shape->strokeEnabled = true;
    shape->setStrokeColor(1, 0, 0, 1);
    draw();
    EXPECT_THAT(pixelAt(100, 100), NearColor(0, 1, 0));
    EXPECT_TRUE(isBlack(pixelAt(100, 85)));
    EXPECT_TRUE(isBlack(pixelAt(125, 100)));
    bool strokeOnTopEdge = false;
    for (int y = 87; y <= 92; ++y)
        strokeOnTopEdge |= pixelAt(100, y).r > 200 && pixelAt(100, y).g < 50;
    EXPECT_TRUE(strokeOnTopEdge);
}

TEST_F(ScreenKindPixels, GradientRunsFromTheTopEdgeToTheBottomEdge)
{
    auto* shape = add(new ScreenShape(SHAPE_RECT, 40, 100));
    shape->setPosition(200, 120);
    shape->setGradient(1, 0, 0, 1, 0, 0, 1, 1);
    draw();
    EXPECT_TRUE(mostlyRed(pixelAt(200, 72)));
    EXPECT_TRUE(mostlyBlue(pixelAt(200, 167)));
    EXPECT_FALSE(mostlyRed(pixelAt(200, 120)) || mostlyBlue(pixelAt(200, 120)));
}

// With the hub's colour red and the rim blue, red gathers at the rim point at angle 0
// (the right end), not at the centre.
TEST_F(ScreenKindPixels, EllipseFanHasItsHubOnTheRimAtAngleZero)
{
    auto* ellipse = add(new ScreenShape(SHAPE_CIRCLE, 200, 120));
    ellipse->setPosition(160, 120);
    ellipse->setGradient(1, 0, 0, 1, 0, 0, 1, 1);
    draw();
    EXPECT_TRUE(mostlyRed(pixelAt(250, 120)));
    EXPECT_TRUE(mostlyBlue(pixelAt(70, 120)));
    GLWindow::Pixel centre = pixelAt(160, 120);
    EXPECT_NEAR(centre.r, centre.b, 40);
}

struct RimCase {
    double segments;
    bool
        fillsPastTheLastChord; // (94, -16) from the centre: inside the ellipse, outside the chord from 312 to 0 degrees
    bool fillsOffTheDiamond; // (60, 40) from the centre: inside the ellipse, outside the four-point diamond
};

void PrintTo(const RimCase& c, std::ostream* os)
{
    *os << c.segments << " segments";
}

class EllipseRims : public ScreenKindPixels, public ::testing::WithParamInterface<RimCase> {};

TEST_P(EllipseRims, SegmentsCutTheRimIntoChords)
{
    auto* ellipse = add(new ScreenShape(SHAPE_CIRCLE, 200, 120, GetParam().segments));
    ellipse->setPosition(160, 120);
    draw();
    EXPECT_FALSE(isBlack(pixelAt(160, 120)));
    EXPECT_EQ(!isBlack(pixelAt(254, 104)), GetParam().fillsPastTheLastChord);
    EXPECT_EQ(!isBlack(pixelAt(220, 160)), GetParam().fillsOffTheDiamond);
    EXPECT_TRUE(isBlack(pixelAt(255, 65)));
}

INSTANTIATE_TEST_SUITE_P(Segments, EllipseRims,
    ::testing::Values(RimCase{0, true, true}, RimCase{7, false, true}, RimCase{4, false, false}));

// A 64 x 64 texture in four coloured quarters: red top left, green top right, blue
// bottom left, white bottom right.
void paintQuarters(Image& image)
{
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            bool top = y >= 32; // bottom row first
            bool right = x >= 32;
            if (top)
                image.setPixel(x, y, right ? 0 : 1, right ? 1 : 0, 0, 1);
            else
                image.setPixel(x, y, right ? 1 : 0, right ? 1 : 0, 1, 1);
        }
    }
}

TEST_F(ScreenKindPixels, ImageShowsItsTextureUprightAndAnyPixelRectangleOfIt)
{
    Image picture(64, 64, Image::IMAGE_RGBA);
    paintQuarters(picture);
    auto* whole = add(new ScreenImage(&picture));
    whole->setPosition(10, 10);
    auto* part = add(new ScreenImage(&picture));
    part->setPosition(100, 10);
    part->setImageCoordinates(32, 0, 32, 32);
    auto* lower = add(new ScreenImage(&picture));
    lower->setPosition(150, 10);
    lower->setImageCoordinates(0, 32, 32, 32);
    draw();
    EXPECT_THAT(pixelAt(20, 20), NearColor(1, 0, 0));
    EXPECT_THAT(pixelAt(60, 20), NearColor(0, 1, 0));
    EXPECT_THAT(pixelAt(20, 60), NearColor(0, 0, 1));
    EXPECT_THAT(pixelAt(60, 60), NearColor(1, 1, 1));
    EXPECT_THAT(pixelAt(110, 20), NearColor(0, 1, 0));
    EXPECT_THAT(pixelAt(128, 38), NearColor(0, 1, 0));
    EXPECT_TRUE(isBlack(pixelAt(136, 20)));
    EXPECT_THAT(pixelAt(166, 26), NearColor(0, 0, 1));
}

// The shadow, unblurred and moved 100 pixels right, repeats the text's pixels in its colour.
TEST_F(ScreenKindPixels, DropShadowRepeatsTheTextOffsetAndTinted)
{
    CoreServices::getInstance()->getFontManager()->registerFont("sans", kDejaVu);
    auto* label = add(new ScreenLabel("Tg", 40, "sans"));
    label->setPosition(50, 50);
    label->addDropShadow(Color(1.0, 0.0, 0.0, 1.0), 0, 100, 0);
    draw();
    int textPixels = 0;
    int mismatches = 0;
    for (int y = 40; y < 120; ++y) {
        for (int x = 40; x < 130; ++x) {
            bool text = pixelAt(x, y).g > 128;
            bool shadow = pixelAt(x + 100, y).r > 128 && pixelAt(x + 100, y).g < 64;
            textPixels += text ? 1 : 0;
            mismatches += text != shadow ? 1 : 0;
        }
    }
    EXPECT_GT(textPixels, 100);
    EXPECT_LT(mismatches, textPixels / 20);
}

TEST_F(ScreenKindPixels, LineIsDrawnBetweenItsPointsAtItsOwnWidth)
{
    auto* line = add(new ScreenLine(Vector2(10, 21), Vector2(110, 21)));
    draw();
    EXPECT_EQ(litInColumn(60, 10, 30), 1);
    EXPECT_EQ(litInColumn(5, 10, 30), 0);
    EXPECT_EQ(litInColumn(115, 10, 30), 0);
    line->setLineWidth(3);
    draw();
    EXPECT_EQ(litInColumn(60, 10, 30), 3);
}

TEST_F(ScreenKindPixels, LineFollowsItsTargetsAndStopsDrawingWhenOneIsDestroyed)
{
    auto* first = add(new ScreenEntity());
    auto* second = add(new ScreenEntity());
    first->setPosition(50, 101);
    second->setPosition(250, 101);
    auto* line = add(new ScreenLine(first, second));
    draw();
    EXPECT_EQ(litInColumn(150, 90, 110), 1);
    second->setPosition(250, 151);
    draw();
    EXPECT_EQ(litInColumn(150, 90, 110), 0);
    EXPECT_EQ(litInColumn(150, 115, 135), 1);

    screen->removeChild(second);
    entities.erase(entities.begin() + 1);
    EXPECT_FALSE(line->hasTargets());
    draw();
    EXPECT_EQ(litInColumn(150, 90, 140), 0);
}

TEST_F(ScreenKindPixels, CurveIsFilledAsAFanFromItsEnd)
{
    BezierCurve curve;
    curve.addControlPoint2dWithHandles(0, 0, 0, 0, 0, 100);
    curve.addControlPoint2dWithHandles(100, 100, 100, 0, 100, 0);
    auto* shape = add(new ScreenCurve(&curve, 32));
    shape->setPosition(100, 100);
    draw();
    int lit = 0;
    for (int y = 95; y < 205; y += 5)
        for (int x = 95; x < 205; x += 5)
            lit += isBlack(pixelAt(x, y)) ? 0 : 1;
    EXPECT_GT(lit, 40);
    EXPECT_TRUE(isBlack(pixelAt(90, 90)));
}

// A sheet of 4 x 2 cells of 16 pixels, each in its own colour, and a sprite file that
// walks cells 1, 6 and 3 at 0.1 s a frame.
class SpritePixels : public ScreenKindPixels {
protected:
    static constexpr double cellColours[8][3] = {
        {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}, {0.5, 0.5, 0.5}};

    void SetUp() override
    {
        ScreenKindPixels::SetUp();
        core = std::make_unique<KorvTest::TestCore>();
        Image sheet(64, 32, Image::IMAGE_RGBA);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 64; ++x) {
                const double* c = cellColours[(1 - y / 16) * 4 + x / 16]; // bottom row first
                sheet.setPixel(x, y, c[0], c[1], c[2], 1);
            }
        }
        sheet.savePNG(folder.file("cells.png"));
        folder.write("walk.xml",
            "<sprite><image fileName=\"" + folder.file("cells.png")
                + "\" frameWidth=\"16\" frameHeight=\"16\"/><animations><walk name=\"walk\" frames=\"1,6,3\""
                  " speed=\"0.1\"/></animations></sprite>");
    }

    void TearDown() override
    {
        ScreenKindPixels::TearDown();
        core.reset();
    }

    KorvTest::TempDir folder;
    std::unique_ptr<KorvTest::TestCore> core;
};

TEST_F(SpritePixels, SpriteShowsTheCellOfEachFrameAsTheClockAdvances)
{
    auto* sprite = add(new ScreenSprite(folder.file("walk.xml")));
    sprite->setPosition(50, 50);
    sprite->setScale(4, 4);
    core->clock = 1000;
    sprite->playAnimation("walk", 0, false);
    const int shown[] = {6, 6, 3, 1};
    const uint32_t times[] = {1000, 1050, 1150, 1300};
    for (int step = 0; step < 4; ++step) {
        core->clock = times[step];
        draw();
        const double* c = cellColours[shown[step]];
        EXPECT_THAT(pixelAt(50, 50), NearColor(c[0], c[1], c[2])) << "at " << times[step] << " ms";
        EXPECT_THAT(pixelAt(30, 30), NearColor(c[0], c[1], c[2])) << "at " << times[step] << " ms";
        EXPECT_TRUE(isBlack(pixelAt(10, 50)));
    }
}

} // namespace
