/*
 * Checks the pixel operations of Image on images of a few pixels, small enough for the expected
 * results to be written out by hand. A typical test builds an image, gives it known content, runs
 * an operation and compares the raw bytes, either one pixel at a time through bytesAt or as the
 * set of points that paintedPoints collects. These helpers go straight to the buffer instead of
 * through getPixel and setPixel, so a mistake in those two cannot hide one in the operation under
 * test. The tests share only helpers and a constant colour, so their order does not matter.
 */
#include "KorvImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <utility>
#include <vector>

using namespace Korvid;

namespace {

using Point = std::pair<int, int>;
using Bytes4 = std::vector<int>;

// Rows lie one after another at 4 bytes a pixel, so in an image 4 wide the pixel (1, 2) starts at
// byte (2 * 4 + 1) * 4 = 36. Nothing is checked here: the caller must pass a point inside an image
// whose pixels have 4 bytes.
Bytes4 bytesAt(const Image& image, int x, int y)
{
    const unsigned char* pixel = image.getPixels() + (static_cast<size_t>(y) * image.getWidth() + x) * 4;
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

// Stores the four values as they are, with no conversion from Color, so a test knows the exact
// bytes an operation starts from. Needs four values from 0 to 255; larger ones would be cut to
// their low byte.
void setBytes(Image& image, int x, int y, const Bytes4& bytes)
{
    unsigned char* pixel = image.getPixels() + (static_cast<size_t>(y) * image.getWidth() + x) * 4;
    for (int i = 0; i < 4; ++i)
        pixel[i] = static_cast<unsigned char>(bytes[i]);
}

// The points of an RGBA image whose alpha is not 0.
std::set<Point> paintedPoints(const Image& image)
{
    std::set<Point> points;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (bytesAt(image, x, y)[3] != 0)
                points.insert({x, y});
    return points;
}

// Alpha must not be 0 here, because paintedPoints recognises a drawn pixel by its alpha alone.
const Color kRed(1.0, 0.0, 0.0, 1.0);

} // namespace

TEST(Image, ConstructorsSizeAndCopyTheBufferForEveryPixelType)
{
    // Pairs a pixel type with its bytes a pixel. The 3 x 2 image has 6 pixels, so the four buffers
    // hold 18, 24, 96 and 24 bytes.
    for (auto [type, pixelSize] : std::vector<std::pair<PixelType, int>>{{0, 3}, {1, 4}, {2, 16}, {7, 4}}) {
        Image blank(3, 2, type);
        EXPECT_EQ(blank.getWidth(), 3);
        EXPECT_EQ(blank.getHeight(), 2);
        EXPECT_EQ(Image::pixelSizeForType(type), pixelSize);
        const std::vector<unsigned char> zeros(6 * pixelSize, 0);
        EXPECT_EQ(0, std::memcmp(blank.getPixels(), zeros.data(), zeros.size())) << "type " << type;

        std::vector<unsigned char> data(6 * pixelSize);
        // Neighbouring bytes differ by 7 (modulo 256), so a copy that is shifted or cut short does
        // not compare equal.
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<unsigned char>(i * 7);
        Image fromData(data.data(), 3, 2, type);
        Image copy(&fromData);
        EXPECT_EQ(copy.getType(), type);
        EXPECT_FALSE(copy.isLoaded());
        EXPECT_EQ(0, std::memcmp(copy.getPixels(), data.data(), data.size())) << "type " << type;
    }
}

TEST(Image, InvalidSizesGiveAnEmptyImage)
{
    // The last pair asks for 2^40 pixels, a count that does not fit in 32 bits. A size computed in
    // int could wrap to a small number and pass as valid.
    for (auto [w, h] : std::vector<Point>{{-1, 4}, {4, -1}, {1 << 20, 1 << 20}}) {
        Image image(w, h, Image::IMAGE_RGBA);
        EXPECT_EQ(image.getWidth(), 0);
        EXPECT_EQ(image.getHeight(), 0);
    }
    Image fromNothing(nullptr, 4, 4, Image::IMAGE_RGBA);
    EXPECT_EQ(fromNothing.getWidth(), 0);
    // The cast gives the null pointer a type, which selects the constructor that copies another
    // Image.
    Image copyOfNothing(static_cast<const Image*>(nullptr));
    EXPECT_EQ(copyOfNothing.getWidth(), 0);
}

TEST(Image, ChangingToAnotherPixelSizeDropsTheBufferSoNothingReadsPastIt)
{
    Image image(4, 4, Image::IMAGE_RGBA);
    image.setPixelType(7); // also 4 bytes a pixel
    EXPECT_EQ(image.getWidth(), 4);
    // The 4 x 4 buffer has 64 bytes, but 16 bytes a pixel would need 256. Dropping the size to 0 x
    // 0 keeps later loops over width and height from running past the old buffer.
    image.setPixelType(Image::IMAGE_FLOAT_RGBA);
    EXPECT_EQ(image.getWidth(), 0);
    EXPECT_EQ(image.getHeight(), 0);
    // Must cope with an image that has a float type but no pixels left.
    image.gaussianBlur(1, 0);
    // createEmpty takes only a size, so the type set before the buffer was dropped has to survive
    // for the new one.
    EXPECT_TRUE(image.createEmpty(2, 2));
    EXPECT_EQ(image.getType(), Image::IMAGE_FLOAT_RGBA);
}

TEST(Image, PixelsOutsideTheImageReadAsTransparentAndIgnoreWrites)
{
    Image image(4, 3, Image::IMAGE_RGBA);
    // One point past each of the four sides, then one past a corner. Valid x runs from 0 to 3 and
    // valid y from 0 to 2, so 4 and 3 are the first values outside.
    for (auto [x, y] : std::vector<Point>{{-1, 0}, {4, 0}, {0, -1}, {0, 3}, {4, 3}}) {
        image.setPixel(x, y, kRed);
        image.setPixel(x, y, 1.0, 1.0, 1.0, 1.0);
        const Color outside = image.getPixel(x, y);
        EXPECT_EQ(outside.getUint(), 0u);
        EXPECT_EQ(outside.a, 0.0);
    }
    EXPECT_TRUE(paintedPoints(image).empty());
}

TEST(Image, PixelsAreRedGreenBlueAlphaBytesWithRowZeroFirst)
{
    Image image(2, 2, Image::IMAGE_RGBA);
    // Whole numbers given to Color are bytes from 0 to 255, while the decimal numbers in kRed are
    // fractions from 0 to 1. Writing 1 for 1.0 would therefore mean a nearly black channel.
    image.setPixel(1, 0, Color(10, 20, 30, 40));
    EXPECT_EQ(bytesAt(image, 1, 0), (Bytes4{10, 20, 30, 40}));
    const unsigned char* buffer = image.getPixels();
    EXPECT_EQ(buffer[4], 10); // pixel (1, 0) is the second of the buffer
    const Color read = image.getPixel(1, 0);
    EXPECT_EQ(read.getUint(), Color(10, 20, 30, 40).getUint());

    // Fractions are scaled by 255 and truncated: 0.5 gives 127.5, stored as 127.
    image.fill(1.0, 0.5, 0.0, 1.0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(bytesAt(image, x, y), (Bytes4{255, 127, 0, 255}));
}

// Leaving out one end lets joined segments share a point without painting it twice. The line
// advances one pixel at a time along its longer axis, from the end with the lower coordinate on
// that axis. From (0, 0) to (4, 2), y is 0, 0.5, 1 and 1.5 at the four columns and is painted at
// 0, 1, 1 and 2, so a half goes on in the direction of travel. The steep line starts at (2, 0) for
// the same reason, and its halves 1.5 and 0.5 go down to 1 and 0.
TEST(Image, LinesLeaveOutTheirEndPoint)
{
    struct Case {
        int x0, y0, x1, y1;
        std::set<Point> expected;
    };
    const std::vector<Case> cases = {
        {0, 0, 3, 0, {{0, 0}, {1, 0}, {2, 0}}},
        {0, 0, 0, 3, {{0, 0}, {0, 1}, {0, 2}}},
        {2, 2, 2, 2, {}},
        {3, 0, 0, 0, {{0, 0}, {1, 0}, {2, 0}}}, // drawn from the lower end, so (3, 0) is left out
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
        {0, 4, 2, 0, {{2, 0}, {1, 1}, {1, 2}, {0, 3}}},
        {-2, 0, 2, 0, {{0, 0}, {1, 0}}},
    };
    for (const Case& c : cases) {
        Image image(6, 6, Image::IMAGE_RGBA);
        image.line(c.x0, c.y0, c.x1, c.y1, kRed);
        EXPECT_EQ(paintedPoints(image), c.expected) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    }
}

// The ends are 4000000000 apart, more than a 32-bit int holds, so the differences need a wider
// type. Stepping through all those points would also take far too long for the four that are
// visible.
TEST(Image, LinesFarOutsideTheImageStayBounded)
{
    Image image(4, 4, Image::IMAGE_RGBA);
    image.line(-2000000000, -2000000000, 2000000000, 2000000000, kRed);
    EXPECT_EQ(paintedPoints(image), (std::set<Point>{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
    // Ends at x = -1, so none of it is visible.
    image.line(-2000000000, 1, -1, 1, kRed);
    image.line(0, 3, 2000000000, 3, kRed);
    // The diagonal painted 4 points and row 3 adds 4 more, but (3, 3) belongs to both: 4 + 4 - 1 =
    // 7.
    EXPECT_EQ(paintedPoints(image).size(), 7u);
}

// The arguments of move and lineTo are offsets. The brush goes to (1, 1) and then to (2, 1); the
// line aims at (4, 1) and leaves that end out, which paints (2, 1) and (3, 1). A second lineTo
// would start at (2, 1) again, because drawing does not move the brush.
TEST(Image, BrushLinesStartAtTheBrushAndLeaveItThere)
{
    Image image(6, 6, Image::IMAGE_RGBA);
    image.moveTo(1, 1);
    image.move(1, 0);
    image.lineTo(2, 0, kRed);
    EXPECT_EQ(image.getBrushX(), 2);
    EXPECT_EQ(image.getBrushY(), 1);
    EXPECT_EQ(paintedPoints(image), (std::set<Point>{{2, 1}, {3, 1}}));
}

TEST(Image, RectanglesAreCutAtTheImageEdges)
{
    Image image(10, 10, Image::IMAGE_RGBA);
    // Covers -1 to 1 in both directions, of which 0 and 1 are visible. The point (0, 0) is the
    // middle of the rectangle, so it is painted only because the rectangle is filled.
    image.drawRect(-1, -1, 3, 3, kRed);
    EXPECT_EQ(paintedPoints(image), (std::set<Point>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));

    Image untouched(10, 10, Image::IMAGE_RGBA);
    untouched.drawRect(2, 2, 0, 5, kRed);
    untouched.drawRect(2, 2, 5, -1, kRed);
    // 2147483000 + 2000 exceeds the largest int, 2147483647. If x + width wrapped to a negative
    // number, cutting at the edges would work with a wrong right side.
    untouched.drawRect(2147483000, 0, 2000, 2, kRed);
    EXPECT_TRUE(paintedPoints(untouched).empty());
}

TEST(Image, PixelsInRectHoldTheOverlapAndZeroElsewhere)
{
    Image image(10, 10, Image::IMAGE_RGBA);
    // Red holds the column and green the row, so a pixel copied from the wrong place shows where
    // it came from.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            setBytes(image, x, y, {x, y, 1, 255});

    // Asks for columns and rows 8 to 11 of a 10 x 10 image. Only 8 and 9 exist, so the top left 2
    // x 2 of the result is filled and the rest is zero.
    const std::vector<unsigned char> corner = image.getPixelsInRect(8, 8, 4, 4);
    // Stops the test here if the size is wrong, since the loops below index into the vector.
    ASSERT_EQ(corner.size(), 4u * 4 * 4);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const unsigned char* pixel = corner.data() + (row * 4 + column) * 4;
            const bool inside = row < 2 && column < 2;
            EXPECT_EQ(pixel[0], inside ? 8 + column : 0);
            EXPECT_EQ(pixel[1], inside ? 8 + row : 0);
            EXPECT_EQ(pixel[3], inside ? 255 : 0);
        }
    }
    // Column 10 is the first one outside. The result keeps its full size of 2 * 2 * 4 = 16 bytes
    // even with no overlap.
    const std::vector<unsigned char> beyond = image.getPixelsInRect(10, 0, 2, 2);
    EXPECT_EQ(beyond, std::vector<unsigned char>(16, 0));
}

// The first flag selects red, green and blue, the second alpha. Products are limited to 0 to 255:
// 200 * 3 = 600 becomes 255 and 80 * -1 becomes 0. For darken and lighten the amount is a fraction
// of 255, truncated before it is applied: 0.1 gives 25, so 30 darkens to 5, and 0.5 gives 127, so
// 10 lightens to 137. A negative amount turns one operation into the other.
TEST(Image, BrightnessChangesTheChosenChannels)
{
    struct Case {
        const char* name;
        std::function<void(Image&)> change;
        Bytes4 before, after;
    };
    const std::vector<Case> cases = {
        {"multiply colour", [](Image& i) { i.multiply(0.5, true, false); }, {200, 100, 50, 255}, {100, 50, 25, 255}},
        {"multiply beyond", [](Image& i) { i.multiply(3.0, true, true); }, {200, 10, 0, 80}, {255, 30, 0, 240}},
        {"multiply negative", [](Image& i) { i.multiply(-1.0, false, true); }, {200, 10, 0, 80}, {200, 10, 0, 0}},
        {"darken all", [](Image& i) { i.darken(0.1, true, true); }, {20, 30, 40, 50}, {0, 5, 15, 25}},
        {"lighten colour", [](Image& i) { i.lighten(0.5, true, false); }, {200, 10, 0, 255}, {255, 137, 127, 255}},
        {"lighten alpha", [](Image& i) { i.lighten(0.5, false, true); }, {200, 10, 0, 100}, {200, 10, 0, 227}},
        {"neither", [](Image& i) { i.darken(1.0, false, false); }, {200, 10, 0, 100}, {200, 10, 0, 100}},
        {"darken beyond one", [](Image& i) { i.darken(7.0, true, true); }, {200, 10, 0, 100}, {0, 0, 0, 0}},
        {"negative darken", [](Image& i) { i.darken(-0.5, true, false); }, {200, 10, 0, 100}, {255, 137, 127, 100}},
        {"negative lighten", [](Image& i) { i.lighten(-0.1, true, false); }, {20, 30, 40, 50}, {0, 5, 15, 50}},
    };
    for (const Case& c : cases) {
        // The second pixel shows that the operation goes on past the first.
        Image image(2, 1, Image::IMAGE_RGBA);
        setBytes(image, 0, 0, c.before);
        setBytes(image, 1, 0, c.before);
        c.change(image);
        EXPECT_EQ(bytesAt(image, 0, 0), c.after) << c.name;
        EXPECT_EQ(bytesAt(image, 1, 0), c.after) << c.name;
    }
}

TEST(Image, PremultiplyScalesColourByAlpha)
{
    Image image(3, 1, Image::IMAGE_RGBA);
    setBytes(image, 0, 0, {255, 128, 0, 0});
    setBytes(image, 1, 0, {200, 100, 50, 255});
    // 200 * 128 / 255 is about 100.4 and 100 * 128 / 255 about 50.2. The checks allow a difference
    // of 1, so they do not fix how the result is rounded.
    setBytes(image, 2, 0, {200, 100, 50, 128});
    image.premultiplyAlpha();
    EXPECT_EQ(bytesAt(image, 0, 0), (Bytes4{0, 0, 0, 0}));
    const Bytes4 opaque = bytesAt(image, 1, 0);
    EXPECT_GE(opaque[0], 199);
    EXPECT_LE(opaque[0], 200);
    EXPECT_GE(opaque[1], 99);
    EXPECT_EQ(opaque[3], 255);
    const Bytes4 half = bytesAt(image, 2, 0);
    EXPECT_NEAR(half[0], 100, 1);
    EXPECT_NEAR(half[1], 50, 1);
    EXPECT_NEAR(half[3], 128, 1);
}

// The sum is divided by the number of pixels inside the image, not by the full window. With radius
// 1 the reds 0, 30, 90 become (0 + 30) / 2 = 15, 120 / 3 = 40 and (30 + 90) / 2 = 60.
TEST(Image, BoxBlursAverageTheWindowInsideTheImage)
{
    Image row(3, 1, Image::IMAGE_RGBA);
    Image column(1, 3, Image::IMAGE_RGBA);
    const int reds[] = {0, 30, 90};
    for (int i = 0; i < 3; ++i) {
        setBytes(row, i, 0, {reds[i], 0, 0, 255});
        setBytes(column, 0, i, {reds[i], 0, 0, 255});
    }
    row.fastBlurHor(1);
    column.fastBlurVert(1);
    const int expected[] = {15, 40, 60};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bytesAt(row, i, 0), (Bytes4{expected[i], 0, 0, 255}));
        EXPECT_EQ(bytesAt(column, 0, i), (Bytes4{expected[i], 0, 0, 255}));
    }

    Image wide(3, 1, Image::IMAGE_RGBA);
    for (int i = 0; i < 3; ++i)
        setBytes(wide, i, 0, {reds[i], 0, 0, 0});
    // The window covers the whole row from any pixel, so all three become 120 / 3 = 40. The radii
    // 0 and -3 that follow must leave that unchanged.
    wide.fastBlur(1000000);
    wide.fastBlurHor(0);
    wide.fastBlurHor(-3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bytesAt(wide, i, 0)[0], 40);
}

// Element 0 of a kernel is the number of weights and the weights follow, so radius 1 gives four
// floats and the middle weight is element 2.
TEST(Image, KernelsAreNormalisedAndSampleFromMinusRadius)
{
    const std::vector<float> three = Image::createKernel(1, 0);
    ASSERT_EQ(three.size(), 4u);
    EXPECT_EQ(three[0], 3.0f);
    EXPECT_FLOAT_EQ(three[1], three[3]);
    EXPECT_GT(three[2], three[1]);
    EXPECT_NEAR(three[1] + three[2] + three[3], 1.0f, 1e-6);

    EXPECT_EQ(Image::createKernel(0, 1), (std::vector<float>{1.0f, 1.0f}));

    // Radius 2.5: five weights at -2.5, -1.5, -0.5, 0.5, 1.5.
    const std::vector<float> offCentre = Image::createKernel(2.5f, 1.0f);
    ASSERT_EQ(offCentre.size(), 6u);
    // Element i holds the weight at -2.5 + (i - 1): elements 3 and 4 lie at -0.5 and 0.5, elements
    // 2 and 5 at -1.5 and 1.5. Element 1, at -2.5, has no counterpart and is the smallest.
    EXPECT_FLOAT_EQ(offCentre[3], offCentre[4]);
    EXPECT_FLOAT_EQ(offCentre[2], offCentre[5]);
    EXPECT_LT(offCentre[1], offCentre[5]);

    // All of these fall back to the kernel of radius 0, a single weight of 1, which leaves an
    // image as it is. NAN needs care, because it compares false with any limit.
    for (float invalid : {-3.0f, NAN, INFINITY, 1e9f})
        EXPECT_EQ(Image::createKernel(invalid, 1), (std::vector<float>{1.0f, 1.0f}));
}

TEST(Image, GaussianBlurKeepsFlatAreasAndDarkensEdges)
{
    for (PixelType type : {Image::IMAGE_RGB, Image::IMAGE_RGBA}) {
        Image image(9, 9, type);
        std::memset(image.getPixels(), 200, 9 * 9 * Image::pixelSizeForType(type));
        image.gaussianBlur(2, 0);
        const unsigned char* pixels = image.getPixels();
        const int size = Image::pixelSizeForType(type);
        // Each pass truncates, so the middle may lose a little.
        EXPECT_NEAR(pixels[(4 * 9 + 4) * size], 199, 1) << "type " << type;
        // Around the corner part of the window lies outside and counts as 0 without the other
        // weights being raised, so the corner gets darker. The box blurs differ in this.
        EXPECT_LT(pixels[0], 150) << "type " << type;
    }

    Image floats(5, 1, Image::IMAGE_FLOAT_RGBA);
    const float one = 1.0f;
    // Puts 1.0 in the red channel of the middle pixel, at byte 32. The buffer is one of bytes, so
    // floats go in and out by memcpy.
    std::memcpy(floats.getPixels() + 2 * 16, &one, sizeof(float));
    floats.gaussianBlur(1, 1);
    float spread[5];
    for (int x = 0; x < 5; ++x)
        std::memcpy(&spread[x], floats.getPixels() + x * 16, sizeof(float));
    const std::vector<float> kernel = Image::createKernel(1, 1);
    // The first factor is the horizontal weight one pixel from the middle. The second is the
    // vertical middle weight, which still applies although the rows above and below do not exist.
    // Pixel 0 is two away, beyond radius 1, and stays 0.
    EXPECT_FLOAT_EQ(spread[1], kernel[1] * kernel[2]);
    EXPECT_FLOAT_EQ(spread[2], kernel[2] * kernel[2]);
    EXPECT_EQ(spread[0], 0.0f);
}

// Taps of a kernel wider than the image fall outside it and count as 0: a blur of radius 65535
// is the whole kernel's, also on a 256 x 256 image, which takes it as quickly as a radius of
// its own size.
TEST(Image, GaussianBlurOfARadiusBeyondTheImageIsTheWholeKernels)
{
    struct Case {
        int width;
        int height;
        int x;
        int y;
        float deviation;
    };
    // The deviation of 40000 spreads the weight far beyond the 3 x 2 image. Scaling up the few
    // taps inside it to a sum of 1 would give far larger values than the ones expected here.
    for (const Case c : {Case{3, 2, 2, 1, 40000}, Case{256, 256, 128, 100, 3}}) {
        Image impulse(c.width, c.height, Image::IMAGE_FLOAT_RGBA);
        const auto sampleAt = [&](int x, int y) {
            return impulse.getPixels() + (static_cast<size_t>(y) * c.width + x) * 16;
        };
        const float one = 1.0f;
        std::memcpy(sampleAt(c.x, c.y), &one, sizeof(float));
        impulse.gaussianBlur(65535, c.deviation);
        const std::vector<float> kernel = Image::createKernel(65535, c.deviation);
        // Half the count in element 0 is the distance from the first weight to the middle one. For
        // three weights it is 1, and weight(0) then reads element 2.
        const int half = static_cast<int>(kernel[0]) / 2;
        const auto weight = [&](int offset) { return kernel[static_cast<size_t>(half + offset) + 1]; };
        // Compares only a small block around the impulse, cut at the image edges: for the larger
        // image rows 98 to 101 and columns 126 to 129.
        for (int y = std::max(0, c.y - 2); y < std::min(c.height, c.y + 2); ++y) {
            for (int x = std::max(0, c.x - 2); x < std::min(c.width, c.x + 2); ++x) {
                float blurred;
                std::memcpy(&blurred, sampleAt(x, y), sizeof(float));
                EXPECT_FLOAT_EQ(blurred, weight(c.x - x) * weight(c.y - y)) << c.width << ": " << x << ", " << y;
            }
        }
    }
}

TEST(Image, NoiseIsAFunctionOfTheSeed)
{
    Image first(8, 8, Image::IMAGE_RGBA), second(8, 8, Image::IMAGE_RGBA), other(8, 8, Image::IMAGE_RGBA);
    first.perlinNoise(5, false);
    second.perlinNoise(5, false);
    other.perlinNoise(6, true);
    EXPECT_EQ(0, std::memcmp(first.getPixels(), second.getPixels(), 8 * 8 * 4));
    EXPECT_NE(0, std::memcmp(first.getPixels(), other.getPixels(), 8 * 8 * 4));
    std::set<int> greys;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const Bytes4 opaque = bytesAt(first, x, y);
            EXPECT_EQ(opaque[3], 255);
            EXPECT_EQ(opaque[0], opaque[1]);
            const Bytes4 translucent = bytesAt(other, x, y);
            // With the flag set the noise value goes into alpha as well; without it alpha is 255.
            EXPECT_EQ(translucent[3], translucent[0]);
            greys.insert(opaque[0]);
        }
    }
    // Rules out noise that is flat or nearly so over the 64 pixels.
    EXPECT_GT(greys.size(), 4u);
}

