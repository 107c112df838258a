#include "../render/GLTestScene.h"
#include "KorvLuaTestState.h"
#include "KorvRenderer.h"
#include "KorvScriptHandle.h"
#include "KorvcoreClasses.h"

#include <gtest/gtest.h>

#include <string>

using KorvTest::GLWindow;
using KorvTest::LuaTestState;

namespace {

// The render tests' GL renderer, also known to the script as `renderer`, with a material
// manager `mm`.
class ScriptRendering : public KorvTest::GLRendererTest {
protected:
    void SetUp() override
    {
        KorvTest::GLRendererTest::SetUp();
        Korvid::Script::pushBorrowed(lua.L, Korvid::Script::toWord<Korvid::Renderer>(renderer.get()),
            &Korvid::Script::scriptClass<Korvid::Renderer>);
        lua_setglobal(lua.L, "renderer");
        ASSERT_EQ(lua.run("mm = K.MaterialManager()"), "");
    }

    LuaTestState lua;
};

// Builds the quad x0..x1, y0..y1 polygon by polygon, textured from 0,0 to 1,1.
const char* const quadFunction = R"(
function quad(x0, y0, x1, y1)
    local mesh = K.Mesh(0)
    local polygon = K.Polygon()
    K.Polygon_addVertex(polygon, x0, y0, 0, 0, 0)
    K.Polygon_addVertex(polygon, x1, y0, 0, 1, 0)
    K.Polygon_addVertex(polygon, x1, y1, 0, 1, 1)
    K.Polygon_addVertex(polygon, x0, y1, 0, 0, 1)
    K.Mesh_addPolygon(mesh, polygon)
    return mesh
end
function draw(mesh, texture)
    K.Renderer_setTexture(renderer, texture)
    K.Renderer_pushDataArrayForMesh(renderer, mesh, 0)
    K.Renderer_pushDataArrayForMesh(renderer, mesh, 3)
    K.Renderer_drawArrays(renderer, K.Mesh_getMeshType(mesh))
end
)";

TEST_F(ScriptRendering, MeshTexturedFromDrawnImageAndLabelShowOnScreen)
{
    ASSERT_EQ(lua.run(quadFunction), "");
    ASSERT_EQ(lua.run(R"(
        image = K.Image("no/such/picture.png")
        K.Image_createEmpty(image, 16, 16)
        K.Image_fill(image, 1, 0, 0, 1)
        K.Image_drawRect(image, 0, 0, 8, 16, K.Color(0, 1, 0, 1))
        picture = K.MaterialManager_createTextureFromImage(mm, image)
        font = K.Font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
        label = K.Label(font, "HH", 48, 0)
        text = K.MaterialManager_createTextureFromImage(mm, label)
        painted = quad(10, 10, 110, 110)
        lettered = quad(200, 10, 200 + K.Image_getWidth(label), 10 + K.Image_getHeight(label))
        K.Renderer_setClearColor(renderer, 0, 0, 1, 1)
        K.Renderer_BeginRender(renderer)
        K.Renderer_setOrthoMode(renderer, 0, 0, false)
        K.Renderer_enableDepthTest(renderer, false)
        draw(painted, picture)
        draw(lettered, text)
    )"),
        "");
    EXPECT_EQ(pixelAt(30, 60).g, 255);
    EXPECT_EQ(pixelAt(30, 60).r, 0);
    EXPECT_EQ(pixelAt(90, 60).r, 255);
    EXPECT_EQ(pixelAt(90, 60).g, 0);
    EXPECT_EQ(pixelAt(150, 60).b, 255);

    int width = static_cast<int>(lua.number("K.Image_getWidth(label)"));
    int height = static_cast<int>(lua.number("K.Image_getHeight(label)"));
    ASSERT_GT(width, 20);
    int white = 0, blue = 0;
    for (int y = 10; y < 10 + height; ++y) {
        for (int x = 200; x < 200 + width; ++x) {
            GLWindow::Pixel pixel = pixelAt(x, y);
            white += pixel.r > 200 && pixel.g > 200 && pixel.b > 200;
            blue += pixel.r < 50 && pixel.g < 50 && pixel.b > 200;
        }
    }
    EXPECT_GT(white, width * height / 20) << "the letters are drawn";
    EXPECT_GT(blue, width * height / 5) << "around the letters the background shows";

    EXPECT_EQ(lua.run("K.MaterialManager_deleteTexture(mm, picture); K.MaterialManager_deleteTexture(mm, text)\n"
                      "K.delete_Mesh(painted); K.delete_Mesh(lettered); K.delete_Image(image)"),
        "");
}

TEST_F(ScriptRendering, TextureFromBytesMustHoldEveryPixel)
{
    ASSERT_EQ(lua.run("image = K.Image('none'); K.Image_createEmpty(image, 4, 4)\n"
                      "K.Image_fill(image, 0, 1, 0, 1)\n"
                      "whole = K.Image_getPixelsInRect(image, 0, 0, 4, 4)\n"
                      "part = K.Image_getPixelsInRect(image, 0, 0, 4, 2)"),
        "");
    EXPECT_NE(
        lua.errorOf("K.MaterialManager_createTexture(mm, 4, 4, part)").find("64 bytes needed, the buffer holds 32"),
        std::string::npos);
    EXPECT_NE(lua.errorOf("K.MaterialManager_createTexture(mm, 4, 4, whole, false, true, 2)").find("256 bytes needed"),
        std::string::npos);
    EXPECT_NE(
        lua.errorOf("K.MaterialManager_createTexture(mm, 5, 4, K.Image_getPixels(image))").find("80 bytes needed"),
        std::string::npos);
    EXPECT_NE(lua.errorOf("K.MaterialManager_createTexture(mm, 4, 4, image)").find("ScriptBytes expected"),
        std::string::npos);
    EXPECT_NE(lua.errorOf("K.MaterialManager_createTexture(mm, -4, 4)").find("negative"), std::string::npos);
    ASSERT_EQ(lua.run("fromBytes = K.MaterialManager_createTexture(mm, 4, 4, whole)\n"
                      "fromImage = K.Renderer_createTexture(renderer, 4, 4, K.Image_getPixels(image), false, false)\n"
                      "empty = K.MaterialManager_createTexture(mm, 2, 2, nil)"),
        "");
    lua.expectAll({
        {"K.Texture_getWidth(fromBytes)", "4"},
        {"K.Texture_getHeight(empty)", "2"},
        {"K.Texture_getWidth(fromImage)", "4"},
    });
    EXPECT_NE(lua.errorOf("K.Texture_setTextureData(fromBytes, part)").find("64 bytes needed"), std::string::npos);
    EXPECT_EQ(lua.run("K.Texture_setTextureData(fromBytes, whole)"), "");

    ASSERT_EQ(lua.run(quadFunction), "");
    ASSERT_EQ(lua.run("K.Renderer_setClearColor(renderer, 0, 0, 0, 1); K.Renderer_BeginRender(renderer)\n"
                      "K.Renderer_setOrthoMode(renderer, 0, 0, false)\n"
                      "K.Renderer_enableDepthTest(renderer, false)\n"
                      "square = quad(0, 0, 40, 40); draw(square, fromBytes)"),
        "");
    EXPECT_EQ(pixelAt(20, 20).g, 255) << "the texture holds the image's pixels";
    EXPECT_EQ(lua.run("K.MaterialManager_deleteTexture(mm, fromBytes); K.MaterialManager_deleteTexture(mm, empty)\n"
                      "K.Renderer_destroyTexture(renderer, fromImage)\n"
                      "K.delete_Mesh(square); K.delete_Image(image)"),
        "");
}

} // namespace
