/*
 * Lays out one line of text as FreeType glyphs and draws it into the image that the label itself
 * is. setText runs the whole path: precacheGlyphs loads and places the glyphs, textBox measures
 * them, createEmpty makes a buffer to fit, and renderGlyphs turns each glyph into a bitmap that
 * drawGlyphBitmap and drawCoverage put into the pixels. The measuring calls share layout and box
 * but use a glyph store of their own, so the label's picture stays as it is.
 */
#include "KorvLabel.h"

#include "KorvCoreServices.h"
#include "KorvCountCap.h"
#include "KorvFont.h"
#include "KorvFontManager.h"
#include "KorvLogger.h"

#include <algorithm>
#include <cmath>

namespace Korvid {

namespace {

constexpr unsigned char kTab = 9;
constexpr unsigned char kSpace = 32;

// A byte of the text as a character code: sign-extended to 16 bits, so bytes 128..255
// become 0xFF80..0xFFFF.
FT_ULong characterCode(unsigned char byte)
{
    // The step through uint16_t stops the sign from filling the whole FT_ULong: byte 0xE9 gives
    // 0xFFE9, while byte 65 stays 65.
    return static_cast<uint16_t>(static_cast<int16_t>(static_cast<signed char>(byte)));
}

// The coverage (0..255) of bitmap pixel (column, row), row 0 at the top; -1 for bitmap
// kinds a label cannot draw.
int coverageAt(const FT_Bitmap& bitmap, unsigned int column, unsigned int row)
{
    const int pitch = bitmap.pitch;
    const unsigned char* line = pitch >= 0 ? bitmap.buffer + static_cast<size_t>(row) * pitch
                                           : bitmap.buffer + static_cast<size_t>(bitmap.rows - 1 - row) * -pitch;
    switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
        // Eight pixels share a byte, the leftmost in the highest bit: column 10 is bit 5 of byte
        // 1.
        return (line[column >> 3] >> (7 - (column & 7))) & 1 ? 255 : 0;
    case FT_PIXEL_MODE_GRAY:
        return line[column];
    default:
        return -1;
    }
}

unsigned char scaledByte(double value)
{
    // Written as a negation so that NaN gives 0 too; the conversion below is undefined for values
    // a byte cannot hold.
    if (!(value > 0.0))
        return 0;
    return value >= 255.0 ? 255 : static_cast<unsigned char>(value);
}

} // namespace

// ---- GlyphData and ColorRange

GlyphData::~GlyphData()
{
    clearData();
}

void GlyphData::clearData()
{
    for (FT_Glyph glyph : glyphs)
        if (glyph)
            FT_Done_Glyph(glyph);
    glyphs.clear();
    positions.clear();
    num_glyphs = 0;
    trailingAdvance = 0;
}

uint32_t GlyphData::laidOut() const
{
    return static_cast<uint32_t>(std::min<size_t>({num_glyphs, glyphs.size(), positions.size()}));
}

ColorRange::ColorRange(const Color& color, uint32_t rangeStart, uint32_t rangeEnd)
    : color(color)
    , rangeStart(rangeStart)
    , rangeEnd(rangeEnd)
{
}

// ---- Label

Label::Label(Font* font, const String& text, int size, LabelAntialiasMode antialiasMode, bool premultiplyAlpha)
    : premultiplyColors(premultiplyAlpha)
    , antialiasMode(antialiasMode)
    , size(cappedCount(size, MAX_SIZE, "Label size"))
{
    // The font comes first because setText does nothing without a valid one, and the type must be
    // RGBA because drawCoverage writes four bytes per pixel.
    useFont(font);
    setPixelType(IMAGE_RGBA);
    setText(text);
}

Label::~Label() = default;

bool Label::hasValidFont() const
{
    return font && font->isValid();
}

bool Label::smoothGlyphs() const
{
    return antialiasMode == ANTIALIAS_FULL || antialiasMode == ANTIALIAS_STRONG;
}

void Label::setSize(int newSize)
{
    size = cappedCount(newSize, MAX_SIZE, "Label size");
}

void Label::setFont(Font* newFont)
{
    if (newFont)
        useFont(newFont);
}

void Label::useFont(Font* newFont)
{
    // The glyphs laid out last belong to the font's library: they go while it lives.
    glyphData.clearData();
    fontWatch.unwatch(font);
    font = newFont;
    fontWatch.watch(font);
}

void Label::fontEnded(Font*)
{
    // The hub may already be gone, and the font it offers may be the very one that is ending;
    // either way the label is left without a font. Text and pixels stay until the next setText.
    const CoreServices* hub = CoreServices::existingInstance();
    Font* fallback = hub ? hub->getFontManager()->getFontByName(String()) : nullptr;
    useFont(fallback && !fallback->isEnding() ? fallback : nullptr);
}

