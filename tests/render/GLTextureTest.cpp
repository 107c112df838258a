/*
 * Checks how textures made through the renderer store their pixels, upload them to GL and look
 * when drawn. The tests create textures with the renderer and then look at them in up to three
 * ways: the pixel copy kept in memory, GL state queried through the texture's name, and window
 * pixels read back after drawing a quad. Filtering mode and anisotropy are read from the renderer
 * at upload, so a test sets them before creating the texture. Later image changes touch the kept
 * copy, and recreateFromImageData carries them to GL. The fixture builds a fresh renderer per
 * test, so such settings do not leak into the next one.
 */
#include "GLTestScene.h"

#include "KorvGLCubemap.h"
#include "KorvGLTexture.h"
#include "KorvImage.h"

#include <vector>

using namespace Korvid;
using KorvTest::GLRendererTest;
using KorvTest::NearColor;

namespace {

using Bytes = std::vector<unsigned char>;

// The pointer refers to the vector's own storage, so it is valid until the vector is resized or
// destroyed.
char* bytes(Bytes& data)
{
    return reinterpret_cast<char*>(data.data());
}

// The pixel set is a member of the fixture, which is built anew for each test, so a test may hand
// out a mutable pointer to it without affecting others.
class GLTextureTest : public GLRendererTest {
protected:
    // Draws the texture on the window rectangle with texture coordinates (u0, v0) to (u1, v1).
    void drawTextured(
        Texture* texture, double x0, double y0, double x1, double y1, double u0, double v0, double u1, double v1)
    {
        begin2D();
        renderer->setTexture(texture);
        // White leaves the sampled texel unchanged when the texture is multiplied with the vertex
        // colour, so the pixels read back can be compared with texel values directly.
        renderer->setVertexColor(1, 1, 1, 1);
        Mesh mesh(MESH_QUADS);
        auto* polygon = new Polygon();
        polygon->addVertex(x0, y0, 0, u0, v0);
        polygon->addVertex(x1, y0, 0, u1, v0);
        polygon->addVertex(x1, y1, 0, u1, v1);
        polygon->addVertex(x0, y1, 0, u0, v1);
        mesh.addPolygon(polygon);
        drawMesh(mesh);
        // Unbinding the texture and leaving the 2D projection means a later draw starts from
        // neither of them; begin2D sets the projection again on the next call.
        renderer->setTexture(nullptr);
        renderer->setPerspectiveMode();
    }

    // Texels red, green, blue, white: row 0 (v = 0) holds red and green.
    Bytes fourColours{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
};

TEST_F(GLTextureTest, PixelCopySizeFollowsThePixelType)
{
    // Expected size of the kept copy for a whole 2 x 2 texture: type 0 takes 3 bytes per pixel (4
    // * 3 = 12), types 1 and 7 take 4, and type 2 takes 16 (4 * 16 = 64).
    struct Case {
        int pixelType;
        size_t bytes;
    };
    for (Case test : {Case{0, 12}, Case{1, 16}, Case{2, 64}, Case{7, 16}}) {
        SCOPED_TRACE(test.pixelType);
        Texture* texture = renderer->createTexture(2, 2, nullptr, false, false, test.pixelType);
        EXPECT_EQ(texture->getTextureDataSize(), test.bytes);
        // A null source still gives a full-sized copy, filled with zeros.
        EXPECT_EQ(Bytes(texture->getTextureData(), texture->getTextureData() + test.bytes), Bytes(test.bytes, 0));
        renderer->destroyTexture(texture);
    }
}

TEST_F(GLTextureTest, KeepsItsOwnCopyOfThePixels)
{
    Bytes source = fourColours;
    Texture* texture = renderer->createTexture(2, 2, bytes(source), false, false, 1);
    // Overwriting the caller's buffer after creation would show through here if the texture had
    // merely kept the pointer.
    source.assign(source.size(), 7);
    EXPECT_EQ(Bytes(texture->getTextureData(), texture->getTextureData() + 16), fourColours);
    // The buffer now holds sevens, yet the kept pixels are expected to stay the four colours: this
    // call does not replace an image, which is what setImageData does.
    texture->setTextureData(bytes(source));
    EXPECT_EQ(Bytes(texture->getTextureData(), texture->getTextureData() + 16), fourColours);
    renderer->destroyTexture(texture);
}

TEST_F(GLTextureTest, TypeSevenUploadsAsRgbaBytes)
{
    Texture* texture = renderer->createTexture(2, 2, bytes(fourColours), true, false, 7);
    GLint format = 0;
    // GL level queries read whatever texture is bound, so the texture's own name has to be bound
    // first.
    glBindTexture(GL_TEXTURE_2D, static_cast<OpenGLTexture*>(texture)->getTextureID());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_RGBA);
    renderer->destroyTexture(texture);
}

TEST_F(GLTextureTest, RgbRowsOfOddWidthUploadWithoutGaps)
{
    // Three RGB texels make a row of 9 bytes, which is not a multiple of GL's default row
    // alignment of 4. With that default the second row would be read from byte 12 instead of 9,
    // and its first texel would come out cyan instead of yellow.
    Bytes rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 0, 255, 255, 255, 0, 255};
    renderer->setTextureFilteringMode(TEXTURE_FILTER_NEAREST);
    Texture* texture = renderer->createTexture(3, 2, bytes(rgb), true, false, 0);
    // Each texel covers 30 x 30 pixels, so the samples at 15, 45 and 75 fall on texel centres,
    // away from the borders between colours.
    drawTextured(texture, 0, 0, 90, 60, 0, 0, 1, 1);
    EXPECT_THAT(pixelAt(15, 15), NearColor(1, 0, 0));
    EXPECT_THAT(pixelAt(75, 15), NearColor(0, 0, 1));
    EXPECT_THAT(pixelAt(15, 45), NearColor(1, 1, 0));
    EXPECT_THAT(pixelAt(75, 45), NearColor(1, 0, 1));
    renderer->destroyTexture(texture);
}

