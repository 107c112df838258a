/*
 * Draws small trees of coloured boxes through the screen manager and reads pixels back to check
 * placement, transforms, colour, clipping, visibility and order. A test builds a Screen with Box
 * entities on it, calls drawFrame and probes points picked to fall inside or just outside an
 * expected edge. Constructing a Screen is enough for the manager to draw it; no test registers one
 * by hand. Tests that change a flag call drawFrame again, because the change shows only in a new
 * frame.
 */
#include "../render/GLTestScene.h"

#include "KorvGLTexture.h"
#include "KorvMaterial.h"
#include "KorvResourceManager.h"
#include "KorvScreen.h"
#include "KorvScreenManager.h"
#include "KorvTestShaders.h"

#include <memory>
#include <vector>

using namespace Korvid;
using KorvTest::NearColor;

namespace {

// The clear colour as a channel value, 51 / 255 = 0.2. A probe that reads it has hit a spot where
// nothing was drawn.
const double GREY = 51 / 255.0;

// A screen entity that fills its own width x height with the current colour.
class Box : public ScreenEntity {
public:
    // The quad is centred on the entity's own origin, so a 20 x 20 box spans -10 to 10 on both
    // axes. The entity gets the same width and height, so that placing it by its top-left corner
    // agrees with what is drawn.
    Box(double x, double y, double w, double h, Color fill)
        : mesh(MESH_QUADS)
    {
        setPosition(x, y);
        setWidth(w);
        setHeight(h);
        setColor(fill);
        auto* quad = new Polygon();
        quad->addVertex(-w / 2, -h / 2, 0);
        quad->addVertex(w / 2, -h / 2, 0);
        quad->addVertex(w / 2, h / 2, 0);
        quad->addVertex(-w / 2, h / 2, 0);
        mesh.addPolygon(quad);
    }

