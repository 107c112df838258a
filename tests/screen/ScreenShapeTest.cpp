/*
 * Checks the geometry, texture coordinates and sizes that screen entities build for shapes,
 * meshes, images, curves, lines and labels, without opening a window. A recording renderer stands
 * in for the graphics side: it makes the textures and logs draws, calls and destroyed textures.
 * FreshHub installs that renderer in the service hub for one test and deletes the hub afterwards,
 * so entities have to be gone before the hub, and the hub before the renderer. The positions and
 * texCoords helpers turn a polygon into a list of points, which lets a test compare a whole
 * outline at once.
 */
#include "KorvBezierCurve.h"
#include "KorvCoreServices.h"
#include "KorvFontManager.h"
#include "KorvImage.h"
#include "KorvLabel.h"
#include "KorvMesh.h"
#include "KorvScreenCurve.h"
#include "KorvScreenImage.h"
#include "KorvScreenLabel.h"
#include "KorvScreenLine.h"
#include "KorvScreenShape.h"
#include "KorvTextureRenderer.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <memory>
#include <vector>

using namespace Korvid;

namespace {

// The label tests need this font installed at this path, since they compare sizes of real rendered
// text.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Compares exactly, which suits the halves and quarters expected here. Values that come from
// sines, cosines or curve points are checked with EXPECT_NEAR instead.
struct Point {
    double x, y;
    bool operator==(const Point& other) const { return x == other.x && y == other.y; }
};

// Lets GoogleTest print coordinates rather than raw bytes when two point lists differ.
std::ostream& operator<<(std::ostream& out, const Point& p)
{
    return out << "(" << p.x << ", " << p.y << ")";
}

std::vector<Point> positions(const Polygon* polygon)
{
    std::vector<Point> points;
    for (unsigned int i = 0; i < polygon->getVertexCount(); ++i)
        points.push_back({polygon->getVertex(i)->x, polygon->getVertex(i)->y});
    return points;
}

std::vector<Point> texCoords(const Polygon* polygon)
{
    std::vector<Point> points;
    for (unsigned int i = 0; i < polygon->getVertexCount(); ++i)
        points.push_back({polygon->getVertex(i)->texCoord.x, polygon->getVertex(i)->texCoord.y});
    return points;
}

// A hub made for one test around the renderer: textures come from its material manager.
class FreshHub {
public:
    // Must run before the test makes an entity that needs textures, because those are created
    // through the renderer set here.
    explicit FreshHub(Renderer* renderer) { CoreServices::getInstance()->setRenderer(renderer); }
    // Deletes the shared hub, so that no resource or setting carries over into the next test.
    ~FreshHub() { delete CoreServices::getInstance(); }
    // A copy would delete the hub a second time when it went out of scope.
    FreshHub(const FreshHub&) = delete;
    FreshHub& operator=(const FreshHub&) = delete;
};

class ScreenShapes : public ::testing::Test {
protected:
    // Declared before the hub so that it is built first and destroyed last; the hub can still
    // reach its renderer while it is being torn down.
    KorvTest::TextureRenderer renderer;
    FreshHub hub{&renderer};
};

TEST_F(ScreenShapes, RectangleIsCentredQuadWithTextureTopAtTheTop)
{
    ScreenShape shape(SHAPE_RECT, 100, 50);
    Polygon* quad = shape.getMesh()->getPolygon(0);
    EXPECT_EQ(shape.getMesh()->getMeshType(), MESH_QUADS);
    EXPECT_EQ(positions(quad), (std::vector<Point>{{-50, -25}, {50, -25}, {50, 25}, {-50, 25}}));
    // The first two vertices are the top edge, as y grows downwards on a screen, and they carry v
    // = 1, the top of the texture.
    EXPECT_EQ(texCoords(quad), (std::vector<Point>{{0, 1}, {1, 1}, {1, 0}, {0, 0}}));
    Rectangle hit = shape.getHitbox();
    EXPECT_EQ((Point{hit.x, hit.y}), (Point{-50, -25}));
    EXPECT_EQ((Point{hit.w, hit.h}), (Point{100, 50}));
    EXPECT_EQ(shape.getPositionMode(), POSITION_CENTER);
}

TEST_F(ScreenShapes, OddRectangleFloorsItsHalfSizeOnlyWhenResizedOrSnapped)
{
    ScreenShape shape(SHAPE_RECT, 5, 4);
    EXPECT_EQ(positions(shape.getMesh()->getPolygon(0))[0], (Point{-2.5, -2}));
    EXPECT_EQ(positions(shape.getMesh()->getPolygon(0))[1], (Point{2.5, -2}));
    // The half width 2.5 is floored to 2 and the full width is added from there, so the box runs
    // from -2 to 3. It keeps its width of 5 but is no longer centred.
    shape.setShapeSize(5, 4);
    EXPECT_EQ(positions(shape.getMesh()->getPolygon(0))[0], (Point{-2, -2}));
    EXPECT_EQ(positions(shape.getMesh()->getPolygon(0))[1], (Point{3, -2}));

    ScreenShape snapped(SHAPE_RECT, 5, 4);
    snapped.snapToPixels = true;
    // The constructor has already built the mesh, so the flag takes effect only once the mesh is
    // built again.
    snapped.buildShapeMesh();
    EXPECT_EQ(positions(snapped.getMesh()->getPolygon(0))[0], (Point{-2, -2}));
}

// One segment count with the number of fan vertices it must give and the angle of the last rim
// point. The count is a double so that fractions below one can be tried too.
struct EllipseCase {
    double segments;
    unsigned int vertices;
    int lastDegrees;
};

// GoogleTest uses this to name the case in its output.
void PrintTo(const EllipseCase& c, std::ostream* os)
{
    *os << c.segments << " segments";
}

class EllipseSegments : public ScreenShapes, public ::testing::WithParamInterface<EllipseCase> {};

// The fan's hub is the rim point at angle 0, so that point comes twice; the rim ends at
// the last whole step not past 360 degrees.
TEST_P(EllipseSegments, FanStartsAtTheRimPointAtAngleZero)
{
    const EllipseCase& c = GetParam();
    ScreenShape ellipse(SHAPE_CIRCLE, 100, 60, c.segments);
    Polygon* fan = ellipse.getMesh()->getPolygon(0);
    EXPECT_EQ(ellipse.getMesh()->getMeshType(), MESH_TRIANGLE_FAN);
    ASSERT_EQ(fan->getVertexCount(), c.vertices);
    EXPECT_EQ(positions(fan)[0], (Point{50, 0}));
    EXPECT_EQ(texCoords(fan)[0], (Point{1, 0.5}));
    EXPECT_EQ(positions(fan)[1], (Point{50, 0}));
    // The factor is pi / 180 cut to ten decimals and has to match the one the mesh is built with.
    // With the full value, y at 360 degrees would move by about 2e-7, far more than the tolerance
    // of 1e-9.
    double last = c.lastDegrees * 0.0174532925;
    EXPECT_NEAR(fan->getVertex(c.vertices - 1)->x, std::cos(last) * 50, 1e-9);
    EXPECT_NEAR(fan->getVertex(c.vertices - 1)->y, std::sin(last) * 30, 1e-9);
}

// Eight segments step by 45 degrees: nine rim points from 0 to 360 and the hub make 10. Seven step
// by 52, the division rounded up, so the rim stops at 312 with seven points. Zero and negative
// counts fall back to one-degree steps, 361 points and the hub. Half a segment steps by 720, which
// leaves only the point at angle 0 and the hub.
INSTANTIATE_TEST_SUITE_P(Steps, EllipseSegments,
    ::testing::Values(EllipseCase{0, 362, 360}, EllipseCase{8, 10, 360}, EllipseCase{7, 8, 312},
        EllipseCase{-3, 362, 360}, EllipseCase{0.5, 2, 0}));

TEST_F(ScreenShapes, GradientColoursTheTopEdgeOrTheFanHubWithTheFirstColour)
{
    ScreenShape rectangle(SHAPE_RECT, 10, 10);
    rectangle.setGradient(1, 0, 0, 1, 0, 0, 1, 1);
    // The second gradient must replace the first entirely. Red then tells the edges apart, 0 at
    // the top and 1 at the bottom, while green is 1 in both colours.
    rectangle.setGradient(0, 1, 0, 1, 1, 1, 0, 1);
    Polygon* quad = rectangle.getMesh()->getPolygon(0);
    EXPECT_TRUE(rectangle.getMesh()->useVertexColors);
    for (unsigned int i = 0; i < 4; ++i) {
        const Color& c = quad->getVertex(i)->vertexColor;
        EXPECT_TRUE(quad->getVertex(i)->useVertexColor);
        EXPECT_EQ(c.r, i < 2 ? 0 : 1) << "vertex " << i;
        EXPECT_EQ(c.g, 1) << "vertex " << i;
    }

    ScreenShape ellipse(SHAPE_CIRCLE, 10, 10, 8);
    ellipse.setGradient(1, 0, 0, 1, 0, 0, 1, 1);
    Polygon* fan = ellipse.getMesh()->getPolygon(0);
    EXPECT_EQ(fan->getVertex(0)->vertexColor.r, 1);
    for (unsigned int i = 1; i < fan->getVertexCount(); ++i)
        EXPECT_EQ(fan->getVertex(i)->vertexColor.b, 1) << "vertex " << i;

    // Both the mesh flag and the flag on the vertices have to be cleared.
    ellipse.clearGradient();
    EXPECT_FALSE(ellipse.getMesh()->useVertexColors);
    EXPECT_FALSE(fan->getVertex(0)->useVertexColor);
}

TEST_F(ScreenShapes, ShapePointsExtendOnlyACustomOutline)
{
    ScreenShape custom(SHAPE_CUSTOM, 0, 0);
    custom.addShapePoint(0, 0);
    custom.addShapePoint(10, 0);
    custom.addShapePoint(10, 10);
    EXPECT_EQ(positions(custom.getMesh()->getPolygon(0)), (std::vector<Point>{{0, 0}, {10, 0}, {10, 10}}));

    ScreenShape rectangle(SHAPE_RECT, 10, 10);
    rectangle.addShapePoint(3, 3);
    EXPECT_EQ(rectangle.getMesh()->getPolygon(0)->getVertexCount(), 4u);

    // An unknown kind leaves the mesh without polygons, so the addShapePoint that follows must not
    // reach for polygon 0.
    custom.setShapeType(99);
    EXPECT_EQ(custom.getMesh()->getPolygonCount(), 0u);
    custom.addShapePoint(1, 1);
    EXPECT_EQ(custom.getMesh()->getPolygonCount(), 0u);
}

TEST_F(ScreenShapes, CopyAssignmentTakesKindSizeAndStroke)
{
    ScreenShape source(SHAPE_CIRCLE, 40, 20, 8);
    source.strokeEnabled = true;
    source.setStrokeColor(1, 0, 0, 1);
    source.setStrokeWidth(3);
    ScreenShape copy(SHAPE_RECT, 1, 1);
    copy = source;
    EXPECT_EQ(copy.getShapeType(), SHAPE_CIRCLE);
    // Eight segments give nine rim points and the hub, so a count of 10 shows that the segment
    // count was copied as well.
    EXPECT_EQ(copy.getMesh()->getPolygon(0)->getVertexCount(), 10u);
    EXPECT_EQ(copy.getWidth(), 40);
    EXPECT_TRUE(copy.strokeEnabled);
    EXPECT_EQ(copy.strokeWidth, 3);
    EXPECT_EQ(copy.strokeColor.g, 0);
}

TEST_F(ScreenShapes, MeshHitBoxFitsItsVertices)
{
    auto* mesh = new Mesh(MESH_TRIANGLES);
    auto* triangle = new Polygon();
    triangle->addVertex(-4, 2, 0);
    triangle->addVertex(6, 2, 0);
    triangle->addVertex(1, 12, 0);
    mesh->addPolygon(triangle);
    std::unique_ptr<ScreenMesh> entity(ScreenMesh::ScreenMeshWithMesh(mesh));
    // The box starts at the smallest x and y, (-4, 2), and spans 6 + 4 = 10 by 12 - 2 = 10.
    Rectangle hit = entity->getHitbox();
    EXPECT_EQ((std::vector<double>{hit.x, hit.y, hit.w, hit.h}), (std::vector<double>{-4, 2, 10, 10}));

    std::unique_ptr<ScreenMesh> empty(ScreenMesh::ScreenMeshWithType(MESH_LINES));
    EXPECT_EQ(empty->getMesh()->getMeshType(), MESH_LINES);
    // With no vertices to measure, the width stays at 1.
    EXPECT_EQ(empty->getHitbox().w, 1);
}

TEST_F(ScreenShapes, ImageShowsAPixelRectangleOfItsTexture)
{
    Image picture(128, 64, Image::IMAGE_RGBA);
    ScreenImage image(&picture);
    EXPECT_EQ(image.getImageWidth(), 128);
    EXPECT_EQ(image.getImageHeight(), 64);
    EXPECT_EQ(image.getWidth(), 128);
    EXPECT_EQ(image.getPositionMode(), POSITION_TOPLEFT);

    // Pixel rows count from the top of the picture while v counts from the bottom: u ends at 32 /
    // 128 = 0.25 and v runs from 1 down to 1 - 32 / 64 = 0.5. The quad and the entity shrink to
    // the same 32 x 32 pixels.
    image.setImageCoordinates(0, 0, 32, 32);
    Polygon* quad = image.getMesh()->getPolygon(0);
    EXPECT_EQ(texCoords(quad), (std::vector<Point>{{0, 1}, {0.25, 1}, {0.25, 0.5}, {0, 0.5}}));
    EXPECT_EQ(positions(quad), (std::vector<Point>{{-16, -16}, {16, -16}, {16, 16}, {-16, 16}}));
    EXPECT_EQ(image.getWidth(), 32);

    // The polygon is changed in place, so the pointer taken above still shows the new coordinates:
    // u from 64 / 128 to 80 / 128, v from 1 - 48 / 64 down to 0.
    image.setImageCoordinates(64, 48, 16, 16);
    EXPECT_EQ(texCoords(quad), (std::vector<Point>{{0.5, 0.25}, {0.625, 0.25}, {0.625, 0}, {0.5, 0}}));
}

TEST_F(ScreenShapes, TextureOfATextureImageIsTheCallersOwn)
{
    KorvTest::TestTexture texture(12, 8);
    {
        ScreenImage image(&texture);
        EXPECT_EQ(image.getTexture(), &texture);
        EXPECT_EQ(image.getHeight(), 8);
    }
    // The image is gone by now, and it must not have destroyed a texture that was handed to it.
    EXPECT_TRUE(renderer.destroyed.empty());
}

TEST_F(ScreenShapes, CurveTakesPointsBackwardsFromItsEnd)
{
    BezierCurve curve;
    curve.addControlPoint2d(0, 0);
    curve.addControlPoint2d(100, 0);
    ScreenCurve four(&curve, 4);
    ASSERT_EQ(four.getMesh()->getPolygonCount(), 2u);
    // The curve's points go into the second polygon; the first stays empty.
    EXPECT_EQ(four.getMesh()->getPolygon(0)->getVertexCount(), 0u);
    std::vector<Point> points = positions(four.getMesh()->getPolygon(1));
    ASSERT_EQ(points.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // Four points fall at 1, 0.75, 0.5 and 0.25, so the curve's end is included and its start
        // is not.
        Vector3 expected = curve.getPointAt(1 - 0.25 * i);
        EXPECT_NEAR(points[i].x, expected.x, 1e-9) << "point " << i;
    }
    EXPECT_EQ(four.getMesh()->getMeshType(), MESH_TRIANGLE_FAN);

    ScreenCurve none(&curve, 0);
    EXPECT_EQ(none.getMesh()->getPolygon(1)->getVertexCount(), 0u);
}

TEST_F(ScreenShapes, LineBetweenTargetsSitsAtTheFirstWithItsEndRelative)
{
    ScreenEntity first, second;
    first.setPosition(10, 10);
    second.setPosition(40, 50);
    ScreenLine line(&first, &second);
    line.Update();
    EXPECT_EQ(line.getPosition2D().x, 10);
    EXPECT_EQ(line.getPosition2D().y, 10);
    // The line moves to the first target, so its vertices are relative: the start is (0, 0) and
    // the end (40 - 10, 50 - 10).
    EXPECT_EQ(positions(line.getMesh()->getPolygon(0)), (std::vector<Point>{{0, 0}, {30, 40}}));
    EXPECT_EQ(texCoords(line.getMesh()->getPolygon(0)), (std::vector<Point>{{0, 0}, {1, 0}}));

    // A line destroyed first leaves nothing behind in its targets.
    auto* early = new ScreenLine(&first, &second);
    delete early;
    auto third = std::make_unique<ScreenEntity>();
    ScreenLine watching(&first, third.get());
    // Losing one target must make the line drop both, so that the next Update does not follow a
    // dead entity. The line was never updated before, hence its position is still 0.
    third.reset();
    EXPECT_FALSE(watching.hasTargets());
    watching.Update();
    EXPECT_EQ(watching.getPosition2D().x, 0);

    ScreenLine fixed(Vector2(10, 20), Vector2(110, 20));
    fixed.setEnd(Vector2(60, 70));
    // A line made from two points has no targets to sit at, so its vertices hold the coordinates
    // as given.
    EXPECT_EQ(positions(fixed.getMesh()->getPolygon(0)), (std::vector<Point>{{10, 20}, {60, 70}}));
    fixed.setLineWidth(3);
    EXPECT_EQ(fixed.lineWidth, 1.0);
    EXPECT_EQ(fixed.getLineWidth(), 3);
}

// Records the render mode and line size each draw is made with.
class DrawStateRenderer : public KorvTest::TextureRenderer {
public:
    struct Draw {
        int renderMode;
        int meshType;
    };
    // Notes the render mode at the moment of the draw, because the mode is put back before Render
    // returns and could not be read afterwards.
    void drawArrays(int meshType) override
    {
        TextureRenderer::drawArrays(meshType);
        draws.push_back({renderMode, meshType});
    }
    std::vector<Draw> draws;
};

TEST(ScreenShapeStroke, StrokeIsAWireframePassAfterTheFillAndRestoresTheMode)
{
    DrawStateRenderer renderer;
    FreshHub hub(&renderer);
    {
        ScreenShape shape(SHAPE_CIRCLE, 20, 20, 8);
        shape.Render();
        ASSERT_EQ(renderer.draws.size(), 1u);
        shape.strokeEnabled = true;
        // Drops what the first Render recorded, so that the indexes below count only the fill and
        // stroke of the second.
        renderer.draws.clear();
        renderer.calls.clear();
        shape.Render();
        ASSERT_EQ(renderer.draws.size(), 2u);
        EXPECT_EQ(renderer.draws[0].renderMode, RENDER_NORMAL);
        EXPECT_EQ(renderer.draws[1].renderMode, RENDER_WIREFRAME);
        EXPECT_EQ(renderer.draws[1].meshType, MESH_TRIANGLE_FAN);
        EXPECT_EQ(renderer.getRenderMode(), RENDER_NORMAL);
        // Line smoothing is the last thing the stroke touches, after both draws.
        EXPECT_EQ(renderer.calls.back(), "setLineSmooth");
    }
}

class ScreenLabels : public ScreenShapes {
protected:
    // The base fixture has already set up the hub, so the font goes into the font manager that
    // this test's labels will use.
    ScreenLabels() { CoreServices::getInstance()->getFontManager()->registerFont("sans", kDejaVu); }
};

TEST_F(ScreenLabels, LabelIsSizedToItsTextAndReplacesItsTexture)
{
    ScreenLabel label("Hello", 20, "sans");
    EXPECT_EQ(label.getWidth(), label.getLabel()->getWidth());
    EXPECT_EQ(label.getHeight(), label.getLabel()->getHeight());
    EXPECT_GT(label.getWidth(), 20);
    EXPECT_EQ(label.getPositionMode(), POSITION_TOPLEFT);
    EXPECT_FALSE(label.colorAffectsChildren);
    // Kept only to compare addresses later. The texture itself is destroyed by setText and must
    // not be used after that.
    Texture* first = label.getTexture();
    ASSERT_NE(first, nullptr);

    label.setText("Hello, world");
    EXPECT_EQ(label.getText(), "Hello, world");
    EXPECT_EQ(label.getWidth(), label.getLabel()->getWidth());
    ASSERT_EQ(renderer.destroyed.size(), 1u);
    EXPECT_EQ(renderer.destroyed[0], first);
}

TEST_F(ScreenLabels, SecondDropShadowReplacesTheFirst)
{
    ScreenLabel label("Shade", 20, "sans");
    label.addDropShadow(Color(0.0, 0.0, 0.0, 0.5), 2, 3, 4);
    label.addDropShadow(Color(1.0, 0.0, 0.0, 1.0), 1, 5, 6);
    // The count stays at one, and the colour and offset below are those of the second call, so the
    // first shadow was removed and not just hidden.
    ASSERT_EQ(label.getNumChildren(), 1u);
    auto* shadow = static_cast<ScreenImage*>(label.getChildAtIndex(0));
    EXPECT_EQ(shadow, label.getDropShadow());
    EXPECT_EQ(shadow->color.r, 1);
    EXPECT_EQ(shadow->getPosition2D().x, 5);
    EXPECT_EQ(shadow->getPosition2D().y, 6);
    EXPECT_EQ(shadow->getWidth(), label.getWidth());
}

TEST(ScreenLabelWithoutFont, DrawsAnUntexturedUnitQuad)
{
    KorvTest::TextureRenderer renderer;
    FreshHub hub(&renderer);
    {
        // No font is registered under this name, so there is no text to measure: the label keeps a
        // width of 1 and no texture, even after its text changes.
        ScreenLabel label("nothing", 12, "none");
        EXPECT_EQ(label.getTexture(), nullptr);
        EXPECT_EQ(label.getWidth(), 1);
        label.setText("still nothing");
        EXPECT_EQ(label.getWidth(), 1);
    }
}

// Draws record the modelview's translation, to show where the label's text lands.
class TranslationRenderer : public KorvTest::TextureRenderer {
public:
    void drawArrays(int meshType) override
    {
        TextureRenderer::drawArrays(meshType);
        // Taken while the draw happens, when the modelview matrix already includes the label's own
        // offset.
        drawnAt.push_back(modelview.getPosition().y);
    }
    std::vector<double> drawnAt;
};

TEST(ScreenLabelBaseline, TextMovesDownByItsSizeLessItsBaselineAdjustment)
{
    TranslationRenderer renderer;
    FreshHub hub(&renderer);
    CoreServices::getInstance()->getFontManager()->registerFont("sans", kDejaVu);
    {
        ScreenLabel label("Tg", 30, "sans");
        label.Render();
        label.positionAtBaseline = false;
        // Rendering leaves its translation in the matrix. Without this reset the second draw would
        // start from the first one's place, and the difference below would be wrong.
        renderer.modelview = Matrix4();
        label.Render();
        ASSERT_EQ(renderer.drawnAt.size(), 2u);
        EXPECT_EQ(renderer.drawnAt[0] - renderer.drawnAt[1], 30 - label.getLabel()->getBaselineAdjust());
        // If the adjustment were zero, the check above could not tell whether the label takes it
        // into account.
        EXPECT_NE(label.getLabel()->getBaselineAdjust(), 0);
    }
}

} // namespace