// One wrap setting and the colour expected where u has passed 1.
struct WrapCase {
    bool clamp;
    double r, g, b;
};

TEST_F(GLTextureTest, ClampStretchesTheEdgeAndRepeatTilesTheTexture)
{
    renderer->setTextureFilteringMode(TEXTURE_FILTER_NEAREST);
    // u from 0 to 2 across 160 pixels: pixel 100 samples u = 1.25, the first texel column again when repeating.
    for (WrapCase test : {WrapCase{false, 1, 0, 0}, WrapCase{true, 0, 1, 0}}) {
        SCOPED_TRACE(test.clamp);
        renderer->BeginRender();
        Texture* texture = renderer->createTexture(2, 2, bytes(fourColours), test.clamp, false, 1);
        drawTextured(texture, 0, 0, 160, 80, 0, 0, 2, 1);
        // Clamped, u = 1.25 stays on the last column, which is green in row 0; pixel row 10 gives
        // v of about 0.13, inside that row.
        EXPECT_THAT(pixelAt(100, 10), NearColor(test.r, test.g, test.b));
        // Here u is about 0.13, still inside the texture, so both settings must show the first
        // texel.
        EXPECT_THAT(pixelAt(10, 10), NearColor(1, 0, 0));
        renderer->destroyTexture(texture);
    }
}

TEST_F(GLTextureTest, NearestKeepsTexelsAndLinearBlendsThem)
{
    Bytes redBlue = {255, 0, 0, 255, 0, 0, 255, 255};
    // The mode changes between the two creations and both quads are drawn afterwards, so the test
    // also shows that a texture keeps the filter it was uploaded with.
    renderer->setTextureFilteringMode(TEXTURE_FILTER_NEAREST);
    Texture* nearest = renderer->createTexture(2, 1, bytes(redBlue), true, true, 1);
    renderer->setTextureFilteringMode(TEXTURE_FILTER_LINEAR);
    // Repeating, so that no border colour blends into the single row.
    Texture* linear = renderer->createTexture(2, 1, bytes(redBlue), false, false, 1);
    drawTextured(nearest, 0, 0, 100, 20, 0, 0, 1, 1);
    drawTextured(linear, 0, 20, 100, 40, 0, 0, 1, 1);
    // The texel border lies at x = 50. Pixel 49 has its centre at u = 0.495 and takes red, pixel
    // 50 at u = 0.505 takes blue. Linear filtering at the same u mixes about 49% red with 51%
    // blue, within the matcher's tolerance of 3 levels.
    EXPECT_THAT(pixelAt(49, 10), NearColor(1, 0, 0));
    EXPECT_THAT(pixelAt(50, 10), NearColor(0, 0, 1));
    EXPECT_THAT(pixelAt(50, 30), NearColor(0.5, 0, 0.5));

    // Nearest filtering builds no mipmaps even when asked to.
    glBindTexture(GL_TEXTURE_2D, static_cast<OpenGLTexture*>(nearest)->getTextureID());
    // GL reports width 0 for a level that was never specified.
    GLint levelOneWidth = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levelOneWidth);
    EXPECT_EQ(levelOneWidth, 0);
    renderer->destroyTexture(nearest);
    renderer->destroyTexture(linear);
}

