/*
 * Draws small scenes through the OpenGL renderer and checks the result by reading pixels back or
 * by asking GL for its state. A typical test sets a mode, a colour and a transform, draws a
 * rectangle or mesh, and samples points just inside and just outside the shape. Sample points
 * count from the top left of a 320 by 240 window, whatever way the projection's y axis runs. Flat
 * drawing starts with begin2D and is left through setPerspectiveMode, which a new flat projection
 * needs first. The later tests cover render targets, whose bindings nest, and a renderer used
 * before it has a context.
 */
#include "GLTestScene.h"

#include "KorvGLTexture.h"
#include "KorvImage.h"

#include <vector>

using namespace Korvid;
using KorvTest::GLRendererTest;
using KorvTest::NearColor;

namespace {

// The clear colour that a renderer starts with, 0.2 in each channel. Most tests take a pixel of
// this colour as one that nothing was drawn on.
const double GREY = 51 / 255.0;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class GLFrameTest : public GLRendererTest {};

TEST_F(GLFrameTest, ClearsToTheClearColourAndDefaultsToGrey)
{
    EXPECT_THAT(pixelAt(5, 5), NearColor(GREY, GREY, GREY));
    renderer->setClearColor(1, 0.5, 0, 1);
    renderer->BeginRender();
    EXPECT_THAT(pixelAt(160, 120), NearColor(1, 0.5, 0));

    // With clearing off, BeginRender must leave the orange of the last frame although the clear
    // colour is now blue.
    renderer->doClearBuffer = false;
    renderer->setClearColor(0, 0, 1, 1);
    renderer->BeginRender();
    EXPECT_THAT(pixelAt(160, 120), NearColor(1, 0.5, 0));
}

TEST_F(GLFrameTest, OrthoModeHasItsOriginTopLeftOrCentred)
{
    begin2D();
    renderer->setVertexColor(1, 0, 0, 1);
    // The arguments are two corners, not a corner and a size: this covers x 10 to 50 and y 20 to
    // 60. Read as a size, 50 would reach x 60 and colour the point at 55 that must stay grey.
    fillRect(10, 20, 50, 60);
    EXPECT_THAT(pixelAt(15, 25), NearColor(1, 0, 0));
    EXPECT_THAT(pixelAt(55, 25), NearColor(GREY, GREY, GREY));
    EXPECT_THAT(pixelAt(15, 65), NearColor(GREY, GREY, GREY));

    // A second ortho call keeps the pushed projection.
    renderer->setOrthoMode(100, 100, true);
    // Units are still pixels from the top left. Had the centred 100 by 100 projection been taken,
    // the right edge would lie at x 50 and this rectangle, from 60 to 70, would not show.
    fillRect(60, 20, 70, 30);
    EXPECT_THAT(pixelAt(65, 25), NearColor(1, 0, 0));

    // Leaving the flat mode drops the kept projection, so the next ortho call takes effect.
    renderer->setPerspectiveMode();
    // Sizes of 0 stand for the viewport's own, and centring puts the origin at pixel (160, 120).
    // The rectangle from (-160, -120) below therefore touches the top left corner.
    renderer->setOrthoMode(0, 0, true);
    renderer->enableDepthTest(false);
    renderer->setVertexColor(0, 1, 0, 1);
    fillRect(-5, -5, 5, 5);
    EXPECT_THAT(pixelAt(160, 120), NearColor(0, 1, 0));
    fillRect(-160, -120, -150, -110);
    EXPECT_THAT(pixelAt(3, 3), NearColor(0, 1, 0));
}

TEST_F(GLFrameTest, MatrixStackRestoresTheTransform)
{
    begin2D();
    renderer->setVertexColor(0, 0, 1, 1);
    renderer->pushMatrix();
    renderer->translate2D(100, 50);
    fillRect(0, 0, 10, 10);
    renderer->popMatrix();
    // The same rectangle drawn after the pop lands at the origin again, so both places must be
    // blue.
    fillRect(0, 0, 10, 10);
    EXPECT_THAT(pixelAt(105, 55), NearColor(0, 0, 1));
    EXPECT_THAT(pixelAt(5, 5), NearColor(0, 0, 1));

    renderer->loadIdentity();
    Vector2 scale(4, 2);
    // The order matters: a point is scaled first and moved second, so the corner (10, 10) lands at
    // 10 * 4 + 200 = 240 and 10 * 2 + 100 = 120. The samples lie on either side of y 120. The
    // other order would put the corner at (800, 200), out of the window.
    renderer->translate2D(200, 100);
    renderer->scale2D(&scale);
    renderer->setVertexColor(1, 1, 0, 1);
    fillRect(0, 0, 10, 10);
    EXPECT_THAT(pixelAt(238, 118), NearColor(1, 1, 0));
    EXPECT_THAT(pixelAt(238, 122), NearColor(GREY, GREY, GREY));
}

TEST_F(GLFrameTest, PerspectiveDrawingUsesTheDepthTest)
{
    renderer->setPerspectiveMode();
    // The viewer sits at the origin looking along negative z, so this puts the near quad, at z 1,
    // at a distance of 4 and the far one, at z 0, at 5.
    renderer->translate3D(0, 0, -5);
    renderer->setVertexColor(0, 1, 0, 1);
    auto nearQuad = quadMesh(-1, -1, 1, 1, 1);
    drawMesh(*nearQuad);
    // The far quad is drawn second and would cover the near one without a depth test. At x 60 only
    // the far quad is seen, since it spans about 44 to 276 across and the near one about 88 to
    // 232.
    renderer->setVertexColor(1, 0, 0, 1);
    auto farQuad = quadMesh(-2, -2, 2, 2, 0);
    drawMesh(*farQuad);
    EXPECT_THAT(pixelAt(160, 120), NearColor(0, 1, 0));
    EXPECT_THAT(pixelAt(60, 120), NearColor(1, 0, 0));
    EXPECT_THAT(pixelAt(5, 5), NearColor(GREY, GREY, GREY));

    // Greater passes only where the far quad lies behind what is there.
    renderer->setDepthFunction(DEPTH_GREATER);
    renderer->setVertexColor(0, 0, 1, 1);
    // At z -1 this quad is 6 away, behind the depth of 4 stored at the centre, so it passes there
    // and paints over the nearer quad.
    auto behind = quadMesh(-2, -2, 2, 2, -1);
    drawMesh(*behind);
    EXPECT_THAT(pixelAt(160, 120), NearColor(0, 0, 1));
    EXPECT_THAT(pixelAt(5, 5), NearColor(GREY, GREY, GREY));
}

TEST_F(GLFrameTest, ThreeDimensionalOrthoIsCentredWithYUp)
{
    // The window is 32 by 24 units, so a unit is 10 pixels. With y up from the centre, the quad
    // from (-16, 10) to (-14, 12) covers the top left 20 by 20 pixels; with y down it would be at
    // the bottom.
    renderer->_setOrthoMode(32, 24);
    renderer->setVertexColor(1, 0, 1, 1);
    auto quad = quadMesh(-16, 10, -14, 12);
    drawMesh(*quad);
    EXPECT_THAT(pixelAt(10, 10), NearColor(1, 0, 1));
    renderer->setPerspectiveMode();
}

struct BlendCase {
    int mode;
    double r, g, b;
};

TEST_F(GLFrameTest, BlendingModesCombineSourceAndDestination)
{
    const double src[3] = {1.0, 0.5, 0.25};
    const double alpha = 0.5;
    const double dst[3] = {0.2, 0.4, 0.8};
    // Works out one channel as the GL blend would, clamped at 1 where the sum can pass it. For
    // red, with source 1, destination 0.2 and alpha 0.5, modes 0 to 4 give 0.6, 0.7, 0.4, 1 (from
    // 1.1) and 0.3. Mode 3 adds the source without multiplying it by alpha.
    auto expected = [&](int mode, int c) {
        double s = src[c], d = dst[c];
        switch (mode) {
        case 1:
            return std::min(1.0, s * alpha + d);
        case 2:
            return std::min(1.0, 2 * s * d);
        case 3:
            return std::min(1.0, s + d * (1 - alpha));
        case 4:
            return std::min(1.0, s * d + d * (1 - alpha));
        default:
            return s * alpha + d * (1 - alpha);
        }
    };
    // Mode 9 has no case of its own and must blend as mode 0 does.
    for (int mode : {0, 1, 2, 3, 4, 9}) {
        SCOPED_TRACE(mode);
        // The destination colour comes from the clear, so each round has to clear again before it
        // blends.
        renderer->setClearColor(dst[0], dst[1], dst[2], 1);
        renderer->BeginRender();
        begin2D();
        renderer->setBlendingMode(mode);
        renderer->setVertexColor(src[0], src[1], src[2], alpha);
        fillRect(0, 0, 50, 50);
        EXPECT_THAT(pixelAt(25, 25), NearColor(expected(mode, 0), expected(mode, 1), expected(mode, 2)));
        renderer->setPerspectiveMode();
    }
}

TEST_F(GLFrameTest, LinearFogMixesByDistanceAndOffRestoresTheClearColour)
{
    // The fog runs from distance 0 to 10. The quad at 5 is halfway, (10 - 5) / 10 = 0.5, so its
    // red and the blue of the fog mix in equal parts.
    renderer->setFogProperties(FOG_LINEAR, Color(0.0, 0.0, 1.0, 1.0), 0, 0, 10);
    renderer->enableFog(true);
    renderer->setPerspectiveMode();
    renderer->translate3D(0, 0, -5);
    renderer->setVertexColor(1, 0, 0, 1);
    auto quad = quadMesh(-1, -1, 1, 1);
    drawMesh(*quad);
    EXPECT_THAT(pixelAt(160, 120), NearColor(0.5, 0, 0.5));

    renderer->setClearColor(0, 1, 0, 1);
    // Changes the clear colour behind the renderer's back. Switching the fog off must put the
    // renderer's own green back, or the clear below would come out black.
    glClearColor(0, 0, 0, 1);
    renderer->enableFog(false);
    renderer->clearScreen();
    EXPECT_THAT(pixelAt(5, 5), NearColor(0, 1, 0));
    // The same mesh under the same transform shows its plain red, so no fog is left over.
    drawMesh(*quad);
    EXPECT_THAT(pixelAt(160, 120), NearColor(1, 0, 0));
}

TEST_F(GLFrameTest, ExponentialFogFollowsTheDensity)
{
    renderer->setFogProperties(FOG_EXPONENTIAL, Color(0.0, 0.0, 0.0, 1.0), 0.2, 0, 0);
    renderer->enableFog(true);
    renderer->setPerspectiveMode();
    renderer->translate3D(0, 0, -5);
    renderer->setVertexColor(1, 1, 1, 1);
    auto quad = quadMesh(-1, -1, 1, 1);
    drawMesh(*quad);
    // Exponential fog keeps exp(-density * distance) of the object's colour. White on black fog
    // makes that factor the pixel itself: exp(-1), about 0.37.
    double factor = std::exp(-0.2 * 5);
    EXPECT_THAT(pixelAt(160, 120), NearColor(factor, factor, factor));
}

TEST_F(GLFrameTest, FixedFunctionLightShadesByTheNormalsUntilTheShaderIsCleared)
{
    // The last component of 0 makes this a direction, not a place: the light shines from the
    // viewer's side, and moving the scene does not change it.
    const GLfloat direction[4] = {0, 0, 1, 0};
    const GLfloat white[4] = {1, 1, 1, 1};
    const GLfloat black[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);

    renderer->setPerspectiveMode();
    renderer->translate3D(0, 0, -5);
    auto facing = quadMesh(-2, -1, 0, 1);
    facing->getPolygon(0)->setNormal(Vector3(0, 0, 1));
    // With vertex normals off, the polygon's own normal decides the shading. The two quads differ
    // only in that normal and in their side of the centre, left and right of x 160.
    facing->useVertexNormals(false);
    auto away = quadMesh(0, -1, 2, 1);
    away->getPolygon(0)->setNormal(Vector3(0, 0, -1));
    away->useVertexNormals(false);
    drawMesh(*facing);
    drawMesh(*away);
    // GL's default diffuse material is 0.8. With a white light head on and the ambient light
    // black, that is the whole result; the quad turned away gets nothing.
    const double diffuse = 0.8;
    EXPECT_THAT(pixelAt(140, 120), NearColor(diffuse, diffuse, diffuse));
    EXPECT_THAT(pixelAt(180, 120), NearColor(0, 0, 0));

    // Clearing the shader must also end the fixed-function lighting: the quad that was black now
    // shows its vertex colour.
    renderer->clearShader();
    renderer->setVertexColor(0, 1, 0, 1);
    drawMesh(*away);
    EXPECT_THAT(pixelAt(180, 120), NearColor(0, 1, 0));
    // The light was switched on by a direct GL call, so the test switches it off the same way and
    // later tests do not inherit it.
    glDisable(GL_LIGHT0);
}

TEST_F(GLFrameTest, ScissorBoxIsGivenFromTheTopLeft)
{
    // The rectangle is x, y, width and height from the top, while GL counts y from the bottom up
    // to the box's lower edge: 240 - 20 - 50 = 170.
    renderer->setScissorBox(Rectangle{10, 20, 100, 50});
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 10);
    EXPECT_EQ(box[1], window.height() - 20 - 50);
    EXPECT_EQ(box[2], 100);
    EXPECT_EQ(box[3], 50);

