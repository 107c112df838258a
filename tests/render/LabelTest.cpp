/*
 * Checks how Label turns text into an image: measuring, kerning, antialiasing, colour ranges and
 * the drawing of single glyph bitmaps. The fixture loads one real font for each test. The tests
 * build labels on it and look at the size and the alpha bytes of the result, since a Label can be
 * used as an Image with 4 bytes a pixel. Text is drawn when it is set, so a test that changes
 * size, colour or mode calls setText afterwards. Tests on exact glyphs depend on the font file,
 * while those of drawGlyphBitmap pass in a bitmap made by hand.
 */
#include "KorvFont.h"
#include "KorvLabel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

using namespace Korvid;

namespace {

// This file must exist on the machine that runs the tests; without it the fixture's SetUp fails
// them.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

int alphaAt(const Image& image, int x, int y)
{
    return image.getPixels()[(static_cast<size_t>(y) * image.getWidth() + x) * 4 + 3];
}

// Lists the values row by row, so for two images of the same size an index means the same pixel in
// both lists.
std::vector<int> alphas(const Image& image)
{
    std::vector<int> values;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            values.push_back(alphaAt(image, x, y));
    return values;
}

// The sizes are compared first, because memcmp reads as many bytes from b as a has.
bool samePixels(const Image& a, const Image& b)
{
    return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight()
        && std::memcmp(a.getPixels(), b.getPixels(), static_cast<size_t>(a.getWidth()) * a.getHeight() * 4) == 0;
}

// A one-row bitmap of coverage bytes or, for monochrome, bits.
FT_Bitmap bitmapOf(std::vector<unsigned char>& bytes, unsigned int width, unsigned char pixelMode)
{
    FT_Bitmap bitmap{};
    bitmap.rows = 1;
    bitmap.width = width;
    // The distance between rows in bytes. With a single row that is the whole buffer: 8 bytes for
    // 64 monochrome pixels, while width counts the pixels.
    bitmap.pitch = static_cast<int>(bytes.size());
    // The bitmap borrows this memory, so the vector must outlive it and must not be resized
    // meanwhile.
    bitmap.buffer = bytes.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = pixelMode;
    return bitmap;
}

// A label keeps a pointer to its font. The labels are local to the test bodies and so are
// destroyed before the fixture's font.
class Labels : public ::testing::Test {
protected:
    Font font{kDejaVu};

    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a font
    // that did not load.
    void SetUp() override { ASSERT_TRUE(font.isValid()); }

    // Builds a whole label to get the width, which therefore includes the extra column that
    // getTextWidthForString leaves out.
    int widthOf(const char* text, int size = 20)
    {
        Label label(&font, text, size, Label::ANTIALIAS_FULL, false);
        return label.getWidth();
    }
};

} // namespace

TEST_F(Labels, MoreGlyphsMakeWiderText)
{
    int previous = 0;
    for (const char* text : {"H", "Hi", "Hil", "Hill", "Hills"}) {
        const int width = widthOf(text);
        EXPECT_GT(width, previous) << text;
        previous = width;
    }
    EXPECT_GT(widthOf("Hills", 40), widthOf("Hills", 20));
}

// An image cannot be empty and still be valid here, so its size is 1 x 1 while the measures are 0.
// That is the same difference of one that longer texts show.
TEST_F(Labels, EmptyTextIsOneTransparentPixel)
{
    Label label(&font, "", 20, Label::ANTIALIAS_FULL, false);
    EXPECT_EQ(label.getWidth(), 1);
    EXPECT_EQ(label.getHeight(), 1);
    EXPECT_EQ(alphaAt(label, 0, 0), 0);
    EXPECT_EQ(label.getBaselineAdjust(), 0);
    EXPECT_EQ(label.getTextWidthForString(""), 0);
    EXPECT_EQ(label.getTextHeightForString(""), 0);
}

