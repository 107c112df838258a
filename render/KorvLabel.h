#pragma once

#include "KorvColor.h"
#include "KorvFollowed.h"
#include "KorvImage.h"
#include "KorvString.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Korvid {

class Font;

// How a label draws its glyphs; any other value sizes the image but draws nothing.
using LabelAntialiasMode = int;

// The pen position of one laid-out glyph, in whole pixels; y is the baseline (0).
struct GlyphPosition {
    int32_t x = 0;
    int32_t y = 0;
};

// The laid-out glyphs of one text: glyph k sits at positions[k]. Owns its glyphs.
class GlyphData {
public:
    GlyphData() = default;
    GlyphData(const GlyphData&) = delete;
    GlyphData& operator=(const GlyphData&) = delete;
    ~GlyphData();

    // Releases every glyph and empties the arrays.
    void clearData();
    // num_glyphs, bounded by the glyphs and positions held: a script may set num_glyphs to
    // anything, and only what is held is read.
    uint32_t laidOut() const;

    std::vector<FT_Glyph> glyphs;
    std::vector<GlyphPosition> positions;
    uint32_t num_glyphs = 0;
    // The advance of a space or tab that ends the text, else 0.
    int32_t trailingAdvance = 0;
};

// A colour for the glyphs rangeStart..rangeEnd (inclusive).
class ColorRange {
public:
    ColorRange(const Color& color, uint32_t rangeStart, uint32_t rangeEnd);

    Color color;
    uint32_t rangeStart;
    uint32_t rangeEnd;
};

// An image holding one line of text, rendered with a font at a pixel size. Each byte of
// the text is one glyph (bytes are not decoded as UTF-8), so glyph index k is byte k
// while every glyph loads. The pixels hold the text bottom row first. Sizes above MAX_SIZE
// draw at MAX_SIZE, and the text is laid out up to MAX_GLYPHS bytes and MAX_WIDTH pixels,
// each with a log line.
class Label : public Image {
public:
    static constexpr int MAX_SIZE = 1024;
    static constexpr std::size_t MAX_GLYPHS = 1 << 14;
    static constexpr int MAX_WIDTH = 1 << 14;

    static constexpr LabelAntialiasMode ANTIALIAS_FULL = 0;
    static constexpr LabelAntialiasMode ANTIALIAS_NONE = 1;
    static constexpr LabelAntialiasMode ANTIALIAS_STRONG = 2;

    Label(Font* font, const String& text, int size, LabelAntialiasMode antialiasMode, bool premultiplyAlpha);
    virtual ~Label();

    // Lays the text out and renders it into a new image; ignored without a valid font.
    void setText(const String& text);
    const String& getText() const { return text; }
    // A null font is ignored. Like the settings below, it shows at the next setText. A font
    // deleted while the label uses it gives way to the hub's default font, or to none (the
    // label then draws nothing) when there is no other.
    void setFont(Font* newFont);
    Font* getFont() const { return font; }
    void setSize(int newSize);
    int getSize() const { return size; }
    void setAntialiasMode(LabelAntialiasMode mode) { antialiasMode = mode; }
    LabelAntialiasMode getAntialiasMode() const { return antialiasMode; }

    double getTextWidth() const { return width; }
    double getTextHeight() const { return height; }
    // The highest pixel above the baseline of the text.
    int getBaselineAdjust() const { return baselineAdjust; }

    void setColorForRange(const Color& color, unsigned int rangeStart, unsigned int rangeEnd);
    void clearColors();
    // The first range holding the index, else opaque white.
    Color getColorForIndex(unsigned int index) const;

    // The size the text would have: one less than the image setText makes for it.
    int getTextWidthForString(const String& text);
    int getTextHeightForString(const String& text);

    void computeStringBbox(const GlyphData& data, FT_BBox* box) const;
    void precacheGlyphs(String text, GlyphData& data);
    void renderGlyphs(const GlyphData& data);
    void drawGlyphBitmap(const FT_Bitmap* bitmap, int x, int y, const Color& color);

private:
    // The pixel box of laid-out glyphs; all 0 when there are none.
    struct TextBox {
        int minX = 0, minY = 0, maxX = 0, maxY = 0;
    };
    TextBox textBox(const GlyphData& data) const;
    bool hasValidFont() const;
    bool smoothGlyphs() const;
    // Writes one coverage value into a pixel; packed is color.getUint(), taken once by the caller.
    void drawCoverage(unsigned char* pixel, int coverage, const Color& color, uint32_t packed) const;
    void useFont(Font* newFont);
    void fontEnded(Font* ended);

    GlyphData glyphData;
    std::vector<ColorRange> colorRanges;
    int32_t yAdjust = 0;
    int32_t xAdjust = 0;
    int32_t baselineAdjust = 0;
    bool premultiplyColors;
    int32_t antialiasMode;
    int32_t size;
    String text;
    // Watched by fontWatch.
    Font* font = nullptr;
    Followed<&Label::fontEnded> fontWatch{this};
};

} // namespace Korvid
