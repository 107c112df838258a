// The pixel container: access, clipping, the copy family and image loading.
#include "KorvImage.h"
#include "KorvTestSupport.h"
#include "gfxcontainer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Bytes red, green, blue, alpha in memory order.
uint32_t rgba(int r, int g, int b, int a)
{
    // The casts are required: narrowing an int variable to unsigned char inside braces does not
    // compile.
    const unsigned char bytes[4] = {static_cast<unsigned char>(r), static_cast<unsigned char>(g),
        static_cast<unsigned char>(b), static_cast<unsigned char>(a)};
    uint32_t pixel;
    // Copying the bytes avoids an aliasing or alignment error. The number that results depends on
    // the machine's byte order.
    std::memcpy(&pixel, bytes, sizeof pixel);
    return pixel;
}

// A buffer whose pixel (x, y) holds x + 1000 y, to see where copies came from.
gfxcontainer numbered(int w, int h)
{
    gfxcontainer buffer(w, h);
    // The values are unique while the width is at most 1000: pixel (5, 1) holds 1005.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            buffer.px(x, y) = static_cast<uint32_t>(x + 1000 * y);
    return buffer;
}

TEST(PixelContainer, StartsClearAndDirtyWithTheGivenSize)
{
    gfxcontainer buffer(4, 3);
    EXPECT_EQ(buffer.w, 4);
    EXPECT_EQ(buffer.h, 3);
    EXPECT_EQ(buffer.pixels, std::vector<uint32_t>(12, 0u));
    EXPECT_TRUE(buffer.gfx_dirty);

    buffer.px(1, 1) = 7;
    buffer.gfx_dirty = false;
    // A resize keeps the flat order of the values, not their places in the picture. Index 5 was
    // pixel (1, 1) at width 4 and is pixel (0, 1) at width 5. The dirty mark is left alone.
    buffer.init(5, 3);
    EXPECT_EQ(buffer.pixels.size(), 15u);
    EXPECT_EQ(buffer.pixels[5], 7u) << "existing values keep their indices";
    EXPECT_FALSE(buffer.gfx_dirty);
    // A negative width counts as 0, which leaves no pixels whatever the height.
    buffer.init(-2, 4);
    EXPECT_EQ(buffer.w, 0);
    EXPECT_TRUE(buffer.pixels.empty());
}

TEST(PixelContainer, AccessOutsideTheBufferReadsNothingAndWritesNothing)
{
    gfxcontainer buffer(4, 3);
    // The column must be tested by itself: (4, 0) would be flat index 4, which exists and belongs
    // to pixel (0, 1).
    for (auto [x, y] : {std::pair{-1, 0}, {4, 0}, {0, -1}, {0, 3}, {100000, 100000}}) {
        EXPECT_FALSE(buffer.within(x, y));
        buffer.px(x, y) = 0xFFFFFFFFu;
        // px returns something that can be assigned to even outside the buffer, so the value just
        // written there must not come back on the next read.
        EXPECT_EQ(buffer.px(x, y), 0u);
        // The cast selects the const overload, which has to keep the same rule.
        EXPECT_EQ(static_cast<const gfxcontainer&>(buffer).px(x, y), 0u);
        EXPECT_FALSE(buffer.pxhas(x, y));
    }
    EXPECT_EQ(buffer.pixels, std::vector<uint32_t>(12, 0u));
}

TEST(PixelContainer, SizesAScriptEnlargedStayInsideThePixelsHeld)
{
    gfxcontainer source(8, 8);
    gfxcontainer buffer(4, 3);
    // w and h can be written directly without changing the 12 pixels held, so the methods cannot
    // rely on them alone.
    buffer.w = 1000;
    buffer.h = 1000;
    // Index 10 is among the 12 pixels, yet the position is outside, since not even one row of 1000
    // fits.
    EXPECT_FALSE(buffer.within(10, 0));
    buffer.pxfill(0xFFFFFFFFu, 0, 0, -1, -1);
    buffer.pxcopy(&source, 0, 0, 0, 0, -1, -1);
    buffer.w = 4;
    buffer.h = 50;
    // Twelve pixels in rows of 4 make 3 usable rows, whatever h says.
    EXPECT_EQ(buffer.usable_height(), 3);
    buffer.pxfill(0xFFFFFFFFu, 0, 0, -1, -1);
    EXPECT_EQ(buffer.pixels, std::vector<uint32_t>(12, 0xFFFFFFFFu));
}