TEST_F(GLTextureTest, MipmapsAverageAMinifiedTexture)
{
    // A one-texel red and blue checker, 64 texels drawn on 8 pixels. The texture
    // coordinates fall on texel centres, so without mipmaps each pixel is one texel.
    Bytes checker(64 * 64 * 4);
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            // Four bytes per texel; green is never written and stays at the vector's initial 0.
            unsigned char* texel = &checker[(y * 64 + x) * 4];
            bool red = (x + y) % 2 == 0;
            texel[0] = red ? 255 : 0;
            texel[2] = red ? 0 : 255;
            texel[3] = 255;
        }
    }
    Texture* mipmapped = renderer->createTexture(64, 64, bytes(checker), false, true, 1);
    Texture* single = renderer->createTexture(64, 64, bytes(checker), false, false, 1);
    // Half a texel. The centre of pixel 3 maps to (3.5 / 8) * 64 + 0.5 = 28.5, the centre of texel
    // 28. Without the shift it would be 28.0, a corner where linear filtering alone averages two
    // red and two blue texels, and the unmipmapped quad would look purple too.
    const double shift = 0.5 / 64;
    drawTextured(mipmapped, 0, 0, 8, 8, shift, shift, 1 + shift, 1 + shift);
    drawTextured(single, 20, 0, 28, 8, shift, shift, 1 + shift, 1 + shift);
    // Eight texels per pixel select a reduced level, where every 2 x 2 block of the checker has
    // averaged to half red, half blue.
    EXPECT_THAT(pixelAt(3, 3), NearColor(0.5, 0, 0.5));
    KorvTest::GLWindow::Pixel plain = pixelAt(23, 3);
    // Either pure colour passes, since the point is that no blending happened; a blend would put
    // both channels near 128.
    EXPECT_TRUE(plain.r > 240 || plain.b > 240) << plain.r << " " << plain.b;
    renderer->destroyTexture(mipmapped);
    renderer->destroyTexture(single);
}

// A window that closed took its GL context along: a texture made then keeps its pixels and
// makes nothing of GL until it is uploaded again with a context.
TEST_F(GLTextureTest, WithoutAContextATextureKeepsItsPixelsForALaterUpload)
{
    window.releaseCurrent();
    // Capture has to start before creation, because the message is written during the upload
    // attempt.
    testing::internal::CaptureStderr();
    Texture* texture = renderer->createTexture(2, 2, bytes(fourColours), false, true, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Texture of 2 x 2 not uploaded: no GL context\n");
    // The context must be current again before the GL calls below, including those made when the
    // texture is destroyed.
    window.makeCurrent();
    auto* glTexture = static_cast<OpenGLTexture*>(texture);
    // Name 0 is GL's "no texture", so nothing was generated while the context was away.
    EXPECT_EQ(glTexture->getTextureID(), 0u);
    EXPECT_EQ(Bytes(texture->getTextureData(), texture->getTextureData() + 16), fourColours);

    texture->recreateFromImageData();
    EXPECT_TRUE(glIsTexture(glTexture->getTextureID()));
    // The same coordinate at all four corners samples the centre of the first texel, so linear
    // filtering has nothing to mix in, and the zero gradient keeps sampling at the full-size
    // level.
    drawTextured(texture, 0, 0, 40, 40, 0.25, 0.25, 0.25, 0.25);
    EXPECT_THAT(pixelAt(20, 20), NearColor(1, 0, 0));
    renderer->destroyTexture(texture);
}

TEST_F(GLTextureTest, AnisotropyComesFromTheRendererAtUpload)
{
    if (!GLEW_EXT_texture_filter_anisotropic)
        GTEST_SKIP() << "no anisotropic filtering";
    // Leaves the queried texture bound, which the minification query further down relies on.
    auto anisotropyOf = [](Texture* texture) {
        glBindTexture(GL_TEXTURE_2D, static_cast<OpenGLTexture*>(texture)->getTextureID());
        GLfloat amount = 0;
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &amount);
        return amount;
    };
    Texture* plain = renderer->createTexture(2, 2, bytes(fourColours), false, true, 1);
    // Checked before the renderer's amount changes; 1 is GL's value for no anisotropy.
    EXPECT_EQ(anisotropyOf(plain), 1.0f);
    renderer->setAnisotropyAmount(4);
    Texture* filtered = renderer->createTexture(2, 2, bytes(fourColours), false, true, 1);
    EXPECT_EQ(anisotropyOf(filtered), 4.0f);
    GLint minification = 0;
    // Reads the texture bound by the last anisotropyOf call, the filtered one. Anisotropy is
    // expected on top of trilinear filtering, not in its place.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minification);
    EXPECT_EQ(minification, GL_LINEAR_MIPMAP_LINEAR);
    renderer->destroyTexture(plain);
    renderer->destroyTexture(filtered);
}