TEST_F(Labels, MeasuresAreOneLessThanTheImage)
{
    Label label(&font, "Measure me, AVAV", 18, Label::ANTIALIAS_FULL, false);
    EXPECT_EQ(label.getTextWidthForString("Measure me, AVAV"), label.getTextWidth() - 1);
    EXPECT_EQ(label.getTextHeightForString("Measure me, AVAV"), label.getTextHeight() - 1);
    EXPECT_EQ(label.getText(), String("Measure me, AVAV"));
}

// Both strings begin with T, so the second glyph would start at the same x without kerning. Only
// the pair "To" pulls it to the left.
TEST_F(Labels, KerningPairsSitCloser)
{
    Label label(&font, "", 20, Label::ANTIALIAS_FULL, false);
    GlyphData kerned, plain;
    label.precacheGlyphs("To", kerned);
    label.precacheGlyphs("Th", plain);
    ASSERT_EQ(kerned.num_glyphs, 2u);
    EXPECT_LT(kerned.positions[1].x, plain.positions[1].x);
    EXPECT_LT(widthOf("AVAVAV"), widthOf("AHAHAH"));
}

TEST_F(Labels, SpacesAndTabsAdvanceThePen)
{
    Label label(&font, "", 20, Label::ANTIALIAS_FULL, false);
    // Takes off the extra column of the image, which leaves the advance of one space.
    const int space = widthOf(" ") - 1;
    EXPECT_GT(space, 0);
    // The space's empty box sits at its pen position, so the text grows by at least its advance.
    EXPECT_GE(widthOf("ab "), widthOf("ab") + space);
    EXPECT_EQ(widthOf("ab  ") - widthOf("ab "), space);
    // A tab advances the pen by four spaces, plus the extra column. In place of a single space it
    // therefore adds three.
    EXPECT_EQ(widthOf("\t"), 4 * space + 1);
    EXPECT_EQ(widthOf("a\tb") - widthOf("a b"), 3 * space);

    GlyphData data;
    label.precacheGlyphs("a\nb", data);
    ASSERT_EQ(data.num_glyphs, 3u); // a newline is one more glyph on the line, not a line break
    EXPECT_GT(data.positions[2].x, data.positions[1].x);
    EXPECT_EQ(data.positions[2].y, 0);
}

TEST_F(Labels, BytesAreGlyphsNotUTF8)
{
    Label label(&font, "", 20, Label::ANTIALIAS_FULL, false);
    GlyphData data;
    label.precacheGlyphs("\xC3\xA9t\xC3\xA9", data); // "été" in UTF-8: five bytes, five glyphs
    EXPECT_EQ(data.num_glyphs, 5u);

    // 0xE9 is looked up as 0xFFE9, which this font lacks, so it draws the missing-glyph
    // shape like any other absent code, not U+00E9.
    ASSERT_EQ(FT_Get_Char_Index(font.getFace(), 0xFFE9), 0u);
    ASSERT_NE(FT_Get_Char_Index(font.getFace(), 0xE9), 0u);
    Label accented(&font, "\xE9", 20, Label::ANTIALIAS_FULL, false);
    // 0xFF widens to 0xFFFF in the same way, so it serves as the absent code to compare with.
    Label absent(&font, "\xFF", 20, Label::ANTIALIAS_FULL, false);
    EXPECT_TRUE(samePixels(accented, absent));
}

