// Writes the character grid's glyph atlas: 16 x 16 cells, cell n holding character n of the
// given font, white on transparent, in the left 7/8 of the cell; cells 128 to 255 hold the
// inverse of cells 0 to 127.
// Usage: make_glyph_atlas <font file> <png file>

#include "KorvImage.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kCell = 16;
constexpr int kGlyphWidth = kCell * 7 / 8;
constexpr int kCells = 16;
constexpr int kAtlasSize = kCell * kCells;
constexpr int kInverse = 128;

void setPixel(Korvid::Image& atlas, int x, int y, unsigned char alpha)
{
    // Images are stored bottom row first.
    unsigned char* pixel = atlas.getPixels() + ((kAtlasSize - 1 - y) * kAtlasSize + x) * 4;
    pixel[0] = pixel[1] = pixel[2] = 255;
    pixel[3] = alpha;
}

// Coverage of character `code` in a cell, or nothing when the font lacks it.
void drawGlyph(FT_Face face, int code, unsigned char* coverage)
{
    if (code < 32 || code > 126 || FT_Load_Char(face, code, FT_LOAD_RENDER) != 0)
        return;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int left = std::max(0, (kGlyphWidth - static_cast<int>(bitmap.width)) / 2);
    const int top = ascender - face->glyph->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        for (unsigned column = 0; column < bitmap.width; ++column) {
            const int x = left + static_cast<int>(column);
            const int y = top + static_cast<int>(row);
            if (x >= 0 && x < kGlyphWidth && y >= 0 && y < kCell)
                coverage[y * kCell + x] = bitmap.buffer[row * bitmap.pitch + column];
        }
    }
}

void drawCell(Korvid::Image& atlas, FT_Face face, int code)
{
    unsigned char coverage[kCell * kCell] = {};
    drawGlyph(face, code % kInverse, coverage);
    const bool inverse = code >= kInverse;
    const int cellX = (code % kCells) * kCell;
    const int cellY = (code / kCells) * kCell;
    for (int y = 0; y < kCell; ++y) {
        for (int x = 0; x < kGlyphWidth; ++x) {
            const unsigned char alpha = coverage[y * kCell + x];
            setPixel(atlas, cellX + x, cellY + y, inverse ? 255 - alpha : alpha);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_glyph_atlas <font file> <png file>\n");
        return 2;
    }
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0
        || FT_Set_Pixel_Sizes(face, 0, kCell - 2) != 0) {
        std::fprintf(stderr, "make_glyph_atlas: cannot read the font %s\n", argv[1]);
        return 1;
    }
    Korvid::Image atlas(kAtlasSize, kAtlasSize, Korvid::Image::IMAGE_RGBA);
    std::fill(atlas.getPixels(), atlas.getPixels() + kAtlasSize * kAtlasSize * 4, 0);
    for (int code = 0; code < kCells * kCells; ++code)
        drawCell(atlas, face, code);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!atlas.savePNG(argv[2])) {
        std::fprintf(stderr, "make_glyph_atlas: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