    renderer->enableScissor(true);
    EXPECT_TRUE(renderer->isScissorEnabled());
    renderer->setClearColor(1, 0, 0, 1);
    // The scissor limits clears too, so BeginRender paints red just inside x 10 to 110 and y 20 to
    // 70. The samples at y 15 and 75 lie above and below that band and keep the earlier grey.
    renderer->BeginRender();
    EXPECT_THAT(pixelAt(15, 25), NearColor(1, 0, 0));
    EXPECT_THAT(pixelAt(105, 65), NearColor(1, 0, 0));
    EXPECT_THAT(pixelAt(15, 15), NearColor(GREY, GREY, GREY));
    EXPECT_THAT(pixelAt(15, 75), NearColor(GREY, GREY, GREY));
    renderer->enableScissor(false);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(GLFrameTest, WireframeDrawsOutlinesWithoutTexture)
{
    std::vector<unsigned char> red = {255, 0, 0, 255};
    // The texture is a single red pixel, so a line that took its colour from it could not come out
    // blue.
    Texture* texture = renderer->createTexture(1, 1, reinterpret_cast<char*>(red.data()), false, false, 1);
    renderer->setRenderMode(RENDER_WIREFRAME);
    begin2D();
    renderer->setTexture(texture);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    renderer->setVertexColor(0, 0, 1, 1);
    // The half coordinates run the outline through pixel centres, so the left edge falls on column
    // 20 and not on the border between two columns.
    fillRect(20.5, 20.5, 100.5, 100.5);
    EXPECT_THAT(pixelAt(20, 60), NearColor(0, 0, 1));
    EXPECT_THAT(pixelAt(60, 60), NearColor(GREY, GREY, GREY));
    renderer->destroyTexture(texture);
}

// One mesh type with the corners of a single polygon, the points that must then be white and the
// points that must stay background.
struct PrimitiveCase {
    int meshType;
    std::vector<Vector2> vertices;
    std::vector<Vector2> coloured;
    std::vector<Vector2> blank;
};

TEST_F(GLFrameTest, EveryMeshTypeDrawsItsPrimitive)
{
    const std::vector<Vector2> square = {{20, 20}, {80, 20}, {80, 80}, {20, 80}};
    // An open path, right along y 20.5 and then down x 100.5. A loop adds the diagonal back to the
    // start, through (60.5, 60.5); the pixel (60, 60) is therefore blank for the strip and
    // coloured for the loop.
    const std::vector<Vector2> corner = {{20.5, 20.5}, {100.5, 20.5}, {100.5, 100.5}};
    // The blank points tell the types apart: three corners fill the upper right half of the
    // square, so (70, 30) is coloured and (30, 70) is not, while the fan's four corners fill both.
    // Type 12 names no mesh type and must draw as triangles.
    const std::vector<PrimitiveCase> cases = {
        {MESH_QUADS, square, {{50, 50}}, {{90, 50}}},
        {MESH_TRIANGLES, {{20, 20}, {80, 20}, {80, 80}}, {{70, 30}}, {{30, 70}}},
        {MESH_TRIANGLE_FAN, {{20, 20}, {80, 20}, {80, 80}, {20, 80}}, {{30, 70}, {70, 30}}, {{90, 50}}},
        {MESH_TRIANGLE_LIST, {{20, 20}, {80, 20}, {80, 80}}, {{70, 30}}, {{30, 70}}},
        {MESH_LINES, {{20, 20.5}, {80, 20.5}}, {{50, 20}}, {{50, 23}}},
        {MESH_POINTS, {{60.5, 60.5}}, {{60, 60}}, {{62, 60}}},
        {MESH_LINE_STRIP, corner, {{60, 20}, {100, 60}}, {{60, 60}}},
        {MESH_LINE_LOOP, corner, {{60, 20}, {100, 60}, {60, 60}}, {{40, 60}}},
        {12, {{20, 20}, {80, 20}, {80, 80}}, {{70, 30}}, {{30, 70}}},
    };
    for (const PrimitiveCase& test : cases) {
        SCOPED_TRACE(test.meshType);
        // A fresh clear for each case, as the shapes overlap and an earlier one would colour the
        // blank points.
        renderer->BeginRender();
        begin2D();
        Mesh mesh(test.meshType);
        auto* polygon = new Polygon();
        for (const Vector2& corner : test.vertices)
            polygon->addVertex(corner.x, corner.y, 0);
        mesh.addPolygon(polygon);
        renderer->setVertexColor(1, 1, 1, 1);
        drawMesh(mesh);
        for (const Vector2& point : test.coloured)
            EXPECT_THAT(pixelAt(int(point.x), int(point.y)), NearColor(1, 1, 1)) << point.x << "," << point.y;
        for (const Vector2& point : test.blank)
            EXPECT_THAT(pixelAt(int(point.x), int(point.y)), NearColor(GREY, GREY, GREY)) << point.x << "," << point.y;
        renderer->setPerspectiveMode();
    }
}

TEST_F(GLFrameTest, RenderModesChooseThePrimitive)
{
    // The primitive expected in render modes 0, 1 and 2, in that order.
    struct Row {
        int meshType;
        GLenum normal, wireframe, other;
    };
    // The types are written as numbers, which pins their values as well. Wireframe turns types 0
    // to 2 into line loops and leaves the rest as they are. In the third mode quads and fans fall
    // back to triangles, while lines and points keep their own primitive.
    const Row rows[] = {
        {0, GL_QUADS, GL_LINE_LOOP, GL_TRIANGLES},
        {1, GL_TRIANGLES, GL_LINE_LOOP, GL_TRIANGLES},
        {2, GL_TRIANGLE_FAN, GL_LINE_LOOP, GL_TRIANGLES},
        {3, GL_TRIANGLES, GL_TRIANGLES, GL_TRIANGLES},
        {4, GL_LINES, GL_LINES, GL_LINES},
        {5, GL_POINTS, GL_POINTS, GL_POINTS},
        {6, GL_LINE_STRIP, GL_LINE_STRIP, GL_LINE_STRIP},
        {7, GL_LINE_LOOP, GL_LINE_LOOP, GL_LINE_LOOP},
        {8, GL_TRIANGLES, GL_TRIANGLES, GL_TRIANGLES},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.meshType);
        renderer->setRenderMode(0);
        EXPECT_EQ(renderer->primitiveForMeshType(row.meshType), row.normal);
        renderer->setRenderMode(1);
        EXPECT_EQ(renderer->primitiveForMeshType(row.meshType), row.wireframe);
        renderer->setRenderMode(2);
        EXPECT_EQ(renderer->primitiveForMeshType(row.meshType), row.other);
    }
}

