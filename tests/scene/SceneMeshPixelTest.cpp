// Scene meshes, primitives, labels and lines drawn by the hub's frame on the GL test
// window, read back as pixels.

#include "../render/GLTestScene.h"
#include "KorvFontManager.h"
#include "KorvMesh.h"
#include "KorvScene.h"
#include "KorvSceneLabel.h"
#include "KorvSceneLine.h"
#include "KorvScenePrimitive.h"
#include "ScenePixelFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Korvid;
using KorvTest::GLWindow;
using KorvTest::NearColor;

namespace {

// The sampler has to be called diffuse, the name under which a scene mesh hands its texture to a
// material. Alpha is fixed at 1, so the texture's own alpha cannot change the pixel read back.
const char* const DIFFUSE_FRAGMENT = R"(
uniform sampler2D diffuse;
varying vec2 uv;
void main() { gl_FragColor = vec4(texture2D(diffuse, uv).rgb, 1.0); }
)";

// Reads no texture, so a magenta pixel can only come from the material's shader.
const char* const MAGENTA_FRAGMENT = "void main() { gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0); }";

class SceneMeshPixels : public KorvTest::ScenePixels {
protected:
    // The textures go first, because the renderer that destroys them belongs to the base fixture,
    // whose own tear-down follows.
    void TearDown() override
    {
        for (Texture* texture : textures)
            renderer->destroyTexture(texture);
        ScenePixels::TearDown();
    }

    // A 2 x 2 texture of one opaque colour, destroyed when the test ends.
    Texture* solidTexture(unsigned char r, unsigned char g, unsigned char b)
    {
        std::vector<char> pixels;
        // Each round appends one texel of four bytes, so the 2 x 2 image has 16 bytes. The casts
        // are needed because the pixels are held as char, which may be signed.
        for (int i = 0; i < 4; ++i)
            pixels.insert(pixels.end(), {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b), '\xff'});
        textures.push_back(renderer->createTexture(2, 2, pixels.data(), false, false, 1));
        return textures.back();
    }

    // A vertical 2 x 2 plane 5 units in front of the default camera.
    static std::unique_ptr<ScenePrimitive> planeAhead()
    {
        auto plane = std::make_unique<ScenePrimitive>(PRIMITIVE_VPLANE, 2, 2, 0, 0, 0);
        plane->setPosition(0, 0, -5);
        return plane;
    }

    std::vector<Texture*> textures;
};

TEST_F(SceneMeshPixels, TexturedMeshShowsItsTexture)
{
    Scene scene;
    auto plane = planeAhead();
    plane->setTexture(solidTexture(0, 255, 0));
    scene.addEntity(plane.get());
    frame();
    EXPECT_THAT(centre(), NearColor(0, 1, 0));
    // Positions are fractions of the window. This one is near a corner, beyond the plane's edge,
    // and shows that the plane does not fill the whole view.
    EXPECT_THAT(pixelAt(0.05, 0.05), NearColor(0, 0, 0));
}

TEST_F(SceneMeshPixels, MaterialDrawsWithTheTextureSetBeforeItAsDiffuse)
{
    Scene scene;
    auto plane = planeAhead();
    // Has to come before setMaterial, which takes the mesh's current texture into the material's
    // binding; a texture set later would not reach the shader.
    plane->setTexture(solidTexture(0, 0, 255));
    Material* sampling = material("Diffuse", KorvTest::PASS_THROUGH_VERTEX, DIFFUSE_FRAGMENT);
    ASSERT_NE(sampling, nullptr);
    plane->setMaterial(sampling);
    scene.addEntity(plane.get());
    frame();
    EXPECT_THAT(centre(), NearColor(0, 0, 1));

    plane->setMaterial(material("Magenta", KorvTest::PASS_THROUGH_VERTEX, MAGENTA_FRAGMENT));
    frame();
    EXPECT_THAT(centre(), NearColor(1, 0, 1)) << "the material's own shader decides the colour";
    // Taking the material away brings back the plain texture set at the start, so that texture has
    // to stay with the mesh while materials come and go.
    plane->clearMaterial();
    frame();
    EXPECT_THAT(centre(), NearColor(0, 0, 1)) << "without material the plain texture is drawn";
}

TEST_F(SceneMeshPixels, EveryPrimitiveKindCoversTheCentre)
{
    struct Kind {
        int type;
        double a, b, c, d;
        double pitch;
    };
    // The plane is pitched by 90 degrees because it lies flat and would otherwise be seen edge-on;
    // the vertical plane faces the camera as it is.
    const Kind kinds[] = {
        {PRIMITIVE_BOX, 1, 1, 1, 0, 0},
        {PRIMITIVE_PLANE, 2, 2, 0, 0, 90},
        {PRIMITIVE_SPHERE, 1, 12, 12, 0, 0},
        {PRIMITIVE_CYLINDER, 2, 0.5, 12, 0, 0},
        {PRIMITIVE_CONE, 2, 0.8, 12, 0, 0},
        {PRIMITIVE_VPLANE, 2, 2, 0, 0, 0},
        {PRIMITIVE_TORUS, 1, 0.4, 16, 8, 0},
        {PRIMITIVE_UNCAPPED_CYLINDER, 2, 0.5, 12, 0, 0},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE("kind " + std::to_string(kind.type));
        // Scene and primitive are made anew for each kind, so a shape from an earlier round cannot
        // be what covers the centre.
        Scene scene;
        ScenePrimitive primitive(kind.type, kind.a, kind.b, kind.c, kind.d, 0);
        primitive.setColor(1, 1, 0, 1);
        primitive.setPosition(0, 0, -5);
        primitive.setPitch(kind.pitch);
        scene.addEntity(&primitive);
        frame();
        EXPECT_THAT(centre(), NearColor(1, 1, 0));
        EXPECT_THAT(pixelAt(0.02, 0.02), NearColor(0, 0, 0));
    }
}