TEST(PixelContainer, PixelTestsAndColourReadTheAlphaByte)
{
    gfxcontainer buffer(2, 1);
    buffer.px(0, 0) = rgba(0, 255, 0, 255);
    // White with alpha 0 shows that pxhas goes by alpha and not by colour.
    buffer.px(1, 0) = rgba(255, 255, 255, 0);
    EXPECT_TRUE(buffer.pxhas(0, 0));
    EXPECT_FALSE(buffer.pxhas(1, 0));
    const Korvid::Color green = buffer.pxc(0, 0);
    EXPECT_EQ(green.r, 0);
    EXPECT_EQ(green.g, 1);
    EXPECT_EQ(green.b, 0);
    EXPECT_EQ(green.a, 1);
    EXPECT_EQ(rgba(0, 255, 0, 255), 0xFF00FF00u) << "alpha is the most significant byte";
}

TEST(PixelContainer, SetAndClearMarkThePixelsDirty)
{
    gfxcontainer buffer(2, 2);
    buffer.gfx_dirty = false;
    // The position lies outside the 2 x 2 buffer, so no pixel changes, but the mark is set all the
    // same.
    buffer.pxset(5, 5, true);
    EXPECT_TRUE(buffer.gfx_dirty) << "also outside";
    buffer.pxset(1, 0, true);
    // Passing false stores clear_white, whereas pxclear below stores plain 0.
    buffer.pxset(0, 1, false);
    EXPECT_EQ(buffer.px(1, 0), gfxcontainer::opaque_white);
    EXPECT_EQ(buffer.px(0, 1), gfxcontainer::clear_white);
    buffer.gfx_dirty = false;
    buffer.pxclear();
    EXPECT_TRUE(buffer.gfx_dirty);
    EXPECT_EQ(buffer.pixels, std::vector<uint32_t>(4, 0u));
}