TEST_F(GLFrameTest, DrawingWithoutAPositionStreamDrawsNothing)
{
    begin2D();
    auto mesh = quadMesh(0, 0, 100, 100);
    // Only texture coordinates are pushed. Without positions there are no vertices to draw, and
    // the draw call has to cope with that.
    renderer->pushDataArrayForMesh(mesh.get(), RENDER_ARRAY_TEXCOORDS);
    renderer->drawArrays(MESH_QUADS);
    EXPECT_THAT(pixelAt(50, 50), NearColor(GREY, GREY, GREY));
}

TEST_F(GLFrameTest, ClientArraysAndVertexBuffersGiveTheSamePicture)
{
    // Four RGBA pixels: red and green in the first row, blue and yellow in the second. Nearest
    // filtering keeps them from blending, so each quarter of the picture has a plain colour to
    // compare.
    std::vector<unsigned char> checker = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255};
    renderer->setTextureFilteringMode(TEXTURE_FILTER_NEAREST);
    Texture* texture = renderer->createTexture(2, 2, reinterpret_cast<char*>(checker.data()), false, false, 1);

    // Builds an equal mesh for each path. Two corners are tinted so that the colours vary across
    // the shape, and a path that dropped the vertex colours would give another picture.
    auto buildMesh = [&]() {
        auto mesh = std::make_unique<Mesh>(MESH_TRIANGLE_FAN);
        Polygon* polygon = rectangle(10, 10, 150, 110);
        polygon->getVertex(1)->vertexColor = Color(0.5, 1.0, 1.0, 1.0);
        polygon->getVertex(2)->vertexColor = Color(1.0, 0.5, 1.0, 1.0);
        mesh->addPolygon(polygon);
        mesh->useVertexColors = true;
        return mesh;
    };
    // Draws the mesh by one of the two paths and returns the whole window as RGBA bytes, so that a
    // difference anywhere counts, not just at a few sampled points.
    auto drawBoth = [&](bool throughBuffer) {
        renderer->BeginRender();
        begin2D();
        renderer->setTexture(texture);
        auto mesh = buildMesh();
        if (throughBuffer) {
            renderer->createVertexBufferForMesh(mesh.get());
            renderer->drawVertexBuffer(mesh->getVertexBuffer(), true);
        } else {
            drawMesh(*mesh);
        }
        std::vector<unsigned char> frame(window.width() * window.height() * 4);
        glReadPixels(0, 0, window.width(), window.height(), GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
        renderer->setPerspectiveMode();
        return frame;
    };
    std::vector<unsigned char> fromArrays = drawBoth(false);
    std::vector<unsigned char> fromBuffer = drawBoth(true);
    // Two empty frames would match as well, so this shows that the last frame, the one from the
    // buffer, really holds the texture.
    EXPECT_THAT(pixelAt(20, 20), NearColor(1, 0, 0));
    ASSERT_EQ(fromArrays.size(), fromBuffer.size());
    // Counts the channel values that differ by more than 2 of 255, which leaves room for rounding
    // between the two paths.
    size_t differing = 0;
    for (size_t i = 0; i < fromArrays.size(); i++)
        differing += std::abs(int(fromArrays[i]) - int(fromBuffer[i])) > 2;
    EXPECT_EQ(differing, 0u);

    // Client arrays drawn after a vertex buffer are not captured by its binding.
    renderer->BeginRender();
    begin2D();
    renderer->setTexture(nullptr);
    renderer->setVertexColor(0, 0, 1, 1);
    // While a vertex buffer is bound, GL takes client pointers as offsets into it, so this
    // rectangle would not appear if the binding had been left in place.
    fillRect(200, 150, 220, 170);
    EXPECT_THAT(pixelAt(210, 160), NearColor(0, 0, 1));
    renderer->destroyTexture(texture);
}