TEST_F(Labels, AntialiasModesDrawCoverageBitsOrNothing)
{
    Label grey(&font, "Wave", 24, Label::ANTIALIAS_FULL, false);
    Label strong(&font, "Wave", 24, Label::ANTIALIAS_STRONG, false);
    Label mono(&font, "Wave", 24, Label::ANTIALIAS_NONE, false);
    // With mode 3 the text is measured as usual but no pixel is drawn, so the image has the full
    // size and stays transparent.
    Label none(&font, "Wave", 24, 3, false);

    const std::vector<int> greyAlpha = alphas(grey);
    const std::set<int> greyLevels(greyAlpha.begin(), greyAlpha.end());
    EXPECT_GT(greyLevels.size(), 10u);

    // Must hold before the alphas are compared by index.
    ASSERT_EQ(strong.getWidth(), grey.getWidth());
    ASSERT_EQ(strong.getHeight(), grey.getHeight());
    const std::vector<int> strongAlpha = alphas(strong);
    bool stronger = false;
    for (size_t i = 0; i < greyAlpha.size(); ++i) {
        EXPECT_GE(strongAlpha[i], greyAlpha[i]);
        // Equality is allowed for single pixels, because an alpha of 0 or 255 can stay as it is.
        // At least one pixel must really be stronger.
        stronger = stronger || strongAlpha[i] > greyAlpha[i];
    }
    EXPECT_TRUE(stronger);

    const std::vector<int> monoAlpha = alphas(mono);
    // Compares whole sets, so both values must occur: an image that is blank or completely filled
    // would fail too.
    EXPECT_EQ(std::set<int>(monoAlpha.begin(), monoAlpha.end()), (std::set<int>{0, 255}));

    EXPECT_EQ(none.getWidth(), grey.getWidth());
    EXPECT_EQ(none.getHeight(), grey.getHeight());
    const std::vector<int> noneAlpha = alphas(none);
    EXPECT_EQ(std::set<int>(noneAlpha.begin(), noneAlpha.end()), (std::set<int>{0}));
}

TEST_F(Labels, ColourRangesColourTheirGlyphs)
{
    Label label(&font, "", 20, Label::ANTIALIAS_FULL, false);
    // Both ends of a range are included: 2 to 4 colours three glyphs. The ranges are set before
    // setText because they are used while drawing.
    label.setColorForRange(Color(1.0, 0.0, 0.0, 1.0), 2, 4);
    label.setColorForRange(Color(0.0, 0.0, 1.0, 1.0), 4, 5); // glyph 4 stays red: the first range wins
    label.setText("HHHHHHH");

    GlyphData data;
    label.precacheGlyphs("HHHHHHH", data);
    FT_BBox box;
    // Positions are pen positions, while image columns start at the left edge of the box, so xMin
    // is subtracted to get from one to the other.
    label.computeStringBbox(data, &box);
    // Red is the lowest byte of the packed colour, so 0x0000FF is red and 0xFF0000 blue.
    const std::vector<uint32_t> expected = {0xFFFFFF, 0xFFFFFF, 0x0000FF, 0x0000FF, 0x0000FF, 0xFF0000, 0xFFFFFF};
    // Stops at 6 of the 7 glyphs, since the middle of a glyph is worked out from the position of
    // the next one.
    for (int glyph = 0; glyph < 6; ++glyph) {
        // The middle of each H is crossed by its bar.
        const int column = (data.positions[glyph].x + data.positions[glyph + 1].x) / 2 - static_cast<int>(box.xMin);
        int coloured = 0;
        for (int y = 0; y < label.getHeight(); ++y) {
            if (alphaAt(label, column, y) == 0)
                continue;
            ++coloured;
            EXPECT_EQ(label.getPixel(column, y).getUint() & 0xFFFFFF, expected[glyph]) << "glyph " << glyph;
        }
        // Without this count a column with nothing drawn in it would pass unnoticed.
        EXPECT_GT(coloured, 0) << "glyph " << glyph;
    }

    EXPECT_EQ(label.getColorForIndex(4).getUint(), Color(1.0, 0.0, 0.0, 1.0).getUint());
    // No range covers index 9, so the default white is returned.
    EXPECT_EQ(label.getColorForIndex(9).getUint(), Color(1.0, 1.0, 1.0, 1.0).getUint());
    label.clearColors();
    EXPECT_EQ(label.getColorForIndex(4).getUint(), Color(1.0, 1.0, 1.0, 1.0).getUint());
}

