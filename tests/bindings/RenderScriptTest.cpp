/*
 * Runs Lua snippets against a live GL renderer and checks the results from both sides: values and
 * error texts the script gets back, pixels read from the window, and the C++ renderer's own state.
 * Lua globals outlive a single run call, so later snippets in a test use objects that earlier ones
 * made. run answers with an empty string on success, which is why setup and clean-up are compared
 * with "", while errorOf gives the message of a call meant to fail. Setup that later lines depend
 * on is asserted, so a test stops there instead of reporting follow-on failures.
 */
#include "ScriptRenderingFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using KorvTest::GLWindow;
using KorvTest::ScriptRendering;

namespace {

TEST_F(ScriptRendering, MeshTexturedFromDrawnImageAndLabelShowOnScreen)
{
    // createEmpty gives the image its 16 x 16 pixels, so the file it names need not exist. The
    // label goes through the same createTextureFromImage and size getters as a plain image.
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
        begin2D(0, 0, 1)
        draw(painted, picture)
        draw(lettered, text)
    )"),
        "");
    // The green rectangle covers 8 of 16 columns and the quad spans x 10 to 110, so the seam falls
    // at x = 60: 30 is green and 90 is red. x = 150 lies between the two quads and shows the blue
    // background.
    EXPECT_EQ(pixelAt(30, 60).g, 255);
    EXPECT_EQ(pixelAt(30, 60).r, 0);
    EXPECT_EQ(pixelAt(90, 60).r, 255);
    EXPECT_EQ(pixelAt(90, 60).g, 0);
    EXPECT_EQ(pixelAt(150, 60).b, 255);

    // The label's size depends on the font, so it is read back; the quad was made with exactly
    // this size, so the scan below covers it and nothing else.
    int width = static_cast<int>(lua.number("K.Image_getWidth(label)"));
    int height = static_cast<int>(lua.number("K.Image_getHeight(label)"));
    ASSERT_GT(width, 20);
    int white = 0, blue = 0;
    for (int y = 10; y < 10 + height; ++y) {
        for (int x = 200; x < 200 + width; ++x) {
            GLWindow::Pixel pixel = pixelAt(x, y);
            // Each comparison adds 0 or 1. Blended pixels at the edges of letters can fall in
            // neither count, so the two need not add up to the whole area.
            white += pixel.r > 200 && pixel.g > 200 && pixel.b > 200;
            blue += pixel.r < 50 && pixel.g < 50 && pixel.b > 200;
        }
    }
    // The limits are loose shares of the area: a 60 x 50 label would need more than 150 white and
    // 600 blue pixels. A solid block of either colour fails one of the two checks.
    EXPECT_GT(white, width * height / 20) << "the letters are drawn";
    EXPECT_GT(blue, width * height / 5) << "around the letters the background shows";

    EXPECT_EQ(lua.run("K.MaterialManager_deleteTexture(mm, picture); K.MaterialManager_deleteTexture(mm, text)\n"
                      "K.delete_Mesh(painted); K.delete_Mesh(lettered); K.delete_Image(image)"),
        "");
}