TEST_F(SceneMeshPixels, VertexBufferIsBuiltOnceAndDrawsTheMeshAsCached)
{
    Scene scene;
    auto plane = planeAhead();
    plane->setColor(1, 0, 0, 1);
    scene.addEntity(plane.get());
    plane->cacheToVertexBuffer(true);
    VertexBuffer* buffer = plane->getMesh()->getVertexBuffer();
    ASSERT_NE(buffer, nullptr);
    plane->cacheToVertexBuffer(true);
    // The same pointer after a second request shows that caching again does not replace the
    // buffer, which would also have picked up later vertex changes.
    EXPECT_EQ(plane->getMesh()->getVertexBuffer(), buffer) << "built once";
    frame();
    EXPECT_THAT(centre(), NearColor(1, 0, 0));

    // Moving the vertices away reaches the arrays but not the cached buffer.
    Polygon* face = plane->getMesh()->getPolygon(0);
    for (unsigned int v = 0; v < face->getVertexCount(); ++v)
        face->getVertex(v)->x += 100;
    // Marks the arrays as out of date, so the last frame, drawn from them, shows the moved face.
    // The cached buffer takes no notice, as the frame in between proves.
    plane->getMesh()->dirtyArrays();
    frame();
    EXPECT_THAT(centre(), NearColor(1, 0, 0)) << "the buffer keeps the vertices it was built from";
    plane->cacheToVertexBuffer(false);
    frame();
    EXPECT_THAT(centre(), NearColor(0, 0, 0)) << "the arrays show the moved vertices";
}

TEST_F(SceneMeshPixels, LabelShowsItsTextInTheScene)
{
    // The font is read from this path, so the test needs the DejaVu fonts installed on the machine
    // that runs it.
    CoreServices::getInstance()->getFontManager()->registerFont(
        "sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    Scene scene;
    SceneLabel label("sans", "MMMM", 64, 0.01, 0, false);
    label.setColor(0, 1, 0, 1);
    label.setPosition(0, 0, -3);
    label.blendingMode = 1;
    scene.addEntity(&label);
    frame();
    int lit = 0;
    // Samples the middle row from 0.3 to 0.3 + 0.004 * 99 = 0.696 of the window's width.
    for (int step = 0; step < 100; ++step) {
        GLWindow::Pixel pixel = pixelAt(0.3 + 0.004 * step, 0.5);
        // Comparing red with blue also holds for the half-covered pixels at glyph edges, where
        // green has an in-between value.
        EXPECT_EQ(pixel.r, pixel.b) << "the text takes the label's colour";
        lit += pixel.g > 128 ? 1 : 0;
    }
    EXPECT_GT(lit, 10) << "glyph strokes cross the middle row";
    // All 100 samples lit would mean a solid rectangle instead of letters.
    EXPECT_LT(lit, 100) << "with gaps between them";
    EXPECT_THAT(pixelAt(0.5, 0.95), NearColor(0, 0, 0)) << "nothing outside the label's plane";
}

TEST_F(SceneMeshPixels, LineJoinsItsEndPointsInTheScene)
{
    Scene scene;
    SceneEntity left, right;
    left.setPosition(-1, 0, -5);
    right.setPosition(1, 0, -5);
    SceneLine line(&left, &right);
    // A line wider than one pixel keeps the centre sample from depending on exactly where a thin
    // line is rasterised.
    line.lineWidth = 3;
    line.setColor(1, 0, 1, 1);
    scene.addEntity(&left);
    scene.addEntity(&right);
    scene.addEntity(&line);
    frame();
    EXPECT_THAT(centre(), NearColor(1, 0, 1));
    EXPECT_THAT(pixelAt(0.5, 0.6), NearColor(0, 0, 0));

    // Turns the line from horizontal to vertical without touching the line itself. The point just
    // above the centre is now on it, and the point to the right, which the first line crossed, is
    // black again.
    left.setPosition(0, 1, -5);
    right.setPosition(0, -1, -5);
    frame();
    EXPECT_THAT(pixelAt(0.5, 0.55), NearColor(1, 0, 1)) << "the line follows the entities";
    EXPECT_THAT(pixelAt(0.6, 0.5), NearColor(0, 0, 0));
}

} // namespace