TEST_F(Labels, PremultipliedColourFollowsAlpha)
{
    Label label(&font, "Oboe", 20, Label::ANTIALIAS_FULL, true);
    label.setColorForRange(Color(1.0, 0.5, 0.0, 1.0), 0, 100);
    label.setText("Oboe");
    for (int y = 0; y < label.getHeight(); ++y) {
        for (int x = 0; x < label.getWidth(); ++x) {
            const unsigned char* pixel = label.getPixels() + (y * label.getWidth() + x) * 4;
            EXPECT_EQ(pixel[0], pixel[3]);
            // Half is multiplied as 127.5, not as a byte cut to 127 beforehand. At alpha 254 that
            // gives exactly 127, where 127 * 254 / 255 would be cut to 126.
            EXPECT_EQ(pixel[1], static_cast<int>(127.5 * pixel[3] / 255.0));
            EXPECT_EQ(pixel[2], 0);
        }
    }
}

TEST_F(Labels, DejaVuSansGlyphsLandOnKnownPixels)
{
    // Monochrome "I" at 12 pixels: a one-pixel stem nine pixels tall. The image is one
    // row taller than the stem: each glyph row lands at the height of its top edge.
    Label stem(&font, "I", 12, Label::ANTIALIAS_NONE, false);
    ASSERT_EQ(stem.getWidth(), 3);
    ASSERT_EQ(stem.getHeight(), 10);
    // Rows count upwards from the bottom of the text: the bar of the T below is found in row 9 and
    // its stem under it in rows 1 to 7.
    EXPECT_EQ(stem.getBaselineAdjust(), 9);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(alphaAt(stem, x, y), x == 0 && y >= 1 ? 255 : 0) << x << "," << y;

    // Grey "T" at 12 pixels: a full bar on top, the stem below it, nothing in row 0.
    Label tee(&font, "T", 12, Label::ANTIALIAS_FULL, false);
    ASSERT_EQ(tee.getWidth(), 10);
    ASSERT_EQ(tee.getHeight(), 10);
    for (int x = 1; x <= 7; ++x)
        EXPECT_EQ(alphaAt(tee, x, 9), 255) << x;
    for (int y = 1; y <= 7; ++y) {
        // The stem covers parts of two columns: 236 + 68 = 304, about 1.2 pixels of full coverage.
        // A different font file or hinting can change these numbers.
        EXPECT_EQ(alphaAt(tee, 4, y), 236) << y;
        EXPECT_EQ(alphaAt(tee, 5, y), 68) << y;
        EXPECT_EQ(alphaAt(tee, 2, y), 0) << y;
    }
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(alphaAt(tee, x, 0), 0) << x;
    EXPECT_EQ(tee.getPixel(4, 4).getUint() & 0xFFFFFF, 0xFFFFFFu);
}

// Drawing adds coverage to the alpha already there and stops at 255: 200 twice is 400, which would
// wrap to 144 in a byte. The strong mode raises 101 to 121 and leaves 255 alone. The colour passed
// in has alpha 0, yet the result is not transparent, since alpha here comes from the coverage.
TEST_F(Labels, CoverageAccumulatesInAlphaWithoutWrapping)
{
    struct Case {
        LabelAntialiasMode mode;
        int coverage;
        int times;
        int alpha;
    };
    const std::vector<Case> cases = {
        {Label::ANTIALIAS_FULL, 200, 1, 200},
        {Label::ANTIALIAS_FULL, 200, 2, 255},
        {Label::ANTIALIAS_STRONG, 101, 1, 121},
        {Label::ANTIALIAS_STRONG, 255, 1, 255},
        {Label::ANTIALIAS_FULL, 0, 1, 0},
    };
    for (const Case& c : cases) {
        Label label(&font, " ", 20, c.mode, false); // a blank line to draw on
        std::vector<unsigned char> bytes{static_cast<unsigned char>(c.coverage)};
        const FT_Bitmap bitmap = bitmapOf(bytes, 1, FT_PIXEL_MODE_GRAY);
        for (int i = 0; i < c.times; ++i)
            label.drawGlyphBitmap(&bitmap, 2, label.getHeight(), Color(0.0, 1.0, 0.0, 0.0));
        // The y passed in counts from the other end of the image: height - y is the row written. A
        // y equal to the height lands in row 0, and y = 1 in the last row.
        EXPECT_EQ(alphaAt(label, 2, 0), c.alpha) << c.coverage << " x" << c.times;
        EXPECT_EQ(label.getPixel(2, 0).getUint() & 0xFFFFFF, 0x00FF00u); // written at coverage 0 too
    }
}