TEST_F(ScriptRendering, TextureFromBytesMustHoldEveryPixel)
{
    // At four bytes a pixel, whole holds 4 * 4 * 4 = 64 bytes and part 4 * 2 * 4 = 32.
    ASSERT_EQ(lua.run("image = K.Image('none'); K.Image_createEmpty(image, 4, 4)\n"
                      "K.Image_fill(image, 0, 1, 0, 1)\n"
                      "whole = K.Image_getPixelsInRect(image, 0, 0, 4, 4)\n"
                      "part = K.Image_getPixelsInRect(image, 0, 0, 4, 2)"),
        "");
    EXPECT_NE(
        lua.errorOf("K.MaterialManager_createTexture(mm, 4, 4, part)").find("64 bytes needed, the buffer holds 32"),
        std::string::npos);
    // With the trailing 2 the same 4 x 4 size needs 16 bytes a pixel, 256 in all, so the buffer
    // that suffices without it is refused.
    EXPECT_NE(lua.errorOf("K.MaterialManager_createTexture(mm, 4, 4, whole, false, true, 2)").find("256 bytes needed"),
        std::string::npos);
    // A width of 5 needs 5 * 4 * 4 = 80 bytes, more than the 64 of the image's pixels.
    EXPECT_NE(
        lua.errorOf("K.MaterialManager_createTexture(mm, 5, 4, K.Image_getPixels(image))").find("80 bytes needed"),
        std::string::npos);
    // An image handle does not stand in for bytes; its pixels must be passed.
    EXPECT_NE(lua.errorOf("K.MaterialManager_createTexture(mm, 4, 4, image)").find("ScriptBytes expected"),
        std::string::npos);
    EXPECT_NE(lua.errorOf("K.MaterialManager_createTexture(mm, -4, 4)").find("negative"), std::string::npos);
    // 2000000000 squared is 4e18 pixels, and at 16 bytes each 6.4e19 bytes, beyond what 64 bits
    // hold (about 1.8e19). A wrapped product could come out small enough to pass the buffer check.
    EXPECT_NE(lua.errorOf("K.Renderer_createTexture(renderer, 2000000000, 2000000000, whole, false, false, 2)")
                  .find("too large"),
        std::string::npos)
        << "a size whose byte count overflows is refused";
    // nil in the place of the bytes is accepted and still gives a texture of the requested size.
    ASSERT_EQ(lua.run("fromBytes = K.MaterialManager_createTexture(mm, 4, 4, whole)\n"
                      "fromImage = K.Renderer_createTexture(renderer, 4, 4, K.Image_getPixels(image), false, false)\n"
                      "empty = K.MaterialManager_createTexture(mm, 2, 2, nil)"),
        "");
    lua.expectAll({
        {"K.Texture_getWidth(fromBytes)", "4"},
        {"K.Texture_getHeight(empty)", "2"},
        {"K.Texture_getWidth(fromImage)", "4"},
    });
    // An upload is measured against the existing texture's own 4 x 4 size, since the call names
    // none.
    EXPECT_NE(lua.errorOf("K.Texture_setTextureData(fromBytes, part)").find("64 bytes needed"), std::string::npos);
    EXPECT_EQ(lua.run("K.Texture_setTextureData(fromBytes, whole)"), "");

    ASSERT_EQ(lua.run("begin2D(0, 0, 0); square = quad(0, 0, 40, 40); draw(square, fromBytes)"), "");
    EXPECT_EQ(pixelAt(20, 20).g, 255) << "the texture holds the image's pixels";
    // Each texture is deleted through what made it: the manager for two, the renderer for
    // fromImage.
    EXPECT_EQ(lua.run("K.MaterialManager_deleteTexture(mm, fromBytes); K.MaterialManager_deleteTexture(mm, empty)\n"
                      "K.Renderer_destroyTexture(renderer, fromImage)\n"
                      "K.delete_Mesh(square); K.delete_Image(image)"),
        "");
}

// Every mipmap level of a texture whose sides are no powers of two is made from its own pixels
// alone: drawn at a quarter of its size it shows their colour.
TEST_F(ScriptRendering, MipmapsOfATextureWhoseSidesAreNoPowersOfTwoHoldItsPixels)
{
    // The sides halve as 8 x 28, 4 x 14, 2 x 7, 1 x 3, 1 x 1, so the 2 x 7 quad matches the third
    // level, and the step after it halves an odd side.
    ASSERT_EQ(
        lua.run("for i = 1, 1000 do\n"
                "    K.MaterialManager_deleteTexture(mm, K.MaterialManager_createTexture(mm, 8, 28))\n"
                "end\n"
                "image = K.Image('none'); K.Image_createEmpty(image, 8, 28); K.Image_fill(image, 1, 0, 1, 1)\n"
                "texture = K.MaterialManager_createTexture(mm, 8, 28, K.Image_getPixelsInRect(image, 0, 0, 8, 28))\n"
                "begin2D(0, 0, 0); small = quad(0, 0, 2, 7); draw(small, texture)"),
        "");
    lua.expectAll({
        {"K.Texture_getWidth(texture)", "8"},
        {"K.Texture_getHeight(texture)", "28"},
    });
    // Averaging pixels of one colour gives that colour again, so any other value here would have
    // come from outside the image's pixels.
    for (int y : {1, 3, 5}) {
        EXPECT_EQ(pixelAt(1, y).r, 255) << y;
        EXPECT_EQ(pixelAt(1, y).g, 0) << y;
        EXPECT_EQ(pixelAt(1, y).b, 255) << y;
    }
    EXPECT_EQ(lua.run("K.MaterialManager_deleteTexture(mm, texture); K.delete_Mesh(small); K.delete_Image(image)"), "");
}