void Label::setColorForRange(const Color& color, unsigned int rangeStart, unsigned int rangeEnd)
{
    colorRanges.emplace_back(color, rangeStart, rangeEnd);
}

void Label::clearColors()
{
    colorRanges.clear();
}

Color Label::getColorForIndex(unsigned int index) const
{
    for (const ColorRange& range : colorRanges)
        if (range.rangeStart <= index && index <= range.rangeEnd)
            return range.color;
    return Color(1.0, 1.0, 1.0, 1.0);
}

void Label::setText(const String& newText)
{
    if (!hasValidFont())
        return;
    text = newText;
    precacheGlyphs(text, glyphData);
    const TextBox box = textBox(glyphData);
    yAdjust = box.minY;
    xAdjust = box.minX;
    baselineAdjust = box.maxY;
    // The box leaves out the advance of a closing space or tab, so it is added. With minX 1, maxX
    // 40 and trailingAdvance 6 the image is 46 pixels wide; empty text has a zero box and gives a
    // 1 x 1 image.
    createEmpty(box.maxX + glyphData.trailingAdvance - box.minX + 1, box.maxY - box.minY + 1);
    renderGlyphs(glyphData);
}

int Label::getTextWidthForString(const String& measured)
{
    if (!hasValidFont())
        return 0;
    GlyphData data;
    precacheGlyphs(measured, data);
    const TextBox box = textBox(data);
    return box.maxX + data.trailingAdvance - box.minX;
}

int Label::getTextHeightForString(const String& measured)
{
    if (!hasValidFont())
        return 0;
    GlyphData data;
    precacheGlyphs(measured, data);
    const TextBox box = textBox(data);
    return box.maxY - box.minY;
}

// ---- Layout

void Label::precacheGlyphs(String layoutText, GlyphData& data)
{
    data.clearData();
    const size_t count = cappedCount(layoutText.size(), MAX_GLYPHS, "Label glyphs");
    data.glyphs.assign(count, nullptr);
    data.positions.assign(count, GlyphPosition());
    if (!hasValidFont() || size < 1)
        return;
    FT_Face face = font->getFace();
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0)
        return;
    const bool kerning = FT_HAS_KERNING(face);
    const FT_Int32 loadFlags = smoothGlyphs() ? FT_LOAD_TARGET_LIGHT : FT_LOAD_DEFAULT;

    int pen = 0;
    FT_UInt previous = 0;
    for (size_t i = 0; i < count; ++i) {
        // The test runs before a glyph is placed, so the last one may still reach past MAX_WIDTH;
        // the glyphs laid out so far are kept.
        if (pen > MAX_WIDTH) {
            Logger::log("Label text cut at %d pixels\n", MAX_WIDTH);
            break;
        }
        const unsigned char byte = static_cast<unsigned char>(layoutText[i]);
        const bool tab = byte == kTab;
        const FT_UInt index = FT_Get_Char_Index(face, tab ? kSpace : characterCode(byte));
        if (kerning && previous != 0 && index != 0) {
            FT_Vector delta;
            // FreeType gives distances in 26.6 fixed point, 64 units to the pixel: a kerning of
            // -128 moves the pen back 2 pixels.
            if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &delta) == 0)
                pen += static_cast<int>(delta.x >> 6);
        }
        // Written before the load: if that fails, num_glyphs stays and the next glyph reuses the
        // slot. Glyphs and positions remain paired, but later indices no longer match the bytes.
        data.positions[data.num_glyphs] = GlyphPosition{pen, 0};

        FT_Glyph glyph = nullptr;
        if (FT_Load_Glyph(face, index, loadFlags) != 0 || FT_Get_Glyph(face->glyph, &glyph) != 0)
            continue;
        const int advance = static_cast<int>(face->glyph->advance.x >> 6) * (tab ? 4 : 1);
        // A space has no ink for textBox to measure, so the advance of a closing one is
        // remembered. A tab is a space of four times the advance: 24 pixels where a space takes 6.
        if (i + 1 == count && (tab || byte == kSpace))
            data.trailingAdvance = advance;
        pen += advance;
        data.glyphs[data.num_glyphs++] = glyph;
        previous = index;
    }
}

Label::TextBox Label::textBox(const GlyphData& data) const
{
    // Starts inside out so that the first glyph sets all four sides; if there is none, maxX is
    // still below minX and the result is the zero box.
    TextBox box{32000, 32000, -32000, -32000};
    const uint32_t count = data.laidOut();
    for (uint32_t i = 0; i < count; ++i) {
        if (!data.glyphs[i])
            continue;
        FT_BBox glyphBox;
        FT_Glyph_Get_CBox(data.glyphs[i], FT_GLYPH_BBOX_PIXELS, &glyphBox);
        const GlyphPosition& position = data.positions[i];
        box.minX = std::min(box.minX, static_cast<int>(glyphBox.xMin) + position.x);
        box.minY = std::min(box.minY, static_cast<int>(glyphBox.yMin) + position.y);
        box.maxX = std::max(box.maxX, static_cast<int>(glyphBox.xMax) + position.x);
        box.maxY = std::max(box.maxY, static_cast<int>(glyphBox.yMax) + position.y);
    }
    if (box.maxX < box.minX)
        return TextBox();
    return box;
}

