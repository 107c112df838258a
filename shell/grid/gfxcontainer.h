#pragma once

#include "KorvColor.h"
#include "KorvString.h"

#include <cstdint>
#include <string>
#include <vector>

// A plain RGBA pixel buffer, row-major (index x + y * w). A pixel holds the bytes red,
// green, blue, alpha in memory order: 0xFFFFFFFF is opaque white, 0 transparent black.
// Scripts may write `w` and `h` directly; every access stays inside the pixels actually
// held, so such sizes never reach past the buffer.
class gfxcontainer {
public:
    static constexpr uint32_t opaque_white = 0xFFFFFFFFu;
    static constexpr uint32_t clear_white = 0x00FFFFFFu;
    // The largest width and height a buffer takes; larger ones are cut, with a log line.
    static constexpr int max_side = 4096;

    // init(w, h), then pxclear.
    gfxcontainer(int w, int h);

    // Sets the size and resizes the pixels (new ones 0, old ones keep their indices);
    // negative sizes count as 0, sizes above max_side as max_side. Leaves gfx_dirty as it was.
    void init(int w, int h);

    // The pixel at (x, y); outside the buffer, a scratch pixel whose writes are dropped.
    uint32_t& px(int x, int y);
    // The pixel at (x, y); 0 outside the buffer.
    uint32_t px(int x, int y) const;
    bool within(int x, int y) const;
    // Within, and the alpha byte is non-zero.
    bool pxhas(int x, int y) const;
    // The pixel's bytes as a colour, each divided by 255.
    Korvid::Color pxc(int x, int y) const;

    // Every pixel 0; sets gfx_dirty.
    void pxclear();
    // Opaque white (on) or transparent white (off) when within; sets gfx_dirty regardless.
    void pxset(int x, int y, bool on);
    // Fills the rectangle, clipped to the buffer; a negative size means the full one
    // (taken before clipping, so a rectangle wholly outside fills nothing).
    // Leaves gfx_dirty as it was.
    void pxfill(uint32_t colour, int x, int y, int w, int h);

    // Clips a copy rectangle to this buffer and the source; true when an area remains.
    // A negative w or h means the source's full size.
    bool fix(const gfxcontainer* src, int& dx, int& dy, int& sx, int& sy, int& w, int& h) const;

    // The copy family: the clipped rectangle of `src` at (sx, sy) onto (dx, dy) of this
    // buffer, then gfx_dirty. pxswap also changes `other` but marks only this buffer.
    void pxcopy(const gfxcontainer* src, int dx, int dy, int sx, int sy, int w, int h);
    void pxcopy_invert(const gfxcontainer* src, int dx, int dy, int sx, int sy, int w, int h);
    void pxcopy_xor(const gfxcontainer* src, int dx, int dy, int sx, int sy, int w, int h);
    void pxcopy_blend(const gfxcontainer* src, int dx, int dy, int sx, int sy, int w, int h);
    void pxcopy_threshold(const gfxcontainer* src, double threshold, int dx, int dy, int sx, int sy, int w, int h);
    void pxswap(gfxcontainer* other, int dx, int dy, int sx, int sy, int w, int h);

    // Loads a PNG into the last pixels of the buffer, flipped so its top row is row 0;
    // with `resize` the buffer takes the image's size first. Sets gfx_dirty even when the
    // image does not load, and leaves the pixels alone then.
    void load_image(const char* path, bool resize);
    void load_image(const Korvid::String& path, bool resize);
    // Does nothing.
    void save_image(const char* path) const;

    // Width and height clipped to the pixels held (a script may have changed w or h).
    int usable_width() const;
    int usable_height() const;

    int w = 0;
    int h = 0;
    std::vector<uint32_t> pixels;
    bool gfx_dirty = false;

private:
    template <typename Combine>
    void combine(const gfxcontainer* src, int dx, int dy, int sx, int sy, int w, int h, Combine each);

    uint32_t scratch = 0;
};