TEST_F(GLFrameTest, VertexBufferDrawsItsChangedMeshType)
{
    begin2D();
    auto mesh = quadMesh(20.5, 20.5, 100.5, 100.5);
    renderer->createVertexBufferForMesh(mesh.get());
    VertexBuffer* buffer = mesh->getVertexBuffer();
    EXPECT_EQ(buffer->getVertexCount(), 4);
    // The type is changed after the vertices were uploaded. The draw must read it from the buffer
    // object then and there, so the same four corners give an outline with an empty middle instead
    // of a filled quad.
    buffer->meshType = MESH_LINE_LOOP;
    renderer->setVertexColor(1, 1, 0, 1);
    renderer->drawVertexBuffer(buffer, false);
    EXPECT_THAT(pixelAt(20, 60), NearColor(1, 1, 0));
    EXPECT_THAT(pixelAt(60, 60), NearColor(GREY, GREY, GREY));
}

TEST_F(GLFrameTest, ScreenImageComesBottomRowFirst)
{
    // The image is read from the front buffer, so the frame is drawn where that is the
    // only buffer.
    KorvTest::GLWindow& frontOnly = KorvTest::GLWindow::singleBuffered();
    ASSERT_TRUE(frontOnly.isValid());
    // The renderer takes over the other window's size, on which the projection and the image
    // depend.
    renderer->Resize(frontOnly.width(), frontOnly.height());
    renderer->BeginRender();
    begin2D();
    renderer->setVertexColor(1, 0, 0, 1);
    // Red fills the top half and blue the bottom, so the order of the rows can be told from the
    // first and last pixel.
    fillRect(0, 0, frontOnly.width(), frontOnly.height() / 2);
    renderer->setVertexColor(0, 0, 1, 1);
    fillRect(0, frontOnly.height() / 2, frontOnly.width(), frontOnly.height());
    // The caller owns the returned image.
    std::unique_ptr<Image> image(renderer->renderScreenToImage());
    // The shared window is made current again before the assertions, because a failing ASSERT
    // leaves the test at once and would leave later tests drawing into the wrong window.
    window.makeCurrent();
    ASSERT_EQ(image->getWidth(), frontOnly.width());
    ASSERT_EQ(image->getHeight(), frontOnly.height());
    EXPECT_EQ(image->getType(), 1);
    const unsigned char* first = image->getPixels();
    // The start of the last row in memory, at 4 bytes a pixel. The first row is the bottom of the
    // screen and must be blue; this one is the top and must be red.
    const unsigned char* last = first + (image->getHeight() - 1) * image->getWidth() * 4;
    EXPECT_EQ(first[0], 0);
    EXPECT_EQ(first[2], 255);
    EXPECT_EQ(last[0], 255);
    EXPECT_EQ(last[2], 0);
}