// The renderer deletes the texture it destroys: every handle of it is cleared.
TEST_F(ScriptRendering, HandlesOfATextureTheRendererDestroyedAreCleared)
{
    // held[1] and texture are the same Lua value, so the checks below show that the handle itself
    // is cleared, not just one variable.
    ASSERT_EQ(lua.run("image = K.Image('none'); K.Image_createEmpty(image, 4, 4)\n"
                      "texture = K.Renderer_createTexture(renderer, 4, 4, K.Image_getPixels(image), false, false)\n"
                      "held = {texture}\n"
                      "K.Renderer_destroyTexture(renderer, texture)"),
        "");
    EXPECT_EQ(lua.errorOf("K.Texture_getWidth(texture)"),
        "bad argument #1 to 'Texture_getWidth' (Texture expected, got null handle)");
    EXPECT_EQ(lua.errorOf("K.Renderer_setTexture(renderer, held[1])"),
        "bad argument #2 to 'Renderer_setTexture' (Texture expected, got null handle)");
    // Lua finalizes an object in one full collection and frees it in a later one, hence two.
    // Collecting the cleared handle must not delete the texture a second time.
    EXPECT_EQ(lua.run("texture, held = nil, nil; collectgarbage(); collectgarbage(); K.delete_Image(image)"), "");
}

TEST_F(ScriptRendering, OptionalArgumentsOfClearColourAndOrthoModeTakeTheirDefaults)
{
    ASSERT_EQ(lua.run("K.Renderer_setClearColor(renderer, 0.1, 0.2, 0.3)"), "");
    EXPECT_EQ(renderer->clearColor.a, 1);
    ASSERT_EQ(lua.run("K.Renderer_setClearColor(renderer, 0.1, 0.2, 0.3, 0.5)"), "");
    EXPECT_EQ(renderer->clearColor.a, 0.5);
    // A table in the alpha place counts as no argument: alpha returns to 1 instead of keeping the
    // 0.5 set before or raising an error.
    ASSERT_EQ(lua.run("K.Renderer_setClearColor(renderer, 0.1, 0.2, 0.3, {})"), "");
    EXPECT_EQ(renderer->clearColor.a, 1);

    // Without arguments the projection spans the window with the origin at the top left.
    ASSERT_EQ(lua.run("begin2D(0, 0, 0); square = quad(0, 0, 20, 20)\n"
                      "white = K.MaterialManager_createNewTexture(mm, 2, 2); draw(square, white)"),
        "");
    // With the origin at the bottom left the square would lie at the other end of the window and
    // (5, 5) would be black.
    EXPECT_EQ(pixelAt(5, 5).r, 255);
    EXPECT_EQ(pixelAt(30, 30).r, 0);
    ASSERT_EQ(lua.run("K.MaterialManager_deleteTexture(mm, white); K.delete_Mesh(square)"), "");
}