    void Render() override
    {
        // Clears a texture that an earlier draw may have left set, so that the pixels show the
        // plain current colour.
        renderer->setTexture(nullptr);
        renderer->pushDataArrayForMesh(&mesh, RENDER_ARRAY_POSITIONS);
        renderer->drawArrays(mesh.getMeshType());
    }

private:
    Mesh mesh;
};

const Color RED(1.0, 0.0, 0.0, 1.0);
const Color BLUE(0.0, 0.0, 1.0, 1.0);
const Color GREEN(0.0, 1.0, 0.0, 1.0);
const Color WHITE(1.0, 1.0, 1.0, 1.0);

class ScreenPixels : public KorvTest::GLRendererTest {
protected:
    // One frame as the hub draws it: back to 3D, clear, then every screen.
    void drawFrame()
    {
        renderer->setPerspectiveMode();
        renderer->BeginRender();
        CoreServices::getInstance()->getScreenManager()->Update();
    }
};

TEST_F(ScreenPixels, ChildrenArePlacedFromTheirParentsTopLeftCorner)
{
    Screen screen;
    Box parent(10, 10, 20, 20, WHITE);
    Box child(5, 5, 10, 10, BLUE);
    screen.addChild(&parent);
    parent.addChild(&child);
    drawFrame();
    // Parent from (9.5, 9.5) to (29.5, 29.5), child from (14.5, 14.5) to (24.5, 24.5).
    EXPECT_THAT(pixelAt(11, 11), NearColor(1, 1, 1));
    // The child's 5 counts from the parent's corner, 9.5 + 5 = 14.5, so this point lies in both
    // boxes and the child must win.
    EXPECT_THAT(pixelAt(20, 20), NearColor(0, 0, 1));
    EXPECT_THAT(pixelAt(26, 26), NearColor(1, 1, 1));
    EXPECT_THAT(pixelAt(31, 31), NearColor(GREY, GREY, GREY));
    EXPECT_THAT(pixelAt(8, 20), NearColor(GREY, GREY, GREY));
}

TEST_F(ScreenPixels, ScaleAndRotationTurnTheSubtree)
{
    Screen screen;
    Box parent(100, 100, 40, 10, RED);
    parent.setPositionMode(POSITION_CENTER);
    parent.setRotation(90);
    parent.setScale(2, 1);
    screen.addChild(&parent);
    drawFrame();
    // 80 long and 10 wide, standing upright around (99.5, 99.5).
    EXPECT_THAT(pixelAt(99, 65), NearColor(1, 0, 0));
    // The upright box runs from y 59.5 to 139.5. Without the scale it would end at 119.5 and miss
    // this point, and without the rotation it would lie flat and cover (130, 99).
    EXPECT_THAT(pixelAt(99, 135), NearColor(1, 0, 0));
    EXPECT_THAT(pixelAt(130, 99), NearColor(GREY, GREY, GREY));
}

TEST_F(ScreenPixels, ColoursMultiplyDownTheTree)
{
    Screen screen;
    Box parent(0, 0, 100, 100, Color(1.0, 0.5, 1.0, 1.0));
    Box child(10, 10, 20, 20, Color(0.0, 1.0, 1.0, 1.0));
    screen.addChild(&parent);
    parent.addChild(&child);
    drawFrame();
    EXPECT_THAT(pixelAt(50, 50), NearColor(1, 0.5, 1));
    // Channel by channel the product is 1 x 0, 0.5 x 1 and 1 x 1.
    EXPECT_THAT(pixelAt(20, 20), NearColor(0, 0.5, 1));
    // With the flag off the child keeps its own colour, so its green goes back from 0.5 to 1.
    parent.colorAffectsChildren = false;
    drawFrame();
    EXPECT_THAT(pixelAt(20, 20), NearColor(0, 1, 1));
}

TEST_F(ScreenPixels, ScissorClipsTheSubtreeToTheIntersection)
{
    Screen screen;
    // The two clipping entities are a single unit in size, so what limits the large green box is
    // their scissor boxes and not their own extent.
    Box frame(0, 0, 1, 1, WHITE);
    Box inner(0, 0, 1, 1, WHITE);
    Box paint(0, 0, 200, 200, GREEN);
    screen.addChild(&frame);
    frame.addChild(&inner);
    inner.addChild(&paint);
    frame.enableScissor = true;
    frame.scissorBox.setRect(0, 0, 60, 60);
    inner.enableScissor = true;
    inner.scissorBox.setRect(40, 20, 100, 100);
    drawFrame();
    // The boxes cover x 0 to 60 and x 40 to 140, y 0 to 60 and y 20 to 120. Green may appear only
    // in x 40 to 60, y 20 to 60.
    EXPECT_THAT(pixelAt(50, 30), NearColor(0, 1, 0));
    EXPECT_THAT(pixelAt(30, 30), NearColor(GREY, GREY, GREY)) << "left of the inner box";
    EXPECT_THAT(pixelAt(50, 70), NearColor(GREY, GREY, GREY)) << "below the outer box";
    EXPECT_THAT(pixelAt(70, 30), NearColor(GREY, GREY, GREY)) << "right of the outer box";
    // Clipping has to be off again after the frame, or it would cut whatever is drawn next.
    EXPECT_FALSE(renderer->isScissorEnabled());
}

TEST_F(ScreenPixels, HiddenParentShowsItsChildrenOnlyWhenVisibilityDoesNotPassDown)
{
    Screen screen;
    Box parent(0, 0, 100, 100, RED);
    Box child(10, 10, 20, 20, BLUE);
    screen.addChild(&parent);
    parent.addChild(&child);
    // Otherwise the red parent would multiply the blue child to black, and the last probes could
    // not look for blue.
    parent.colorAffectsChildren = false;
    parent.visible = false;
    drawFrame();
    EXPECT_THAT(pixelAt(20, 20), NearColor(GREY, GREY, GREY));
    parent.visibilityAffectsChildren = false;
    drawFrame();
    EXPECT_THAT(pixelAt(20, 20), NearColor(0, 0, 1));
    EXPECT_THAT(pixelAt(50, 50), NearColor(GREY, GREY, GREY));
}

TEST_F(ScreenPixels, LaterScreensAndLaterChildrenDrawOnTop)
{
    Screen below, above, off;
    Box wide(0, 0, 100, 100, RED);
    Box cover(20, 20, 20, 20, BLUE);
    Box small(40, 40, 20, 20, GREEN);
    Box hidden(0, 0, 300, 300, BLUE);
    below.addChild(&wide);
    below.addChild(&cover);
    above.addChild(&small);
    off.addChild(&hidden);
    off.enabled = false;
    drawFrame();
    // This point lies under both the wide and the small box; the small one wins because its screen
    // was created later.
    EXPECT_THAT(pixelAt(50, 50), NearColor(0, 1, 0));
    EXPECT_THAT(pixelAt(30, 30), NearColor(0, 0, 1));
    EXPECT_THAT(pixelAt(10, 10), NearColor(1, 0, 0));
    EXPECT_THAT(pixelAt(200, 200), NearColor(GREY, GREY, GREY));
    // Reordering works within one screen only: the wide box now hides its sibling, but the box on
    // the later screen still covers it.
    below.rootEntity.moveChildTop(&wide);
    drawFrame();
    EXPECT_THAT(pixelAt(30, 30), NearColor(1, 0, 0));
    EXPECT_THAT(pixelAt(50, 50), NearColor(0, 1, 0));
}

TEST_F(ScreenPixels, NormalisedScreenIsCentredAndScaledByItsHeight)
{
    // Two units of height over 240 pixels: 120 pixels a unit, centred on (160, 120).
    Screen screen;
    screen.setNormalizedCoordinates(true, 2);
    // Half a unit is 60 pixels, so the box reaches 30 pixels each way from the centre: x 130 to
    // 190, y 90 to 150.
    Box box(0.5, 0.5, 0.5, 0.5, BLUE);
    box.setPositionMode(POSITION_CENTER);
    screen.addChild(&box);
    drawFrame();
    // The root's half-unit shift puts the box's centre at the window's centre.
    EXPECT_THAT(pixelAt(160, 120), NearColor(0, 0, 1));
    EXPECT_THAT(pixelAt(185, 95), NearColor(0, 0, 1));
    EXPECT_THAT(pixelAt(195, 120), NearColor(GREY, GREY, GREY));
}

TEST_F(ScreenPixels, ScreenOffsetMovesEverything)
{
    Screen screen;
    Box box(0, 0, 10, 10, RED);
    screen.addChild(&box);
    screen.setScreenOffset(100, 50);
    drawFrame();
    EXPECT_THAT(pixelAt(104, 54), NearColor(1, 0, 0));
    // Where the box would be without the offset.
    EXPECT_THAT(pixelAt(4, 4), NearColor(GREY, GREY, GREY));
}

TEST_F(ScreenPixels, FilteredScreenIsDrawnIntoItsWindowSizedColourBuffer)
{
    // One module pass that no module holds: the pass itself draws nothing.
    auto* material = new Material("Filter");
    // The screen finds its filter by this resource name, so the material must be named and added
    // to the resource manager before setScreenShader is called.
    material->setResourceName("Filter");
    auto* shader = new KorvTest::RecordingShader();
    material->adoptShader(shader);
    material->addShader(shader, shader->createBinding());
    ResourceManager* resources = CoreServices::getInstance()->getResourceManager();
    resources->addResource(material);

    Screen screen;
    Box box(10, 10, 20, 20, RED);
    screen.addChild(&box);
    screen.setScreenShader("Filter");
    // Stops here if the name was not found, since the code below reads the first shader binding
    // without a check.
    ASSERT_TRUE(screen.hasFilterShader());
    drawFrame();

    const auto& textures = static_cast<KorvTest::RecordingBinding*>(screen.getLocalShaderOptions()[0])->textures;
    ASSERT_EQ(textures.size(), 1u);
    auto* buffer = static_cast<OpenGLTexture*>(textures[0].second);
    ASSERT_EQ(buffer->getWidth(), window.width());
    ASSERT_EQ(buffer->getHeight(), window.height());
    // Four bytes a texel leave no row padding under OpenGL's default pack alignment of 4, so width
    // x height x 4 is the exact size.
    std::vector<unsigned char> pixels(buffer->getWidth() * buffer->getHeight() * 4);
    glBindTexture(GL_TEXTURE_2D, buffer->getTextureID());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    auto texel = [&](int x, int y) {
        // OpenGL returns the bottom row first, while the probes count y from the top, so y = 0
        // reads row height - 1.
        const unsigned char* p = &pixels[((buffer->getHeight() - 1 - y) * buffer->getWidth() + x) * 4];
        return KorvTest::GLWindow::Pixel{p[0], p[1], p[2], p[3]};
    };
    EXPECT_THAT(texel(20, 20), NearColor(1, 0, 0));
    EXPECT_THAT(texel(40, 40), NearColor(GREY, GREY, GREY));

    // The material is taken out of the manager before it is deleted, so that the manager does not
    // keep a pointer to freed memory.
    resources->removeResource(material);
    delete material;
}

} // namespace