TEST_F(GLFrameTest, RequestedScreenImageIsTheFrameDrawnWhenItEnds)
{
    // The shared window is double-buffered: the frame is in the back buffer until the swap.
    renderer->BeginRender();
    begin2D();
    renderer->setVertexColor(0, 1, 0, 1);
    fillRect(0, 0, window.width(), window.height() / 2);
    int served = 0;
    std::vector<unsigned char> top;
    std::vector<unsigned char> bottom;
    // Counts the calls and keeps what the test compares later: the last row in memory, which is
    // the top of the screen, and the first pixel, which is at the bottom.
    auto keepRows = [&](Image* image) {
        ++served;
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->getWidth(), window.width());
        ASSERT_EQ(image->getHeight(), window.height());
        const unsigned char* first = image->getPixels();
        top.assign(first + (image->getHeight() - 1) * image->getWidth() * 4,
            first + image->getHeight() * image->getWidth() * 4);
        bottom.assign(first, first + 4);
    };
    // Both requests are made with only the green top half drawn. The red bottom half follows, so
    // an image taken at the time of the request would lack it. Two requests in one frame must both
    // be answered.
    renderer->requestScreenImage(keepRows);
    renderer->requestScreenImage(keepRows);
    EXPECT_EQ(served, 0) << "the frame is not finished yet";
    renderer->setVertexColor(1, 0, 0, 1);
    fillRect(0, window.height() / 2, window.width(), window.height());
    renderer->EndRender();
    ASSERT_EQ(served, 2);
    EXPECT_EQ(top[0], 0);
    EXPECT_EQ(top[1], 255);
    EXPECT_EQ(bottom[0], 255);
    EXPECT_EQ(bottom[1], 0);
    // Ending again without a new request must not call anyone back.
    renderer->EndRender();
    EXPECT_EQ(served, 2) << "each request is served once";
}