TEST_F(Labels, BitmapPixelsOutsideTheImageAreDropped)
{
    Label label(&font, "ab", 20, Label::ANTIALIAS_NONE, false);
    const std::vector<unsigned char> before(
        label.getPixels(), label.getPixels() + label.getWidth() * label.getHeight() * 4);
    // Eight bytes of 0xFF are 64 set pixels, one bit each.
    std::vector<unsigned char> bits(8, 0xFF);
    const FT_Bitmap wide = bitmapOf(bits, 64, FT_PIXEL_MODE_MONO);
    // Reaches from column -100 to -37, left of the image. The next call starts at the first column
    // past the right edge, and the third would write to row -5.
    label.drawGlyphBitmap(&wide, -100, 0, Color());
    label.drawGlyphBitmap(&wide, label.getWidth(), 1, Color());
    label.drawGlyphBitmap(&wide, 0, label.getHeight() + 5, Color());
    EXPECT_EQ(std::vector<unsigned char>(label.getPixels(), label.getPixels() + before.size()), before);

    // Starts 10 columns left of the image and ends at column 53, which reaches past this short
    // text on both sides. The part inside must still be drawn.
    label.drawGlyphBitmap(&wide, -10, 1, Color(1.0, 1.0, 1.0, 1.0));
    const int top = label.getHeight() - 1;
    for (int x = 0; x < label.getWidth(); ++x)
        EXPECT_EQ(alphaAt(label, x, top), 255);
}

TEST_F(Labels, WithoutAValidFontNothingHappens)
{
    Label orphan(nullptr, "text", 20, Label::ANTIALIAS_FULL, false);
    EXPECT_EQ(orphan.getWidth(), 0);
    EXPECT_EQ(orphan.getPixels(), nullptr);
    EXPECT_EQ(orphan.getTextWidthForString("text"), 0);
    EXPECT_EQ(orphan.getText(), String());

    // Keeps the message about the missing file out of the test output.
    testing::internal::CaptureStderr();
    Font broken("/nonexistent/font.ttf");
    testing::internal::GetCapturedStderr();
    Label label(&font, "kept", 20, Label::ANTIALIAS_FULL, false);
    const int width = label.getWidth();
    label.setFont(nullptr);
    // A null font is ignored and the old one stays. The broken font below is taken, after which
    // setText changes neither the text nor the image.
    EXPECT_EQ(label.getFont(), &font);
    label.setFont(&broken);
    label.setText("something else");
    EXPECT_EQ(label.getText(), String("kept"));
    EXPECT_EQ(label.getWidth(), width);
    EXPECT_EQ(label.getTextHeightForString("kept"), 0);
}

TEST_F(Labels, SettingsShowAtTheNextText)
{
    Label label(&font, "Size", 12, Label::ANTIALIAS_FULL, false);
    const int small = label.getWidth();
    label.setSize(30);
    EXPECT_EQ(label.getSize(), 30);
    // setSize stores the number but does not redraw. Setting the same text again is enough to
    // apply it, so setText must not return early when the text is unchanged.
    EXPECT_EQ(label.getWidth(), small);
    label.setText("Size");
    EXPECT_GT(label.getWidth(), small);

    label.setAntialiasMode(Label::ANTIALIAS_NONE);
    EXPECT_EQ(label.getAntialiasMode(), Label::ANTIALIAS_NONE);
    label.setText("Size");
    const std::vector<int> monoAlpha = alphas(label);
    EXPECT_EQ(std::set<int>(monoAlpha.begin(), monoAlpha.end()), (std::set<int>{0, 255}));

    // At size 0 there is nothing to draw, and the label falls back to the 1 x 1 image of an empty
    // text.
    label.setSize(0);
    label.setText("Size");
    EXPECT_EQ(label.getWidth(), 1);
    EXPECT_EQ(label.getHeight(), 1);
}
