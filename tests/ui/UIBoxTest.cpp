/*
 * Checks how a UIBox cuts a skin image into nine pieces and lays them out, then two basics that
 * widgets rest on: the defaults of a plain UIElement and the delivery of events to handlers. The
 * box tests write a small image to a temporary folder, build boxes from its path, and compare
 * position, size and image rectangle of the pieces with tables. The image rectangle is not read
 * directly but worked back from the texture coordinates of the piece's mesh.
 */
#include "WidgetHarness.h"

#include "KorvImage.h"
#include "KorvMesh.h"
#include "KorvPolygon.h"
#include "KorvScreenImage.h"
#include "KorvTestSupport.h"
#include "KorvUIBox.h"
#include "KorvUIElement.h"
#include "KorvUIEvent.h"

#include <array>
#include <utility>

using namespace Korvid;

namespace {

// Where a piece stands, how large it is and which image rectangle it shows, in image
// pixels with y from the top.
struct Piece {
    // Positions are relative to the box, whose children the pieces are.
    double x, y, w, h;
    double imageX, imageY, imageW, imageH;
};

// Vertices 0 and 2 are taken as opposite corners of the quad. Texture v grows upwards while the
// result counts from the top, hence 1 - v: in an image 32 high, v = 0.25 gives y = 24.
Piece describe(ScreenImage* piece)
{
    const Polygon* quad = piece->getMesh()->getPolygon(0);
    const Vector2 topLeft = quad->getVertex(0)->getTexCoord();
    const Vector2 bottomRight = quad->getVertex(2)->getTexCoord();
    const double iw = piece->getImageWidth();
    const double ih = piece->getImageHeight();
    return {piece->getPosition2D().x, piece->getPosition2D().y, piece->getWidth(), piece->getHeight(), topLeft.x * iw,
        (1 - topLeft.y) * ih, (bottomRight.x - topLeft.x) * iw, (topLeft.y - bottomRight.y) * ih};
}

void expectPiece(ScreenImage* piece, const Piece& expected, const char* name)
{
    const Piece actual = describe(piece);
    EXPECT_DOUBLE_EQ(actual.x, expected.x) << name;
    EXPECT_DOUBLE_EQ(actual.y, expected.y) << name;
    EXPECT_DOUBLE_EQ(actual.w, expected.w) << name;
    EXPECT_DOUBLE_EQ(actual.h, expected.h) << name;
    // The image rectangle has been through a division and a multiplication by the image size, so
    // it gets a fixed tolerance; the position and size above must match almost to the last bit.
    EXPECT_NEAR(actual.imageX, expected.imageX, 1e-9) << name;
    EXPECT_NEAR(actual.imageY, expected.imageY, 1e-9) << name;
    EXPECT_NEAR(actual.imageW, expected.imageW, 1e-9) << name;
    EXPECT_NEAR(actual.imageH, expected.imageH, 1e-9) << name;
}

// Every piece, in the order of the box's fields: corners, centre, then the edges
// clockwise from the top.
void expectPieces(const UIBox& box, const std::array<Piece, 9>& expected)
{
    // The rows of `expected` are matched to these pieces by index alone, so both must keep the
    // same order. The name only tells in a failure message which piece was wrong.
    const std::pair<ScreenImage*, const char*> pieces[] = {{box.topLeftImage, "top left"},
        {box.topRightImage, "top right"}, {box.bottomLeftImage, "bottom left"}, {box.bottomRightImage, "bottom right"},
        {box.centerImage, "centre"}, {box.topImage, "top"}, {box.rightImage, "right"}, {box.bottomImage, "bottom"},
        {box.leftImage, "left"}};
    for (size_t i = 0; i < expected.size(); ++i)
        expectPiece(pieces[i].first, expected[i], pieces[i].second);
}

// A 32 x 32 image, cut by insets of 8 on every side.
class Box : public KorvTest::WidgetTest {
protected:
    void SetUp() override
    {
        // The boxes load the image by its path, so it must be on disk before a test body runs; if
        // saving fails, the assertion keeps the body from running. One fill is enough because the
        // tests compare geometry, not colours.
        Image image(32, 32, Image::IMAGE_RGBA);
        image.fill(1, 1, 1, 1);
        ASSERT_TRUE(image.savePNG(imagePath.c_str()));
    }