void Label::computeStringBbox(const GlyphData& data, FT_BBox* box) const
{
    const TextBox pixels = textBox(data);
    box->xMin = pixels.minX;
    box->yMin = pixels.minY;
    box->xMax = static_cast<FT_Pos>(pixels.maxX) + data.trailingAdvance;
    box->yMax = pixels.maxY;
}

// ---- Rendering

void Label::renderGlyphs(const GlyphData& data)
{
    if (!smoothGlyphs() && antialiasMode != ANTIALIAS_NONE)
        return;
    const FT_Render_Mode renderMode = smoothGlyphs() ? FT_RENDER_MODE_LIGHT : FT_RENDER_MODE_MONO;
    const uint32_t count = data.laidOut();
    for (uint32_t i = 0; i < count; ++i) {
        FT_Glyph rendered = nullptr;
        // Rendering replaces the glyph it is given, so it gets a copy and the outline in data can
        // be drawn again. The copy is released below whether or not it became a bitmap.
        if (FT_Glyph_Copy(data.glyphs[i], &rendered) != 0)
            continue;
        // The origin is in 1/64 pixels: pen position 10 becomes 640. It shifts the outline, so the
        // left and top of the rendered bitmap already include the position.
        FT_Vector origin{static_cast<FT_Pos>(data.positions[i].x) * 64, static_cast<FT_Pos>(data.positions[i].y) * 64};
        if (FT_Glyph_To_Bitmap(&rendered, renderMode, &origin, 1) == 0) {
            const FT_BitmapGlyph bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(rendered);
            // y counts down from the top edge, 1 being the top row. With yAdjust -3, height 14 and
            // top 10 it is 1, and drawGlyphBitmap puts the first bitmap row on image row 13, the
            // highest.
            drawGlyphBitmap(&bitmapGlyph->bitmap, bitmapGlyph->left - xAdjust, yAdjust + height - bitmapGlyph->top,
                getColorForIndex(i));
        }
        FT_Done_Glyph(rendered);
    }
}

void Label::drawGlyphBitmap(const FT_Bitmap* bitmap, int x, int y, const Color& color)
{
    if (!pixels || (!smoothGlyphs() && antialiasMode != ANTIALIAS_NONE))
        return;
    const uint32_t packed = color.getUint();
    for (unsigned int k = 0; k < bitmap->rows; ++k) {
        const long long row = static_cast<long long>(height) - y - k;
        if (row < 0 || row >= height)
            continue;
        for (unsigned int j = 0; j < bitmap->width; ++j) {
            const long long column = static_cast<long long>(x) + j;
            if (column < 0 || column >= width)
                continue;
            const int coverage = coverageAt(*bitmap, j, k);
            // All pixels of a bitmap are of one kind, so the first refusal ends the glyph.
            if (coverage < 0)
                return;
            drawCoverage(
                pixels.get() + pixelOffset(static_cast<int>(column), static_cast<int>(row)), coverage, color, packed);
        }
    }
}

// One bitmap pixel onto one image pixel: monochrome replaces the pixel, the grey modes
// add coverage to its alpha and write the colour.
void Label::drawCoverage(unsigned char* pixel, int coverage, const Color& color, uint32_t packed) const
{
    if (antialiasMode == ANTIALIAS_NONE) {
        const bool set = coverage >= 128;
        for (int channel = 0; channel < 3; ++channel)
            pixel[channel] = set ? static_cast<unsigned char>(packed >> (8 * channel)) : 0;
        pixel[3] = set ? 255 : 0;
        return;
    }
    const double factor = antialiasMode == ANTIALIAS_STRONG ? 1.2 : 1.0;
    // Overlapping glyphs add up, to 255 at most: alpha 100 and coverage 100 give 220 in strong
    // mode. The colour's own alpha plays no part.
    const int alpha = std::min(255, static_cast<int>(pixel[3] + factor * coverage));
    pixel[3] = static_cast<unsigned char>(alpha);
    if (!premultiplyColors) {
        for (int channel = 0; channel < 3; ++channel)
            pixel[channel] = static_cast<unsigned char>(packed >> (8 * channel));
        return;
    }
    const double components[3] = {color.r, color.g, color.b};
    // Each component is scaled by the new alpha: 0.5 at alpha 128 gives 64.
    for (int channel = 0; channel < 3; ++channel)
        pixel[channel] = scaledByte(std::trunc(components[channel] * 255.0 * alpha / 255.0));
}

} // namespace Korvid