TEST_F(GLFrameTest, UnprojectFindsTheDrawnPointAndTheRayLooksAhead)
{
    renderer->setPerspectiveMode();
    renderer->translate3D(0, 0, -5);
    auto quad = quadMesh(-1, -1, 1, 1);
    drawMesh(*quad);
    // The move of -5 is undone before the question, so the answer is in the viewer's own space:
    // the quad at z 0, drawn 5 further off, is found at z -5. The depth comes from what was drawn,
    // so the drawing has to come first.
    renderer->loadIdentity();
    Vector3 point = renderer->Unproject(160, 120);
    EXPECT_NEAR(point.x, 0, 0.05);
    EXPECT_NEAR(point.y, 0, 0.05);
    EXPECT_NEAR(point.z, -5, 0.05);

    // The ray is a direction, not a point: through the centre of the window it runs straight along
    // negative z.
    Vector3 ray = renderer->projectRayFrom2DCoordinate(160, 120);
    EXPECT_NEAR(ray.x, 0, 0.01);
    EXPECT_NEAR(ray.y, 0, 0.01);
    EXPECT_NEAR(ray.z, -1, 0.001);
    Matrix4 camera;
    camera.setPosition(3, 0, 0);
    renderer->setCameraMatrix(camera);
    // At the right edge of a 45 degree view the ray goes about 0.55 sideways for each unit ahead,
    // or 0.48 at unit length. The bound just asks for a clear lean to the right from the moved
    // camera.
    Vector3 right = renderer->projectRayFrom2DCoordinate(320, 120);
    EXPECT_GT(right.x, 0.3);
}