TEST_F(GLTextureTest, AnyOtherFilteringModeMakesAnEmptyTexture)
{
    // A value matching neither filter: a GL name is still made, but no image is given to it.
    renderer->setTextureFilteringMode(2);
    Texture* empty = renderer->createTexture(2, 2, bytes(fourColours), false, false, 1);
    auto* glTexture = static_cast<OpenGLTexture*>(empty);
    EXPECT_TRUE(glIsTexture(glTexture->getTextureID()));
    // Starting at -1 makes sure the 0 checked below was written by the query.
    GLint width = -1;
    glBindTexture(GL_TEXTURE_2D, glTexture->getTextureID());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 0);
    // An incomplete texture leaves the vertex colour.
    drawTextured(empty, 0, 0, 50, 50, 0, 0, 1, 1);
    EXPECT_THAT(pixelAt(25, 25), NearColor(1, 1, 1));
    renderer->destroyTexture(empty);
}

TEST_F(GLTextureTest, ReuploadTakesTheImageAndANewName)
{
    renderer->setTextureFilteringMode(TEXTURE_FILTER_NEAREST);
    Texture* texture = renderer->createTexture(2, 2, bytes(fourColours), true, false, 1);
    auto* glTexture = static_cast<OpenGLTexture*>(texture);
    uint32_t firstName = glTexture->getTextureID();

    Image green(1, 1, Image::IMAGE_RGBA);
    green.fill(0, 1, 0, 1);
    texture->setImageData(&green);
    EXPECT_EQ(texture->getWidth(), 1);
    // setImageData has already changed the size in memory, but GL still has the old texture until
    // the next recreate.
    EXPECT_EQ(glTexture->getTextureID(), firstName);
    texture->recreateFromImageData();
    uint32_t secondName = glTexture->getTextureID();
    // GL may hand out a freed name again, so a differing name is certain only when the new one is
    // generated while the old one still exists.
    EXPECT_NE(secondName, firstName);
    EXPECT_FALSE(glIsTexture(firstName));
    // Recreating again without a new image must work from the kept pixels and still release the
    // previous name.
    texture->recreateFromImageData();
    EXPECT_NE(glTexture->getTextureID(), secondName);
    EXPECT_FALSE(glIsTexture(secondName));

    drawTextured(texture, 0, 0, 40, 40, 0, 0, 1, 1);
    EXPECT_THAT(pixelAt(20, 20), NearColor(0, 1, 0));
    renderer->destroyTexture(texture);
}

TEST_F(GLTextureTest, RgbImageOnAnRgbaTextureKeepsTheUploadFormats)
{
    Texture* texture = renderer->createTexture(2, 2, bytes(fourColours), true, false, 1);
    Image rgb(2, 1, Image::IMAGE_RGB);
    texture->setImageData(&rgb);
    // The image's format decides: 2 x 1 pixels of 3 bytes make 6 bytes, although the texture was
    // created with 4 bytes per pixel.
    EXPECT_EQ(texture->getPixelSize(), 3);
    EXPECT_EQ(texture->getTextureDataSize(), 6u);
    renderer->destroyTexture(texture);
}

