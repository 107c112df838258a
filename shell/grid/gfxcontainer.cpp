/*
 * Holds a pixel buffer whose size fields scripts may change, and draws into it by clearing,
 * filling and copying between buffers. The copies share one pattern: fix() clips the rectangle
 * against both buffers, then pixels are combined one by one or moved a row at a time. Single-pixel
 * access, fills and copies are bounded by the usable size, which is worked out from the pixels
 * really held, so w and h alone do not decide what is reached.
 */
#include "gfxcontainer.h"

#include "KorvImage.h"
#include "KorvLogger.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

using PixelBytes = std::array<uint8_t, 4>;

// Copying the memory instead of shifting keeps the red, green, blue, alpha order on any byte
// order.
PixelBytes bytesOf(uint32_t pixel)
{
    PixelBytes bytes;
    std::memcpy(bytes.data(), &pixel, sizeof pixel);
    return bytes;
}

uint32_t pixelOf(const PixelBytes& bytes)
{
    uint32_t pixel;
    std::memcpy(&pixel, bytes.data(), sizeof pixel);
    return pixel;
}

constexpr int kAlpha = 3;

// Back from the wide clipping arithmetic, where script values cannot overflow.
int narrow(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Colours and alpha come in as bytes over 256. Source 200 at alpha 128 over 0 gives 200 / 256 *
// 0.5 * 256 = 100. The min keeps a value of 1.0, which scales to 256, within a byte.
uint8_t blendByte(float destination, float source, float alpha)
{
    const float value = destination * (1.0f - alpha) + source * alpha;
    return static_cast<uint8_t>(std::min(255.0f, value * 256.0f));
}

} // namespace

gfxcontainer::gfxcontainer(int w, int h)
{
    init(w, h);
    pxclear();
}

void gfxcontainer::init(int w, int h)
{
    if (w > max_side || h > max_side)
        Korvid::Logger::log("Pixel buffer of %d x %d cut to at most %d a side\n", w, h, max_side);
    this->w = std::clamp(w, 0, max_side);
    this->h = std::clamp(h, 0, max_side);
    // Old pixels keep their index, not their place: when w goes from 4 to 8, index 4 moves from
    // (0, 1) to (4, 0).
    pixels.resize(static_cast<size_t>(this->w) * static_cast<size_t>(this->h), 0);
}

int gfxcontainer::usable_width() const
{
    // A w larger than the number of pixels held leaves no whole row, and the width is then 0 too.
    return usable_height() > 0 ? w : 0;
}

int gfxcontainer::usable_height() const
{
    if (w <= 0 || h <= 0)
        return 0;
    // Only whole rows count: 100 pixels with w at 30 give at most 100 / 30 = 3 rows, however large
    // h is.
    return static_cast<int>(std::min<size_t>(static_cast<size_t>(h), pixels.size() / static_cast<size_t>(w)));
}

bool gfxcontainer::within(int x, int y) const
{
    return x >= 0 && y >= 0 && x < usable_width() && y < usable_height();
}

uint32_t& gfxcontainer::px(int x, int y)
{
    if (!within(x, y)) {
        // Zeroed on each miss, so a write dropped earlier is not read back.
        scratch = 0;
        return scratch;
    }
    return pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(w)];
}

uint32_t gfxcontainer::px(int x, int y) const
{
    if (!within(x, y))
        return 0;
    return pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(w)];
}

bool gfxcontainer::pxhas(int x, int y) const
{
    return within(x, y) && bytesOf(px(x, y))[kAlpha] != 0;
}

Korvid::Color gfxcontainer::pxc(int x, int y) const
{
    const PixelBytes bytes = bytesOf(px(x, y));
    return Korvid::Color(bytes[0] / 255.0, bytes[1] / 255.0, bytes[2] / 255.0, bytes[3] / 255.0);
}

void gfxcontainer::pxclear()
{
    std::fill(pixels.begin(), pixels.end(), 0u);
    gfx_dirty = true;
}

void gfxcontainer::pxset(int x, int y, bool on)
{
    if (within(x, y))
        px(x, y) = on ? opaque_white : clear_white;
    gfx_dirty = true;
}