TEST_F(GLFrameTest, ResizeAndClippingPlanesSetViewportAndProjection)
{
    renderer->Resize(160, 120);
    EXPECT_EQ(renderer->getXRes(), 160);
    EXPECT_EQ(renderer->getViewportHeight(), 120);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 160);
    EXPECT_EQ(viewport[3], 120);
    Matrix4 projection = renderer->getProjectionMatrix();
    // The view is 45 degrees high, which gives 1 / tan(22.5 degrees), about 2.414. The horizontal
    // entry is that divided by the aspect, 2.414 / (4 / 3), about 1.811.
    double focal = 1 / std::tan(45.0 / 2 * 3.14159265358979 / 180);
    EXPECT_NEAR(projection.m[0][0], focal / (160.0 / 120.0), 1e-6);
    EXPECT_NEAR(projection.m[1][1], focal, 1e-6);

    renderer->setClippingPlanes(1, 500);
    projection = renderer->getProjectionMatrix();
    // The depth terms of the usual GL perspective matrix: with planes at 1 and 500 they are -501 /
    // 499 and -1000 / 499. The first index is the column, as in GL's own layout.
    EXPECT_NEAR(projection.m[2][2], -(500.0 + 1) / (500 - 1), 1e-6);
    EXPECT_NEAR(projection.m[3][2], -2 * 500.0 * 1 / (500 - 1), 1e-6);
}

// Nested render targets

TEST(GLRendererContext, ConstructionLeavesGLAloneAndLoadingTheEntryPointsSwitchesTheScissorOff)
{
    ASSERT_TRUE(KorvTest::GLWindow::shared().isValid());
    // The scissor flag serves as a tracer: it must survive the constructor and be off once the
    // entry points are loaded, which shows when the renderer first touches this state. The shared
    // window above supplies the context both steps run in.
    glEnable(GL_SCISSOR_TEST);
    OpenGLRenderer renderer;
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST)) << "the constructor made a GL call";
    renderer.initOSSpecific();
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

class GLRenderTargetTest : public GLRendererTest {
protected:
    // Asks GL itself, not the renderer, which framebuffer is bound. The start value of -1 keeps a
    // query that failed from passing for 0, the window's own.
    GLint boundFramebuffer() const
    {
        GLint name = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &name);
        return name;
    }
};

TEST_F(GLRenderTargetTest, DrawingIntoATargetShowsWhenTheTargetIsDrawn)
{
    Texture* color = nullptr;
    Texture* depth = nullptr;
    // Colour and depth made in one call share a framebuffer, and making them must leave the window
    // bound.
    renderer->createRenderTextures(&color, &depth, 64, 64, false);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    auto* glColor = static_cast<OpenGLTexture*>(color);
    EXPECT_EQ(glColor->getFrameBufferID(), static_cast<OpenGLTexture*>(depth)->getFrameBufferID());
    EXPECT_EQ(boundFramebuffer(), 0);

    // Binding clears with the GL clear colour, which BeginRender sets.
    renderer->setClearColor(0, 1, 0, 1);
    renderer->BeginRender();
    renderer->bindFrameBufferTexture(color);
    EXPECT_EQ(boundFramebuffer(), GLint(glColor->getFrameBufferID()));
    renderer->unbindFramebuffers();
    EXPECT_EQ(boundFramebuffer(), 0);

    // The window is cleared to black first, so green at the sample can only come from the target's
    // texture. White as the vertex colour leaves the texture's colour unchanged.
    renderer->setClearColor(0, 0, 0, 1);
    renderer->BeginRender();
    begin2D();
    renderer->setVertexColor(1, 1, 1, 1);
    renderer->setTexture(color);
    fillRect(0, 0, 100, 100);
    EXPECT_THAT(pixelAt(50, 50), NearColor(0, 1, 0));
    renderer->setTexture(nullptr);
    renderer->destroyTexture(depth);
    renderer->destroyTexture(color);
}

TEST_F(GLRenderTargetTest, NestedTargetsUnwindOneLevelAtATime)
{
    Texture* outer = nullptr;
    Texture* inner = nullptr;
    // Either texture may be left out by passing null for it.
    renderer->createRenderTextures(&outer, nullptr, 32, 32, false);
    renderer->createRenderTextures(&inner, nullptr, 32, 32, true);
    GLint outerName = static_cast<OpenGLTexture*>(outer)->getFrameBufferID();

    renderer->setClearColor(0, 0, 1, 1);
    renderer->BeginRender();
    renderer->bindFrameBufferTexture(outer);
    begin2D();
    renderer->setVertexColor(1, 0, 0, 1);
    fillRect(0, 0, 320, 240);
    // Reads from the framebuffer now bound, the outer target, and shows that it really was red
    // before the inner one is bound.
    EXPECT_THAT(window.readPixel(5, 5), NearColor(1, 0, 0));
    renderer->bindFrameBufferTexture(inner);
    // Leaving the inner target must return to the outer one and not straight to the window, so
    // each bind needs an unbind of its own.
    renderer->unbindFramebuffers();
    EXPECT_EQ(boundFramebuffer(), outerName);
    // Back on the outer target, which was cleared again.
    EXPECT_THAT(window.readPixel(5, 5), NearColor(0, 0, 1));
    renderer->unbindFramebuffers();
    EXPECT_EQ(boundFramebuffer(), 0);
    renderer->setPerspectiveMode();
    renderer->destroyTexture(inner);
    renderer->destroyTexture(outer);
}