TEST_F(GLTextureTest, ScrollOffsetsGrowWithElapsedTime)
{
    Texture* texture = renderer->createTexture(1, 1, nullptr, false, false, 1);
    texture->scrollSpeedX = 2;
    texture->scrollSpeedY = -1;
    // Speeds are per second and the argument is milliseconds since the last update: 2 * 0.5 = 1
    // and -1 * 0.5 = -0.5.
    texture->updateScroll(500);
    EXPECT_DOUBLE_EQ(texture->getScrollOffsetX(), 1);
    EXPECT_DOUBLE_EQ(texture->getScrollOffsetY(), -0.5);
    texture->updateScroll(0);
    texture->updateScroll(1500);
    // The steps add up to 2000 ms, giving 2 * 2 = 4. The offset is not wrapped into the range 0 to
    // 1, and the step of 0 ms adds nothing.
    EXPECT_DOUBLE_EQ(texture->getScrollOffsetX(), 4);
    EXPECT_DOUBLE_EQ(texture->getScrollOffsetY(), -2);
    renderer->destroyTexture(texture);
}

TEST_F(GLTextureTest, ResourcePathIsTheTexturesOwn)
{
    Texture* texture = renderer->createTexture(1, 1, nullptr, false, false, 1);
    EXPECT_EQ(texture->getResourceType(), Resource::RESOURCE_TEXTURE);
    EXPECT_TRUE(texture->getResourcePath().contents.empty());
    // The texture was made from memory, so it has no path until one is set here.
    texture->setResourcePath(String("media/wall.png"));
    EXPECT_EQ(texture->getResourcePath().contents, "media/wall.png");
    renderer->destroyTexture(texture);
}

TEST_F(GLTextureTest, CubeMapFacesKeepTheArgumentOrder)
{
    const Bytes colours[6] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255},
        {0, 255, 255, 255}, {255, 0, 255, 255}};
    std::vector<Texture*> faces;
    for (int i = 0; i < 6; i++) {
        // Face i is a square of side i + 1, so both its width and its colour tell which argument
        // it came from.
        Bytes face(4 * (i + 1) * (i + 1));
        for (size_t p = 0; p < face.size(); p += 4)
            std::copy(colours[i].begin(), colours[i].end(), face.begin() + p);
        // The local buffer ends with this iteration, which is fine because the texture keeps its
        // own copy.
        faces.push_back(renderer->createTexture(i + 1, i + 1, bytes(face), true, false, 1));
    }
    Cubemap* cubemap = renderer->createCubemap(faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]);
    EXPECT_EQ(cubemap->getResourceType(), Resource::RESOURCE_CUBEMAP);
    glBindTexture(GL_TEXTURE_CUBE_MAP, static_cast<OpenGLCubemap*>(cubemap)->getTextureID());
    for (int i = 0; i < 6; i++) {
        SCOPED_TRACE(i);
        // The six face targets are consecutive in the order +X, -X, +Y, -Y, +Z, -Z, so adding i
        // walks them in argument order.
        GLenum target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + i;
        GLint width = 0;
        // Unequal faces make the cube map incomplete for sampling, but each face can still be
        // queried and read back on its own.
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &width);
        EXPECT_EQ(width, i + 1);
        Bytes read(4 * (i + 1) * (i + 1));
        glGetTexImage(target, 0, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
        EXPECT_EQ(Bytes(read.begin(), read.begin() + 4), colours[i]);
    }
    // The faces are destroyed separately below, so deleting the cube map must not free them.
    delete cubemap;
    for (Texture* face : faces)
        renderer->destroyTexture(face);
}

TEST_F(GLTextureTest, RenderTargetTextureHasNoGLObjects)
{
    Texture* target = renderer->createFramebufferTexture(8, 4);
    auto* glTarget = static_cast<OpenGLTexture*>(target);
    // Creating the target makes neither a framebuffer nor a texture name, yet its pixel copy is
    // already sized at 4 bytes per pixel, 128 bytes here.
    EXPECT_EQ(glTarget->getFrameBufferID(), OpenGLTexture::NO_FRAMEBUFFER);
    EXPECT_EQ(glTarget->getTextureID(), 0u);
    EXPECT_EQ(target->getTextureDataSize(), 8u * 4 * 4);
    renderer->destroyTexture(target);
}

} // namespace