void gfxcontainer::pxfill(uint32_t colour, int x, int y, int w, int h)
{
    // The full size is taken before clipping, so a rectangle clipped to nothing stays empty.
    int64_t fillW = w < 0 ? usable_width() : w;
    int64_t fillH = h < 0 ? usable_height() : h;
    int64_t left = x, top = y;
    if (left < 0) {
        // What is cut off at the left also comes off the size: x = -3 with w = 10 fills columns 0
        // to 6.
        fillW += left;
        left = 0;
    }
    if (top < 0) {
        fillH += top;
        top = 0;
    }
    fillW = std::min(fillW, usable_width() - left);
    fillH = std::min(fillH, usable_height() - top);
    if (fillW <= 0 || fillH <= 0)
        return;
    for (int64_t row = top; row < top + fillH; ++row) {
        // The row stride is the field w; the parameter of that name hides it.
        auto start = pixels.begin() + static_cast<ptrdiff_t>(row * this->w + left);
        std::fill(start, start + static_cast<ptrdiff_t>(fillW), colour);
    }
}

// Works in 64 bits and narrows at the end, so extreme script offsets do not overflow. src is used
// without a null test; the copies here test it before they call.
bool gfxcontainer::fix(const gfxcontainer* src, int& dx, int& dy, int& sx, int& sy, int& w, int& h) const
{
    int64_t cw = w < 0 ? src->usable_width() : w;
    int64_t ch = h < 0 ? src->usable_height() : h;
    int64_t cdx = dx, cdy = dy, csx = sx, csy = sy;
    if (cdx < 0) {
        csx -= cdx;
        cdx = 0;
    }
    if (cdy < 0) {
        csy -= cdy;
        cdy = 0;
    }
    if (csx < 0) {
        cw += csx;
        csx = 0;
    }
    if (csy < 0) {
        ch += csy;
        csy = 0;
    }
    // The size is limited by what is left on both sides: 10 wide from dx 6 leaves 4, a source 8
    // wide from sx 5 leaves 3, so at most 3 columns are copied.
    cw = std::min({cw, usable_width() - cdx, src->usable_width() - csx});
    ch = std::min({ch, usable_height() - cdy, src->usable_height() - csy});
    dx = narrow(cdx);
    dy = narrow(cdy);
    sx = narrow(csx);
    sy = narrow(csy);
    w = narrow(cw);
    h = narrow(ch);
    return cw > 0 && ch > 0;
}

// The loop shared by the per-pixel copies: `each` gets the destination pixel by reference and the
// source pixel by value. The rectangle arrives by value, so fix() adjusts only this call's copy of
// it.
template <typename Combine>
void gfxcontainer::combine(const gfxcontainer* src, int dx, int dy, int sx, int sy, int w, int h, Combine each)
{
    if (!src || !fix(src, dx, dy, sx, sy, w, h))
        return;
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j)
            each(px(dx + j, dy + i), src->px(sx + j, sy + i));
    gfx_dirty = true;
}

void gfxcontainer::pxcopy(const gfxcontainer* src, int dx, int dy, int sx, int sy, int w, int h)
{
    if (!src || !fix(src, dx, dy, sx, sy, w, h))
        return;
    for (int i = 0; i < h; ++i) {
        // Indexing without a check relies on fix() having returned true: both rectangles then lie
        // within the pixels held.
        const uint32_t* from = &src->pixels[static_cast<size_t>(sx) + static_cast<size_t>(sy + i) * src->w];
        uint32_t* to = &pixels[static_cast<size_t>(dx) + static_cast<size_t>(dy + i) * this->w];
        // memmove allows the two spans to overlap within a row when a buffer is copied onto
        // itself.
        std::memmove(to, from, static_cast<size_t>(w) * sizeof(uint32_t));
    }
    gfx_dirty = true;
}