TEST_F(GLRenderTargetTest, TheFramebufferHasOneOwner)
{
    Texture* color = nullptr;
    Texture* depth = nullptr;
    renderer->createRenderTextures(&color, &depth, 16, 16, false);
    GLuint frameBuffer = static_cast<OpenGLTexture*>(color)->getFrameBufferID();
    // GL keeps errors until they are asked for. Draining the old ones first ties the check at the
    // end to the two destroys, where deleting the framebuffer twice or using it after deletion
    // could show.
    while (glGetError() != GL_NO_ERROR) {}
    // With both textures present the colour texture owns the framebuffer: destroying the depth
    // texture leaves it alive, destroying the colour texture deletes it.
    renderer->destroyTexture(depth);
    EXPECT_TRUE(glIsFramebufferEXT(frameBuffer));
    renderer->destroyTexture(color);
    EXPECT_FALSE(glIsFramebufferEXT(frameBuffer));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    Texture* depthOnly = nullptr;
    // Without a colour texture the depth texture is the owner and has to delete the framebuffer
    // itself.
    renderer->createRenderTextures(nullptr, &depthOnly, 16, 16, false);
    ASSERT_NE(depthOnly, nullptr);
    frameBuffer = static_cast<OpenGLTexture*>(depthOnly)->getFrameBufferID();
    EXPECT_TRUE(glIsFramebufferEXT(frameBuffer));
    renderer->destroyTexture(depthOnly);
    EXPECT_FALSE(glIsFramebufferEXT(frameBuffer));
}

TEST_F(GLRenderTargetTest, SizesAreClampedToWhatGLHolds)
{
    const int limit = renderer->getMaxRenderTargetSize();
    EXPECT_GE(limit, 1024);
    Texture* color = nullptr;
    // A width far over the limit comes down to it, and a height of 0 goes up to 1.
    renderer->createRenderTextures(&color, nullptr, 1 << 30, 0, false);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->getWidth(), limit);
    EXPECT_EQ(color->getHeight(), 1);
    // The texture object could report a clamped size while GL holds another, so the width is also
    // read back from GL.
    GLint width = 0;
    glBindTexture(GL_TEXTURE_2D, static_cast<OpenGLTexture*>(color)->getTextureID());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, limit);
    renderer->destroyTexture(color);

    // This width does not fit a signed int. Had it turned negative on the way, it would have been
    // clamped to the small end instead of the limit.
    Texture* unbacked = renderer->createFramebufferTexture(4000000000u, 7);
    EXPECT_EQ(unbacked->getWidth(), limit);
    EXPECT_EQ(unbacked->getHeight(), 7);
    // This call sets up the object and its size but no GL texture or framebuffer, and destroying
    // it must cope with having neither.
    EXPECT_EQ(static_cast<OpenGLTexture*>(unbacked)->getFrameBufferID(), OpenGLTexture::NO_FRAMEBUFFER);
    EXPECT_EQ(static_cast<OpenGLTexture*>(unbacked)->getTextureID(), 0u);
    renderer->destroyTexture(unbacked);
}

// Before the window has a context (its first size message) nothing may crash.
TEST(GLRendererWithoutContext, CallsBeforeAContextAreHarmless)
{
    OpenGLRenderer renderer;
    // The size must be kept even though there is no viewport to set yet; the check of 800 near the
    // end relies on it.
    renderer.Resize(800, 600);
    renderer.setOrthoMode(0, 0, false);
    renderer.BeginRender();
    Mesh mesh(MESH_QUADS);
    // The polygon has no vertices, so the pushes and the draw below also meet an empty mesh.
    mesh.addPolygon(new Polygon());
    renderer.pushDataArrayForMesh(&mesh, RENDER_ARRAY_POSITIONS);
    renderer.pushDataArrayForMesh(&mesh, RENDER_ARRAY_TANGENTS);
    renderer.drawArrays(MESH_QUADS);
    renderer.setTexture(nullptr);
    renderer.clearShader();
    Texture* color = nullptr;
    renderer.createRenderTextures(&color, nullptr, 64, 64, false);
    renderer.setPerspectiveMode();
    EXPECT_EQ(renderer.getXRes(), 800);
    // Deleting covers both outcomes, a texture made without a context and a pointer left null.
    delete color;
}

} // namespace