TEST(PixelContainer, FillClipsToTheBufferAndLeavesTheDirtyMark)
{
    struct Case {
        int x, y, w, h;
        std::vector<uint32_t> expected;
    };
    // A negative start loses the part outside: 2 x 2 at (-1, -1) leaves only pixel (0, 0). A size
    // of -1 means up to the edge, so (1, 2) fills the last two pixels of the bottom row. Areas
    // wholly outside change nothing. A caller that wants the fill shown must set the dirty mark
    // itself.
    const Case cases[] = {
        {1, 1, 2, 1, {0, 0, 0, 0, 9, 9, 0, 0, 0}},
        {-1, -1, 2, 2, {9, 0, 0, 0, 0, 0, 0, 0, 0}},
        {2, 0, 5, 5, {0, 0, 9, 0, 0, 9, 0, 0, 9}},
        {1, 2, -1, -1, {0, 0, 0, 0, 0, 0, 0, 9, 9}},
        {-3, 0, 2, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {3, 0, 1, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        gfxcontainer buffer(3, 3);
        buffer.gfx_dirty = false;
        buffer.pxfill(9, c.x, c.y, c.w, c.h);
        EXPECT_EQ(buffer.pixels, c.expected) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_FALSE(buffer.gfx_dirty);
    }
}

TEST(PixelContainer, ClippingMovesTheSourceForANegativeDestinationAndCutsAtTheEdges)
{
    struct Case {
        int dx, dy, sx, sy, w, h;
        int rdx, rdy, rsx, rsy, rw, rh;
        bool area;
    };
    // The destination is 50 x 20 and the source 100 x 10. A dx of -5 becomes 0 and moves sx to 5,
    // but the width stays 10. An sx of -3 becomes 0 and shortens the width to 7 without moving dx.
    // Sizes of -1 become the smaller extent, 50 x 10. In the last case sy becomes 20, past the 10
    // source rows, and the height is left at -10, so callers must heed the false result before
    // using the sizes.
    const Case cases[] = {
        {-5, 0, 0, 0, 10, 1, 0, 0, 5, 0, 10, 1, true},
        {0, 0, -3, 0, 10, 1, 0, 0, 0, 0, 7, 1, true},
        {45, 0, 0, 0, 10, 1, 45, 0, 0, 0, 5, 1, true},
        {0, 0, 95, 0, 10, 1, 0, 0, 95, 0, 5, 1, true},
        {0, 0, 0, 0, -1, -1, 0, 0, 0, 0, 50, 10, true},
        {50, 0, 0, 0, 10, 1, 50, 0, 0, 0, 0, 1, false},
        {0, -20, 0, 0, 5, 5, 0, 0, 0, 20, 5, -10, false},
    };
    gfxcontainer destination(50, 20);
    gfxcontainer source(100, 10);
    for (const Case& c : cases) {
        // fix changes its arguments in place, so it gets copies and the case stays intact for the
        // messages.
        int dx = c.dx, dy = c.dy, sx = c.sx, sy = c.sy, w = c.w, h = c.h;
        EXPECT_EQ(destination.fix(&source, dx, dy, sx, sy, w, h), c.area);
        EXPECT_EQ((std::vector<int>{dx, dy, sx, sy, w, h}), (std::vector<int>{c.rdx, c.rdy, c.rsx, c.rsy, c.rw, c.rh}))
            << c.dx << "," << c.dy << " from " << c.sx << "," << c.sy;
    }
}

TEST(PixelContainer, CopyWithANegativeDestinationTakesTheSourceFurtherIn)
{
    const gfxcontainer source = numbered(100, 2);
    gfxcontainer destination(20, 2);
    destination.gfx_dirty = false;
    destination.pxcopy(&source, -5, 0, 0, 1, 10, 1);
    // Destination x = 0 takes source (5, 1), which is 1005, and x = 9 takes 1014. All ten pixels
    // arrive because the width is not shortened.
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(destination.px(x, 0), static_cast<uint32_t>(x + 5 + 1000));
    EXPECT_EQ(destination.px(10, 0), 0u);
    EXPECT_TRUE(destination.gfx_dirty);
}

TEST(PixelContainer, CopyWithinOneBufferIsSafeWhenTheRowOverlaps)
{
    gfxcontainer buffer = numbered(6, 1);
    // Copying pixel by pixel from the left would read values already overwritten and spread the
    // first 0 along the whole row.
    buffer.pxcopy(&buffer, 1, 0, 0, 0, 5, 1);
    EXPECT_EQ(buffer.pixels, (std::vector<uint32_t>{0, 0, 1, 2, 3, 4}));
}

TEST(PixelContainer, CombiningCopiesChangeTheDestinationByteWise)
{
    struct Case {
        const char* name;
        uint32_t destination, source, expected;
        void (gfxcontainer::*copy)(const gfxcontainer*, int, int, int, int, int, int);
    };
    // Invert takes 255 minus each source colour byte and keeps the source's alpha; xor keeps the
    // destination's alpha. The blend results fit weights of alpha / 256 and (256 - alpha) / 256,
    // rounded down: 200 * 128 / 256 is 100, and an opaque 255 gives 255 * 255 / 256, which is 254.
    // Even an opaque source therefore loses a step.
    const Case cases[] = {
        {"invert", rgba(1, 2, 3, 4), rgba(0x0F, 0xF0, 0x00, 0x80), rgba(0xF0, 0x0F, 0xFF, 0x80),
            &gfxcontainer::pxcopy_invert},
        {"xor", rgba(0xFF, 0x0F, 0x00, 0x11), rgba(0x0F, 0x0F, 0xAA, 0x99), rgba(0xF0, 0x00, 0xAA, 0x11),
            &gfxcontainer::pxcopy_xor},
        {"blend opaque", rgba(0, 0, 0, 0), rgba(255, 128, 0, 255), rgba(254, 127, 0, 255), &gfxcontainer::pxcopy_blend},
        {"blend half", rgba(0, 0, 200, 0), rgba(200, 0, 0, 128), rgba(100, 0, 100, 128), &gfxcontainer::pxcopy_blend},
        {"blend clear", rgba(10, 20, 30, 40), rgba(200, 200, 200, 0), rgba(10, 20, 30, 40),
            &gfxcontainer::pxcopy_blend},
    };
    for (const Case& c : cases) {
        gfxcontainer destination(1, 1);
        gfxcontainer source(1, 1);
        destination.px(0, 0) = c.destination;
        source.px(0, 0) = c.source;
        (destination.*c.copy)(&source, 0, 0, 0, 0, 1, 1);
        EXPECT_EQ(destination.px(0, 0), c.expected) << c.name;
    }
}

TEST(PixelContainer, ThresholdTurnsBrightPixelsOpaqueAndTheRestClear)
{
    gfxcontainer source(2, 1);
    // The bright pixel has alpha 0 and the dim one 255, so a test of alpha would give the opposite
    // result.
    source.px(0, 0) = rgba(200, 200, 0, 0);
    source.px(1, 0) = rgba(100, 100, 100, 255);
    gfxcontainer destination(2, 1);
    destination.pxcopy_threshold(&source, 0.5, 0, 0, 0, 0, -1, -1);
    EXPECT_EQ(destination.px(0, 0), gfxcontainer::opaque_white);
    EXPECT_EQ(destination.px(1, 0), gfxcontainer::clear_white);
}

TEST(PixelContainer, SwapExchangesBothButMarksOnlyThisBuffer)
{
    gfxcontainer mine = numbered(3, 1);
    gfxcontainer other(3, 1);
    other.pxfill(7, 0, 0, -1, -1);
    mine.gfx_dirty = false;
    other.gfx_dirty = false;
    // The width of 5 is cut to the 2 pixels left from x = 1. Pixels 1 and 2 of this buffer change
    // places with pixels 0 and 1 of the other, whose dirty mark is the caller's business.
    mine.pxswap(&other, 1, 0, 0, 0, 5, 1);
    EXPECT_EQ(mine.pixels, (std::vector<uint32_t>{0, 7, 7}));
    EXPECT_EQ(other.pixels, (std::vector<uint32_t>{1, 2, 7}));
    EXPECT_TRUE(mine.gfx_dirty);
    EXPECT_FALSE(other.gfx_dirty);
}

TEST(PixelContainer, ImageLoadsUprightIntoTheLastPixels)
{
    KorvTest::TempDir folder;
    // Buffer row 0 is the bottom of the picture: red at the bottom, blue at the top.
    Korvid::Image image(2, 2, Korvid::Image::IMAGE_RGBA);
    image.setPixel(0, 0, 1, 0, 0, 1);
    image.setPixel(1, 0, 1, 0, 0, 1);
    image.setPixel(0, 1, 0, 0, 1, 1);
    image.setPixel(1, 1, 0, 0, 1, 1);
    ASSERT_TRUE(image.savePNG(folder.file("two.png")));

    gfxcontainer resized(1, 1);
    resized.load_image(folder.file("two.png").c_str(), true);
    // The size is asserted first, because px outside the buffer would read 0 and hide the real
    // cause.
    ASSERT_EQ(resized.w, 2);
    ASSERT_EQ(resized.h, 2);
    EXPECT_EQ(resized.px(0, 0), rgba(0, 0, 255, 255)) << "the picture's top is row 0";
    EXPECT_EQ(resized.px(1, 1), rgba(255, 0, 0, 255));

    gfxcontainer kept(2, 3);
    // This old value must vanish: the two pixels that the picture does not cover end up as 0.
    // Before the flip the rows are empty, red, blue; after it they are blue, red, empty.
    kept.px(0, 0) = 5;
    kept.gfx_dirty = false;
    kept.load_image(folder.file("two.png").c_str(), false);
    EXPECT_EQ(kept.pixels,
        (std::vector<uint32_t>{
            rgba(0, 0, 255, 255), rgba(0, 0, 255, 255), rgba(255, 0, 0, 255), rgba(255, 0, 0, 255), 0, 0}))
        << "four pixels into the last four, then flipped";
    EXPECT_TRUE(kept.gfx_dirty);

    kept.pxfill(3, 0, 0, -1, -1);
    kept.gfx_dirty = false;
    // A failed load keeps size and contents even when resizing is allowed, but still sets the
    // dirty mark.
    kept.load_image(folder.file("missing.png").c_str(), true);
    EXPECT_EQ(kept.pixels, std::vector<uint32_t>(6, 3u));
    EXPECT_TRUE(kept.gfx_dirty);
}

} // namespace