// Each colour byte c becomes 255 - c, so 16 turns into 239; alpha is taken from the source
// unchanged.
void gfxcontainer::pxcopy_invert(const gfxcontainer* src, int dx, int dy, int sx, int sy, int w, int h)
{
    combine(src, dx, dy, sx, sy, w, h, [](uint32_t& d, uint32_t s) {
        PixelBytes bytes = bytesOf(s);
        for (int c = 0; c < kAlpha; ++c)
            bytes[c] = static_cast<uint8_t>(~bytes[c]);
        d = pixelOf(bytes);
    });
}

// The destination keeps its alpha, and applying the same separate source twice restores the
// colours.
void gfxcontainer::pxcopy_xor(const gfxcontainer* src, int dx, int dy, int sx, int sy, int w, int h)
{
    combine(src, dx, dy, sx, sy, w, h, [](uint32_t& d, uint32_t s) {
        PixelBytes bytes = bytesOf(d);
        const PixelBytes source = bytesOf(s);
        for (int c = 0; c < kAlpha; ++c)
            bytes[c] ^= source[c];
        d = pixelOf(bytes);
    });
}

// Source alpha is divided by 256, so an opaque pixel weighs 255 / 256: white over black gives 254.
// The destination's alpha is blended towards 1, so 0 under a source alpha of 128 becomes 128.
void gfxcontainer::pxcopy_blend(const gfxcontainer* src, int dx, int dy, int sx, int sy, int w, int h)
{
    combine(src, dx, dy, sx, sy, w, h, [](uint32_t& d, uint32_t s) {
        PixelBytes bytes = bytesOf(d);
        const PixelBytes source = bytesOf(s);
        const float alpha = source[kAlpha] / 256.0f;
        for (int c = 0; c < kAlpha; ++c)
            bytes[c] = blendByte(bytes[c] / 256.0f, source[c] / 256.0f, alpha);
        bytes[kAlpha] = blendByte(bytes[kAlpha] / 256.0f, 1.0f, alpha);
        d = pixelOf(bytes);
    });
}

void gfxcontainer::pxcopy_threshold(
    const gfxcontainer* src, double threshold, int dx, int dy, int sx, int sy, int w, int h)
{
    // 765 is 3 * 255, the largest sum of the three colour bytes. A threshold of 0.5 gives 382.5,
    // so a sum of 383 turns white and 382 clear; at 1.0 no pixel passes.
    const double limit = threshold * 765.0;
    combine(src, dx, dy, sx, sy, w, h, [limit](uint32_t& d, uint32_t s) {
        const PixelBytes source = bytesOf(s);
        d = source[0] + source[1] + source[2] > limit ? opaque_white : clear_white;
    });
}

void gfxcontainer::pxswap(gfxcontainer* other, int dx, int dy, int sx, int sy, int w, int h)
{
    if (!other || !fix(other, dx, dy, sx, sy, w, h))
        return;
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j)
            std::swap(px(dx + j, dy + i), other->px(sx + j, sy + i));
    gfx_dirty = true;
}

void gfxcontainer::load_image(const char* path, bool resize)
{
    load_image(Korvid::String(path ? path : ""), resize);
}

void gfxcontainer::load_image(const Korvid::String& path, bool resize)
{
    gfx_dirty = true;
    Korvid::Image image(path);
    if (!image.isLoaded() || image.getType() != Korvid::Image::IMAGE_RGBA)
        return;
    if (resize)
        init(image.getWidth(), image.getHeight());
    std::fill(pixels.begin(), pixels.end(), 0u);
    const size_t area = static_cast<size_t>(usable_width()) * static_cast<size_t>(usable_height());
    const size_t count = std::min(area, static_cast<size_t>(image.getWidth()) * image.getHeight());
    if (count == 0)
        return;
    // A smaller image lands at the end: 60 image pixels in an area of 100 fill indices 40 to 99.
    std::memcpy(&pixels[area - count], image.getPixels(), count * sizeof(uint32_t));
    const int rows = usable_height();
    // Swaps row r with row rows - 1 - r and stops halfway, since going on would swap them back.
    // With an odd number of rows the middle one stays.
    for (int row = 0; row < rows / 2; ++row)
        pxswap(this, 0, row, 0, rows - 1 - row, usable_width(), 1);
    gfx_dirty = true;
}

void gfxcontainer::save_image(const char*) const {}