TEST(Image, PasteBlendsIntoTheOverlapOnly)
{
    Image target(4, 4, Image::IMAGE_RGBA);
    target.fill(0.0, 0.0, 1.0, 1.0);
    Image source(3, 3, Image::IMAGE_RGBA);
    source.fill(1.0, 0.0, 0.0, 1.0);
    source.setPixel(0, 0, Color(0.0, 1.0, 0.0, 0.0)); // transparent: leaves the target as it is

    // The source pixel (x, y) lands on (x + 2, y - 1). Source row 0 falls above the target and
    // source column 2 to its right, which leaves the four points checked below.
    target.pasteImage(&source, 2, -1, Color::BLEND_TOWARD_COLOR, 1.0, Color());
    std::set<Point> red;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            if (bytesAt(target, x, y) == Bytes4{255, 0, 0, 255})
                red.insert({x, y});
    EXPECT_EQ(red, (std::set<Point>{{2, 0}, {3, 0}, {2, 1}, {3, 1}}));
    EXPECT_EQ(bytesAt(target, 0, 0), (Bytes4{0, 0, 255, 255}));

    target.pasteImage(nullptr, 0, 0, 0, 1.0, Color());
}

// RGB images have 3 bytes a pixel: every drawing operation must stay inside that buffer.
TEST(Image, ThreeBytePixelsAreDrawnWithoutOverrunningTheBuffer)
{
    Image image(3, 2, Image::IMAGE_RGB);
    image.fill(1.0, 0.5, 0.25, 0.0);
    const unsigned char* pixels = image.getPixels();
    // Pixel (2, 1) is the last of the 3 x 2 image and starts at (1 * 3 + 2) * 3 = 15, so bytes 15
    // to 17 end the 18-byte buffer. A fourth byte would land behind it. With no place for alpha,
    // the pixel reads as opaque although the fill asked for 0.
    EXPECT_EQ(pixels[15], 255);
    EXPECT_EQ(pixels[16], 127);
    EXPECT_EQ(pixels[17], 63);
    EXPECT_EQ(image.getPixel(2, 1).a, 1.0);

    image.setPixel(2, 1, Color(9, 8, 7, 6));
    EXPECT_EQ(pixels[15], 9);
    // The calls from here on are made for the memory they touch; their results are not compared.
    image.line(0, 0, 3, 1, kRed);
    image.drawRect(0, 0, 3, 2, kRed);
    image.multiply(0.5, true, true);
    image.darken(0.1, true, true);
    image.lighten(0.1, false, true);
    image.premultiplyAlpha();
    image.fastBlur(1);
    image.perlinNoise(1, true);
    Image other(2, 2, Image::IMAGE_RGBA);
    // Pastes in both directions, so the source and the target must each be stepped by their own
    // pixel size.
    image.pasteImage(&other, 1, 0, 0, 1.0, Color());
    other.pasteImage(&image, 0, 0, 0, 1.0, Color());
    EXPECT_EQ(image.getWidth(), 3);
}

// Single bytes written into a 16-byte pixel would change parts of floats into unrelated values.
// These operations return without touching the buffer, and all 64 bytes stay zero.
TEST(Image, FloatImagesAreLeftAloneByTheByteOperations)
{
    Image image(2, 2, Image::IMAGE_FLOAT_RGBA);
    image.fill(1.0, 1.0, 1.0, 1.0);
    image.setPixel(0, 0, kRed);
    image.line(0, 0, 2, 2, kRed);
    image.multiply(2.0, true, true);
    image.fastBlur(1);
    image.perlinNoise(1, true);
    image.premultiplyAlpha();
    const std::vector<unsigned char> zeros(2 * 2 * 16, 0);
    EXPECT_EQ(0, std::memcmp(image.getPixels(), zeros.data(), zeros.size()));
    EXPECT_EQ(image.getPixel(0, 0).getUint(), 0u);
}