    // Must be declared before `imagePath`, whose initialiser asks it for the path.
    KorvTest::TempDir dir;
    std::string imagePath = dir.file("skin.png");
};

TEST_F(Box, CornersKeepTheirSizeEdgesStretchAlongAndTheCentreBothWays)
{
    // With insets of 8, a box of 100 x 40 leaves 100 - 16 = 84 by 40 - 16 = 24 for the centre, and
    // the far pieces start at x = 92 and y = 32. In the image the middle is 32 - 16 = 16 pixels
    // each way and the far cut lies at 24.
    UIBox box(imagePath.c_str(), 8, 8, 8, 8, 100, 40);
    EXPECT_EQ(box.getWidth(), 100);
    EXPECT_EQ(box.getHeight(), 40);
    // The hitbox is centred on its origin, so a width of 100 starts at -50.
    EXPECT_EQ(box.getHitbox().x, -50);
    EXPECT_EQ(box.getHitbox().h, 40);
    EXPECT_FALSE(box.processInputEvents);
    expectPieces(box,
        {{
            {0, 0, 8, 8, 0, 0, 8, 8},
            {92, 0, 8, 8, 24, 0, 8, 8},
            {0, 32, 8, 8, 0, 24, 8, 8},
            {92, 32, 8, 8, 24, 24, 8, 8},
            {8, 8, 84, 24, 8, 8, 16, 16},
            {8, 0, 84, 8, 8, 0, 16, 8},
            {92, 8, 8, 24, 24, 8, 8, 16},
            {8, 32, 84, 8, 8, 24, 16, 8},
            {0, 8, 8, 24, 0, 8, 8, 16},
        }});

    // Drawn in the order of the cut: corners, centre, then the edges.
    const ScreenImage* order[] = {box.topLeftImage, box.topRightImage, box.bottomLeftImage, box.bottomRightImage,
        box.centerImage, box.topImage, box.bottomImage, box.leftImage, box.rightImage};
    // The last edges are drawn as bottom, left, right, unlike the right, bottom, left of the table
    // in expectPieces(). The count is asserted first because the loop below fetches nine children.
    ASSERT_EQ(box.getNumChildren(), 9u);
    for (unsigned i = 0; i < 9; ++i)
        EXPECT_EQ(box.getChildAtIndex(i), order[i]) << i;
}

TEST_F(Box, ResizeMovesTheFarPiecesAndStretchesTheRestWithoutChangingTheCut)
{
    UIBox box(imagePath.c_str(), 8, 8, 8, 8, 100, 40);
    // The far column moves to 200 - 8 = 192 and the far row to 60 - 8 = 52, while the centre grows
    // to 184 x 44. The last four numbers of each row are those of the unresized box, because the
    // image is not cut again.
    box.resizeBox(200, 60);
    EXPECT_EQ(box.getWidth(), 200);
    EXPECT_EQ(box.getHitbox().y, -30);
    expectPieces(box,
        {{
            {0, 0, 8, 8, 0, 0, 8, 8},
            {192, 0, 8, 8, 24, 0, 8, 8},
            {0, 52, 8, 8, 0, 24, 8, 8},
            {192, 52, 8, 8, 24, 24, 8, 8},
            {8, 8, 184, 44, 8, 8, 16, 16},
            {8, 0, 184, 8, 8, 0, 16, 8},
            {192, 8, 8, 44, 24, 8, 8, 16},
            {8, 52, 184, 8, 8, 24, 16, 8},
            {0, 8, 8, 44, 0, 8, 8, 16},
        }});
}

// Zero insets are valid: the corners shrink to nothing, and an edge loses one dimension but keeps
// the other. The right edge stands at x = 50 with no width, yet is still 30 high and shows an
// empty strip at image column 32.
TEST_F(Box, InsetsOfZeroLeaveTheCentreTheWholeImage)
{
    UIBox box(imagePath.c_str(), 0, 0, 0, 0, 50, 30);
    expectPiece(box.centerImage, {0, 0, 50, 30, 0, 0, 32, 32}, "centre");
    expectPiece(box.topLeftImage, {0, 0, 0, 0, 0, 0, 0, 0}, "top left");
    expectPiece(box.rightImage, {50, 0, 0, 30, 32, 0, 0, 32}, "right");
}

TEST_F(Box, AllPiecesShareOneTexture)
{
    UIBox first(imagePath.c_str(), 8, 8, 8, 8, 100, 40);
    UIBox second(imagePath.c_str(), 4, 4, 4, 4, 60, 60);
    // Without this check the comparisons below would also hold if no piece had a texture.
    ASSERT_NE(first.centerImage->getTexture(), nullptr);
    for (ScreenImage* piece :
        {first.topLeftImage.get(), first.rightImage.get(), second.centerImage.get(), second.bottomImage.get()})
        EXPECT_EQ(piece->getTexture(), first.centerImage->getTexture());
    // Eighteen pieces in two boxes with different insets lead to a single request, so the texture
    // is shared between boxes as well as within one.
    EXPECT_EQ(renderer.textureRequests.size(), 1u);
}

TEST(UIElementBase, StartsAtTheTopLeftTakingInputAndResizeLeavesChildren)
{
    KorvTest::TestCore core;
    UIElement element;
    ScreenEntity child;
    element.addChild(&child);
    child.setPosition(3, 4);
    EXPECT_EQ(element.getPositionMode(), POSITION_TOPLEFT);
    EXPECT_TRUE(element.processInputEvents);
    EXPECT_FALSE(element.isFocusable());
    EXPECT_FALSE(element.blockMouseInput);
    // Only the element's own size and hitbox follow; the child keeps its place at x = 3 and its
    // width of 1, as checked at the end.
    element.Resize(50, 20);
    EXPECT_EQ(element.getWidth(), 50);
    EXPECT_EQ(element.getHeight(), 20);
    const Rectangle hitbox = element.getHitbox();
    EXPECT_EQ(hitbox.x, -25);
    EXPECT_EQ(hitbox.y, -10);
    EXPECT_EQ(hitbox.w, 50);
    EXPECT_EQ(hitbox.h, 20);
    EXPECT_EQ(child.getPosition2D().x, 3);
    EXPECT_EQ(child.getWidth(), 1);
}

// Records the order in which handlers are reached.
class OrderProbe : public EventHandler {
public:
    // The log is held by reference and shared by several probes, so it must outlive them; their
    // names in it give the order of the calls.
    OrderProbe(std::vector<int>& log, int name)
        : log(log)
        , name(name)
    {
    }
    void handleEvent(Event* event) override
    {
        log.push_back(name);
        EXPECT_EQ(event->getEventType(), String("UIEvent"));
    }
    std::vector<int>& log;
    int name;
};

TEST(UIEventDelivery, ReachesTheHandlersOfItsCodeInRegistrationOrder)
{
    KorvTest::TestCore core;
    UIElement widget;
    std::vector<int> log;
    OrderProbe first(log, 1), second(log, 2), other(log, 3);
    widget.addEventListener(&first, UIEVENT_CHANGE);
    // Registered between the other two under a different code: if the code were ignored, the log
    // would read 1, 3, 2.
    widget.addEventListener(&other, UIEVENT_CLICK);
    widget.addEventListener(&second, UIEVENT_CHANGE);
    widget.dispatchEvent(new UIEvent(), UIEVENT_CHANGE);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

} // namespace