TEST_F(ScriptRendering, LightsAreCountedByTypeUntilCleared)
{
    // %d takes the light's type and %s the Lua source of its matrix, the 15th argument. The line
    // names the global shadow, which must exist before it runs.
    const char* addLight = "K.Renderer_addLight(renderer, 1, K.Vector3(0, 0, 0), K.Vector3(0, 0, -1), %d, "
                           "K.Color(1, 1, 1, 1), K.Color(1, 1, 1, 1), 1, 0, 0, 1, 45, 0, false, %s, shadow)";
    auto light = [&](int type, const char* matrix) {
        char line[512];
        std::snprintf(line, sizeof line, addLight, type, matrix);
        return std::string(line);
    };
    ASSERT_EQ(lua.run("shadow = K.MaterialManager_createNewTexture(mm, 2, 2)"), "");
    ASSERT_EQ(lua.run(light(0, "K.Matrix4()") + "\n" + light(1, "K.Matrix4()")), "");
    // Type 0 is counted as an area light and type 1 as a spot light. select('#', ...) counts
    // returned values, so 0 means the getters return nothing at all; a nil would count as 1.
    lua.expectAll({
        {"K.Renderer_getNumLights(renderer)", "2"},
        {"K.Renderer_getNumAreaLights(renderer)", "1"},
        {"K.Renderer_getNumSpotLights(renderer)", "1"},
        {"select('#', K.Renderer_getSpotLights(renderer))", "0"},
        {"select('#', K.Renderer_getAreaLights(renderer))", "0"},
    });
    EXPECT_NE(lua.errorOf(light(0, "nil")).find("bad argument #15"), std::string::npos);
    ASSERT_EQ(lua.run("K.Renderer_sortLights(renderer); K.Renderer_clearLights(renderer)"), "");
    lua.expectAll({
        {"K.Renderer_getNumLights(renderer)", "0"},
        {"K.Renderer_getNumAreaLights(renderer)", "0"},
        {"K.Renderer_getNumSpotLights(renderer)", "0"},
    });
    // The shadow texture is deleted only after the lights that were given it are cleared.
    ASSERT_EQ(lua.run("K.MaterialManager_deleteTexture(mm, shadow)"), "");
}

TEST_F(ScriptRendering, PickingWritesTheHitPointOnlyOnAHit)
{
    // hit starts at -7, a value no intersection here produces, so an unwanted write would show.
    ASSERT_EQ(lua.run("hit = K.Vector3(-7, -7, -7); down = K.Vector3(0, 0, -1); from = K.Vector3(0.2, 0.2, 5)\n"
                      "a, b, c = K.Vector3(0, 1, 0), K.Vector3(1, 0, 0), K.Vector3(0, 0, 0)"),
        "");
    // The order of the rows matters: the miss comes first, while hit still holds -7. c, b, a is
    // the same triangle wound the other way and is not hit; a, b, c is clockwise seen from the
    // ray's start and is hit at (0.2, 0.2, 0).
    lua.expectAll({
        {"K.Renderer_rayTriangleIntersect(renderer, from, down, c, b, a, hit)", "false"},
        {"K.Vector3_get_x(hit)", "-7"},
        {"K.Renderer_rayTriangleIntersect(renderer, from, down, a, b, c, hit)", "true"},
        {"K.Vector3_get_x(hit)", "0.2"},
        {"K.Vector3_get_z(hit)", "0"},
    });

    // A pixel against a triangle in a centred orthographic view of 20 x 10 units over 200 x 100
    // pixels; the two trailing arguments are optional.
    ASSERT_EQ(lua.run("K.Renderer_Resize(renderer, 200, 100); K.Renderer__setOrthoMode(renderer, 20, 10)\n"
                      "camera = K.Matrix4(); K.Matrix4_setPosition(camera, 0, 0, 50)\n"
                      "K.Renderer_setCameraMatrix(renderer, camera)\n"
                      "face = K.Polygon(); K.Polygon_addVertex(face, 0, 1, 0, 0, 0)\n"
                      "K.Polygon_addVertex(face, 1, 0, 0, 0, 0); K.Polygon_addVertex(face, 0, 0, 0, 0, 0)\n"
                      "moved = K.Matrix4(); K.Matrix4_setPosition(moved, 3, 2, 0)\n"
                      "back = K.Matrix4(); K.Matrix4_setPosition(back, -3, -2, 0)"),
        "");
    // One unit is 10 pixels and the centre is (100, 50), with y downwards. Moved by (3, 2), the
    // face has its corner at pixel (130, 30): pixel (132, 28) is (0.2, 0.2) in the face and
    // inside, (136, 24) is (0.6, 0.6) and beyond the slanted side. Pixel (102, 48) hits only when
    // back cancels the move; false and 'x' in the optional places count as absent, so it misses.
    lua.expectAll({
        {"K.Renderer_test2DCoordinateInPolygon(renderer, 136, 24, face, moved, true, false, false)", "false"},
        {"K.Renderer_test2DCoordinateInPolygon(renderer, 132, 28, face, moved, true, false, false)", "true"},
        {"K.Renderer_test2DCoordinateInPolygon(renderer, 102, 48, face, moved, true, false, false, nil, back)", "true"},
        {"K.Renderer_test2DCoordinateInPolygon(renderer, 102, 48, face, moved, true, false, false, false, 'x')",
            "false"},
    });
    ASSERT_EQ(lua.run("K.delete_Polygon(face)"), "");
}

