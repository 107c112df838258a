/*
 * Checks a colour kept as four doubles, through its constructors, packed integers, hex text, HSV
 * conversion, blending and random draws. Components normally run from 0 to 1 but are not clamped
 * when set. Packed input has red in the highest byte, while getUint returns red in the lowest.
 * Many cases begin with an alpha of 0.7, which shows whether an operation leaves alpha alone.
 */
#include "KorvColor.h"
#include "KorvRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Korvid;

namespace {

struct Rgba {
    double r, g, b, a;
};

::testing::AssertionResult hasComponents(const Color& c, Rgba expected)
{
    const double tolerance = 1e-9;
    if (std::fabs(c.r - expected.r) < tolerance && std::fabs(c.g - expected.g) < tolerance
        && std::fabs(c.b - expected.b) < tolerance && std::fabs(c.a - expected.a) < tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << c.r << ", " << c.g << ", " << c.b << ", " << c.a
                                         << "), expected (" << expected.r << ", " << expected.g << ", " << expected.b
                                         << ", " << expected.a << ")";
}

// A colour whose alpha marks it, to show which operations leave alpha alone.
Color withAlpha(double alpha)
{
    return Color(0.25, 0.25, 0.25, alpha);
}

} // namespace

TEST(Color, ConstructsFromEachForm)
{
    EXPECT_TRUE(hasComponents(Color(), {1, 1, 1, 1}));
    EXPECT_TRUE(hasComponents(Color(0.1, 0.2, 0.3, 0.4), {0.1, 0.2, 0.3, 0.4}));
    // Integer arguments are divided by 255, so 51 becomes 0.2 and 510 becomes 2 without a clamp.
    // Doubles are taken as they are.
    EXPECT_TRUE(hasComponents(Color(255, 0, 51, 510), {1, 0, 0.2, 2}));
    EXPECT_TRUE(hasComponents(Color(0xFF0000FFu), {1, 0, 0, 1}));
    const Color source(0.1, 0.2, 0.3, 0.4);
    EXPECT_TRUE(hasComponents(Color(&source), {0.1, 0.2, 0.3, 0.4}));
    EXPECT_TRUE(hasComponents(Color(static_cast<const Color*>(nullptr)), {1, 1, 1, 1}));
    Color assigned;
    assigned = source;
    EXPECT_TRUE(hasComponents(assigned, {0.1, 0.2, 0.3, 0.4}));
    EXPECT_TRUE(hasComponents(Color(-0.5, 2.0, 0.0, 3.0), {-0.5, 2.0, 0, 3}));
}

TEST(Color, SettersChangeAlphaOnlyWhereTheyTakeIt)
{
    Color c = withAlpha(0.7);
    c.setColorRGB(255, 0, 51);
    EXPECT_TRUE(hasComponents(c, {1, 0, 0.2, 0.7}));
    // The top byte AB is ignored, leaving 00FF00 as red, green and blue.
    c.setColorHexRGB(0xAB00FF00u);
    EXPECT_TRUE(hasComponents(c, {0, 1, 0, 0.7}));
    c.setColorRGBA(0, 0, 0, 255);
    EXPECT_TRUE(hasComponents(c, {0, 0, 0, 1}));
    c.setColor(0.1, 0.2, 0.3, 0.4);
    EXPECT_TRUE(hasComponents(c, {0.1, 0.2, 0.3, 0.4}));
    // A null pointer changes nothing here, whereas the constructor turns null into opaque white.
    c.setColor(static_cast<const Color*>(nullptr));
    EXPECT_TRUE(hasComponents(c, {0.1, 0.2, 0.3, 0.4}));
    const Color other(0.5, 0.6, 0.7, 0.8);
    c.setColor(&other);
    EXPECT_TRUE(hasComponents(c, {0.5, 0.6, 0.7, 0.8}));
}

TEST(Color, PackedFormsRoundTrip)
{
    struct Case {
        unsigned int rgba;
        Rgba components;
        unsigned int uint;
    };
    // The two packed forms have opposite byte orders: 0x12345678 goes in with red 0x12 and comes
    // out as 0x78563412.
    const std::vector<Case> cases = {
        {0xFF0000FFu, {1, 0, 0, 1}, 0xFF0000FFu},
        {0x00FF0080u, {0, 1, 0, 128 / 255.0}, 0x8000FF00u},
        {0xFF8000C0u, {1, 128 / 255.0, 0, 192 / 255.0}, 0xC00080FFu},
        {0x12345678u, {0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0, 0x78 / 255.0}, 0x78563412u},
        {0xFFFFFFFFu, {1, 1, 1, 1}, 0xFFFFFFFFu},
        {0, {0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.rgba);
        Color color;
        color.setColorHex(c.rgba);
        EXPECT_TRUE(hasComponents(color, c.components));
        EXPECT_EQ(color.getUint(), c.uint);
    }
}

TEST(Color, GetUintTruncatesAndKeepsTheLowByte)
{
    struct Case {
        Rgba components;
        unsigned int uint;
    };
    // Each component is multiplied by 255, cut toward zero and reduced to its low byte. So 0.5
    // gives 127 (7F), 2 gives 510 and then FE, and -1 gives -255 and then 01. Infinity, NaN and
    // values far out of range give 0.
    const std::vector<Case> cases = {
        {{0.5, 0.5, 0.5, 1}, 0xFF7F7F7Fu},
        {{0.999, 0, 0, 0}, 0x000000FEu},
        {{2, 0, 0, 0}, 0x000000FEu},
        {{-1, 0, 0, 0}, 0x00000001u},
        {{-0.001, 0, 0, 0}, 0},
        {{0, 0, 0, INFINITY}, 0},
        {{NAN, 1, 0, 0}, 0x0000FF00u},
        {{1e300, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        const Rgba& k = c.components;
        SCOPED_TRACE(testing::Message() << k.r << " " << k.g << " " << k.b << " " << k.a);
        EXPECT_EQ(Color(k.r, k.g, k.b, k.a).getUint(), c.uint);
    }
}

TEST(Color, ReadsRgbaHexTextLikeStrtoul)
{
    struct Case {
        std::string text;
        unsigned int value;
    };
    // Leading blanks, a sign and a 0x prefix are accepted, and reading stops at the first
    // character that is not a hex digit. A minus sign negates within 32 bits, so -80 becomes
    // FFFFFF80. Values that need more than 32 bits become FFFFFFFF with either sign, and text
    // without digits gives 0.
    const std::vector<Case> cases = {
        {"FFFFFFFF", 0xFFFFFFFFu},
        {"80", 0x80u},
        {"ff8000c0", 0xFF8000C0u},
        {"0xFF0000FF", 0xFF0000FFu},
        {"0X10", 0x10u},
        {"  \t12", 0x12u},
        {"+7F", 0x7Fu},
        {"-1", 0xFFFFFFFFu},
        {"-80", 0xFFFFFF80u},
        {"12zz34", 0x12u},
        {"100000000", 0xFFFFFFFFu},
        {"-100000000", 0xFFFFFFFFu},
        {"", 0},
        {"zz", 0},
        {"0x", 0},
        {"-", 0},
        {"#FF0000FF", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Color color;
        color.setColorHexFromString(c.text);
        Color expected;
        expected.setColorHex(c.value);
        EXPECT_TRUE(hasComponents(color, {expected.r, expected.g, expected.b, expected.a}));
    }
}

TEST(Color, ReadsRgbHexTextLikeStrtolKeepingAlpha)
{
    struct Case {
        std::string text;
        Rgba components;
    };
    // The number is read as a signed 32-bit value and its low 24 bits are used. FF123456 is too
    // large and becomes 7FFFFFFF, hence white, while 7F123456 fits and only loses its top byte.
    // The large negative value stops at 80000000, whose low 24 bits are black, and -FF is
    // FFFFFF01.
    const std::vector<Case> cases = {
        {"00FF00", {0, 1, 0, 0.7}},
        {"0xff8000", {1, 128 / 255.0, 0, 0.7}},
        {"  -1", {1, 1, 1, 0.7}},
        {"FF123456", {1, 1, 1, 0.7}},
        {"7F123456", {0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0, 0.7}},
        {"-FFFFFFFFFF", {0, 0, 0, 0.7}},
        {"-FF", {1, 1, 1 / 255.0, 0.7}},
        {"nothing", {0, 0, 0, 0.7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Color color = withAlpha(0.7);
        color.setColorHexRGBFromString(c.text);
        EXPECT_TRUE(hasComponents(color, c.components));
    }
}

TEST(Color, ConvertsRgbToHsv)
{
    struct Case {
        Rgba rgb;
        double h, s, v;
    };
    // A negative angle is brought into range by adding a full turn: (1, 0, 0.5) gives 60 * (0 -
    // 0.5) = -30, so 330. Greys and black have no hue, and must give 0 instead of a division by
    // zero.
    const std::vector<Case> cases = {
        {{1, 0, 0, 1}, 0, 1, 1},
        {{0, 1, 0, 1}, 120, 1, 1},
        {{0, 0, 1, 1}, 240, 1, 1},
        {{1, 0, 0.5, 1}, 330, 1, 1},
        {{1, 1, 0, 1}, 60, 1, 1},
        {{0, 0.5, 0.5, 1}, 180, 1, 0.5},
        {{0.5, 0.25, 0.25, 1}, 0, 0.5, 0.5},
        {{0.3, 0.3, 0.3, 1}, 0, 0, 0.3},
        {{0, 0, 0, 1}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rgb.r << " " << c.rgb.g << " " << c.rgb.b);
        // Starts at -1, which no case expects, so an output that is left unwritten is noticed.
        double h = -1, s = -1, v = -1;
        Color::RGBtoHSV(c.rgb.r, c.rgb.g, c.rgb.b, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-9);
        EXPECT_NEAR(s, c.s, 1e-9);
        EXPECT_NEAR(v, c.v, 1e-9);
        const Color color(c.rgb.r, c.rgb.g, c.rgb.b, c.rgb.a);
        EXPECT_NEAR(color.getHue(), c.h, 1e-9);
        EXPECT_NEAR(color.getSaturation(), c.s, 1e-9);
        EXPECT_NEAR(color.getValue(), c.v, 1e-9);
    }
}

TEST(Color, SetsRgbFromHsvInEverySectorKeepingAlpha)
{
    struct Case {
        double h, s, v;
        Rgba expected;
    };
    // The rows reach all six sectors of 60 degrees. For hue 45, saturation 0.5 and value 0.8, the
    // position in the sector is 0.75: red is 0.8, blue 0.8 * 0.5 = 0.4 and green 0.8 * (1 - 0.5 *
    // 0.25) = 0.7. Without saturation the hue has no effect.
    const std::vector<Case> cases = {
        {0, 1, 1, {1, 0, 0, 0.7}},
        {30, 1, 1, {1, 0.5, 0, 0.7}},
        {90, 1, 1, {0.5, 1, 0, 0.7}},
        {120, 1, 1, {0, 1, 0, 0.7}},
        {150, 1, 1, {0, 1, 0.5, 0.7}},
        {210, 1, 1, {0, 0.5, 1, 0.7}},
        {270, 1, 1, {0.5, 0, 1, 0.7}},
        {330, 1, 0.5, {0.5, 0, 0.25, 0.7}},
        {200, 0, 0.3, {0.3, 0.3, 0.3, 0.7}},
        {45, 0.5, 0.8, {0.8, 0.7, 0.4, 0.7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << " " << c.s << " " << c.v);
        Color color = withAlpha(0.7);
        color.setColorHSV(c.h, c.s, c.v);
        EXPECT_TRUE(hasComponents(color, c.expected));
    }
}

TEST(Color, HueOutsideOneTurnWraps)
{
    const std::vector<double> hues = {360, 390, 720 + 210, -90, -360, 1e12};
    for (double hue : hues) {
        SCOPED_TRACE(hue);
        Color wrapped, expected;
        wrapped.setColorHSV(hue, 1, 1);
        // The second fmod is needed for negative hues: -90 becomes 270, and -360 becomes 0 rather
        // than 360.
        expected.setColorHSV(std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0), 1, 1);
        EXPECT_TRUE(hasComponents(wrapped, {expected.r, expected.g, expected.b, expected.a}));
    }
    Color notANumber;
    // A hue that is not a number is treated as 0, which is red at full saturation and value.
    notANumber.setColorHSV(NAN, 1, 1);
    EXPECT_TRUE(hasComponents(notANumber, {1, 0, 0, 1}));
}

TEST(Color, HsvRoundTrips)
{
    for (unsigned int hex : {0xFF336699u, 0x10E0A0FFu, 0x7F7F00FFu, 0x0000FF40u}) {
        SCOPED_TRACE(testing::Message() << std::hex << hex);
        const Color original(hex);
        // HSV holds no alpha, so it is handed over separately.
        Color rebuilt(0.0, 0.0, 0.0, original.a);
        rebuilt.setColorHSV(original.getHue(), original.getSaturation(), original.getValue());
        EXPECT_TRUE(hasComponents(rebuilt, {original.r, original.g, original.b, original.a}));
    }
}

TEST(Color, BrightnessIsTheMeanOfRgb)
{
    // The alpha of 0 does not lower the mean of 0.6.
    EXPECT_DOUBLE_EQ(Color(0.3, 0.6, 0.9, 0.0).getBrightness(), 0.6);
    EXPECT_DOUBLE_EQ(Color().getBrightness(), 1.0);
}

TEST(Color, BlendsTowardTheSecondOrTheReplacementColour)
{
    const Color white;
    const Color black(0.0, 0.0, 0.0, 1.0);
    const Color halfBlack(0.0, 0.0, 0.0, 0.5);
    const Color red(1.0, 0.0, 0.0, 0.0);
    const Color translucent(1.0, 1.0, 1.0, 0.2);
    // The colours are held by reference, so they must be named objects that outlive the table.
    struct Case {
        const Color& base;
        const Color& c2;
        ColorBlendMode mode;
        double amount;
        const Color& c3;
        Rgba expected;
    };
    // The weight is the amount times the second colour's alpha: half-transparent black at amount 1
    // moves white only halfway. The replacement mode uses the same weight but heads for the third
    // colour, so amount 0.5 gives 0.25 and green falls to 0.75. Alpha grows by the weight, as in
    // 0.2 + 0.25 = 0.45, and an opaque base stays at 1. Unknown modes return the base.
    const std::vector<Case> cases = {
        {white, black, Color::BLEND_TOWARD_COLOR, 0.5, red, {0.5, 0.5, 0.5, 1}},
        {white, black, 7, 0.5, red, {1, 1, 1, 1}},
        {white, black, -1, 0.5, red, {1, 1, 1, 1}},
        {white, halfBlack, Color::BLEND_TOWARD_COLOR, 1, red, {0.5, 0.5, 0.5, 1}},
        {white, black, Color::BLEND_TOWARD_REPLACEMENT, 0.5, red, {1, 0.5, 0.5, 1}},
        {white, halfBlack, Color::BLEND_TOWARD_REPLACEMENT, 0.5, red, {1, 0.75, 0.75, 1}},
        {translucent, black, Color::BLEND_TOWARD_COLOR, 0.25, red, {0.75, 0.75, 0.75, 0.45}},
        {translucent, black, Color::BLEND_TOWARD_COLOR, 0, red, {1, 1, 1, 0.2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " amount " << c.amount);
        const Color before = c.base;
        EXPECT_TRUE(hasComponents(c.base.blendColor(c.c2, c.mode, c.amount, c.c3), c.expected));
        // Blending returns a new colour and must leave the one it is called on unchanged.
        EXPECT_TRUE(hasComponents(c.base, {before.r, before.g, before.b, before.a}));
    }
}

TEST(Color, RandomDrawsBlueThenGreenThenRedFromTheSharedGenerator)
{
    seedRandom(1234);
    const double blue = randomInt() / 32767.0;
    const double green = randomInt() / 32767.0;
    const double red = randomInt() / 32767.0;

    // Seeding again with the same number replays the three draws taken above. A draw added or
    // reordered inside Random would break the match.
    seedRandom(1234);
    Color c = withAlpha(0.3);
    c.Random();
    EXPECT_TRUE(hasComponents(c, {red, green, blue, 1}));
    // Equal red and blue would hide a swapped draw order, so this confirms that the seed can tell
    // them apart.
    EXPECT_NE(c.r, c.b);
}