TEST_F(ScriptRendering, RendererPlacesAreLiveAndMatricesAreCopies)
{
    // ambient is fetched before the colour is set, so reading the new values through it shows that
    // it refers to the renderer's own colour.
    ASSERT_EQ(lua.run("ambient = K.Renderer_getDataPointerForName(renderer, 'ambient_color')\n"
                      "K.Renderer_setAmbientColor(renderer, 0.5, 0.25, 1)\n"
                      "position = K.Renderer_get_cameraPosition(renderer); K.Vector3_set_x(position, 3)\n"
                      "camera = K.Renderer_getCameraMatrix(renderer); K.Matrix4_setPosition(camera, 9, 9, 9)"),
        "");
    // An unknown name gives nil, not an error.
    lua.expectAll({
        {"K.Color_get_r(ambient)", "0.5"},
        {"K.Color_get_g(ambient)", "0.25"},
        {"K.Renderer_getDataPointerForName(renderer, 'fog_color')", "nil"},
    });
    // The write through the position handle reached the renderer, while the one to the camera
    // matrix changed only the script's copy.
    EXPECT_EQ(renderer->cameraPosition.x, 3);
    EXPECT_EQ(renderer->getCameraMatrix().getPosition().x, 0);

    ASSERT_EQ(lua.run("K.Renderer_setCameraMatrix(renderer, camera)\n"
                      "model = K.Renderer_getCurrentModelMatrix(renderer); K.Matrix4_setPosition(model, 1, 2, 3)"),
        "");
    // Handing the copy back is what changes the camera. The model matrix was changed but not
    // handed back, so it stays at 0.
    EXPECT_EQ(renderer->getCameraMatrix().getPosition().x, 9);
    EXPECT_EQ(renderer->getCurrentModelMatrix().getPosition().x, 0);

    // translate3D takes a Vector3 handle.
    ASSERT_EQ(lua.run("K.Renderer_loadIdentity(renderer); K.Renderer_translate3D(renderer, K.Vector3(4, 5, 6))"), "");
    // The identity loaded first leaves the translation as the only content, so y is exactly 5.
    EXPECT_EQ(renderer->getModelviewMatrix().getPosition().y, 5);
    EXPECT_NE(lua.errorOf("K.Renderer_translate3D(renderer, 4, 5, 6)").find("bad argument #2"), std::string::npos);
}

TEST_F(ScriptRendering, RenderTexturesComeBackAsATableAndTheHubsRendererIsNotDeleted)
{
    // Unequal sides make a swap of width and height show in the checks.
    ASSERT_EQ(lua.run("targets = K.Renderer_createRenderTextures(renderer, nil, nil, 16, 8, false)"), "");
    lua.expectAll({
        {"#targets", "2"},
        {"K.Texture_getWidth(targets[1])", "16"},
        {"K.Texture_getHeight(targets[2])", "8"},
    });
    ASSERT_EQ(
        lua.run("K.Renderer_destroyTexture(renderer, targets[1]); K.Renderer_destroyTexture(renderer, targets[2])"),
        "");

    // The script's renderer handle is unusable from here on, so this step has to stay last; the
    // check on the C++ side goes through the fixture's own pointer.
    ASSERT_EQ(lua.run("K.delete_Renderer(renderer)"), "");
    EXPECT_EQ(lua.errorOf("K.Renderer_getXRes(renderer)").find("null handle") != std::string::npos, true)
        << "the handle gave up its word";
    EXPECT_EQ(renderer->getXRes(), window.width()) << "the renderer the hub holds lives on";
}

} // namespace
