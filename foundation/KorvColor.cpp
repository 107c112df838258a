/*
 * Converts colours between packed integers, hexadecimal text, HSV and four double components, and
 * blends them. The setters end in the four-double setColor, and integer and text forms are divided
 * by 255 on the way there, while getUint scales back and truncates. The HSV getters store nothing:
 * each call runs RGBtoHSV on the current r, g and b. Setters without an alpha argument pass the
 * current a through.
 */
#include "KorvColor.h"

#include "KorvRandom.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace Korvid {

namespace {

// The mask lets callers shift without trimming: 0xFF800000 >> 16 is 0xFF80, and only 0x80 counts.
double byteToComponent(unsigned int byte)
{
    return (byte & 0xFFu) / 255.0;
}

// No mask or clamp here, so 510 gives 2.0 and a negative value stays negative.
double intToComponent(int value)
{
    return value / 255.0;
}

// (component x 255) truncated toward zero, keeping the low 8 bits of that integer.
unsigned int componentToByte(double component)
{
    const double scaled = std::trunc(component * 255.0);
    if (!std::isfinite(scaled))
        return 0;
    // Reduced while still a double, since converting an out-of-range double to unsigned is
    // undefined. 1.5 scales to 382 and gives 126; -0.5 scales to -127 and gives 129.
    double low = std::fmod(scaled, 256.0);
    if (low < 0)
        low += 256.0;
    return static_cast<unsigned int>(low);
}

long long readHex(const String& text)
{
    return std::strtoll(text.c_str(), nullptr, 16);
}

// strtoul on 32 bits: a negative number wraps, a magnitude beyond 32 bits saturates.
std::uint32_t readUnsignedHex32(const String& text)
{
    const long long value = readHex(text);
    const long long limit = std::numeric_limits<std::uint32_t>::max();
    if (value > limit || value < -limit)
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

// Saturation shows in the colour: "80000000" becomes 0x7FFFFFFF, whose low 24 bits setColorHexRGB
// reads as white.
std::int32_t readSignedHex32(const String& text)
{
    const long long value = readHex(text);
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

double wrapHue(double h)
{
    if (!std::isfinite(h))
        return 0.0;
    const double wrapped = std::fmod(h, 360.0);
    return wrapped < 0 ? wrapped + 360.0 : wrapped;
}

} // namespace

Color::Color(double r, double g, double b, double a)
    : r(r)
    , g(g)
    , b(b)
    , a(a)
{
}

// Integer arguments are steps of 1/255, so Color(1, 1, 1, 1) is nearly black and nearly
// transparent, while Color(1.0, 1.0, 1.0, 1.0) is opaque white.
Color::Color(int r, int g, int b, int a)
{
    setColorRGBA(r, g, b, a);
}

Color::Color(unsigned int hex)
{
    setColorHex(hex);
}

Color::Color(const Color* other)
{
    setColor(other);
}

void Color::setColor(double r, double g, double b, double a)
{
    this->r = r;
    this->g = g;
    this->b = b;
    this->a = a;
}

void Color::setColor(const Color* other)
{
    if (other)
        setColor(other->r, other->g, other->b, other->a);
}

void Color::setColorRGB(int r, int g, int b)
{
    setColor(intToComponent(r), intToComponent(g), intToComponent(b), a);
}

void Color::setColorRGBA(int r, int g, int b, int a)
{
    setColor(intToComponent(r), intToComponent(g), intToComponent(b), intToComponent(a));
}

void Color::setColorHex(unsigned int hex)
{
    setColor(byteToComponent(hex >> 24), byteToComponent(hex >> 16), byteToComponent(hex >> 8), byteToComponent(hex));
}

void Color::setColorHexRGB(unsigned int hex)
{
    setColor(byteToComponent(hex >> 16), byteToComponent(hex >> 8), byteToComponent(hex), a);
}

void Color::setColorHexFromString(const String& text)
{
    setColorHex(readUnsignedHex32(text));
}

void Color::setColorHexRGBFromString(const String& text)
{
    setColorHexRGB(static_cast<std::uint32_t>(readSignedHex32(text)));
}

void Color::setColorHSV(double h, double s, double v)
{
    if (s == 0) {
        setColor(v, v, v, a);
        return;
    }
    double sector = std::trunc(h / 60.0);
    // The negated test also catches NaN, which wrapHue turns into 0. Hue 420 gives sector 7, wraps
    // to 60 and lands in sector 1.
    if (!(sector >= 0 && sector <= 5)) {
        h = wrapHue(h);
        sector = std::trunc(h / 60.0);
    }
    // f is the position inside the 60-degree sector. Hue 90, s 0.5, v 0.8: sector 1, f 0.5, p 0.4,
    // q 0.6, so the result is (0.6, 0.8, 0.4).
    const double f = h / 60.0 - sector;
    const double p = v * (1 - s);
    const double q = v * (1 - s * f);
    const double t = v * (1 - s * (1 - f));
    switch (static_cast<int>(sector)) {
    case 0:
        setColor(v, t, p, a);
        break;
    case 1:
        setColor(q, v, p, a);
        break;
    case 2:
        setColor(p, v, t, a);
        break;
    case 3:
        setColor(p, q, v, a);
        break;
    case 4:
        setColor(t, p, v, a);
        break;
    default:
        setColor(v, p, q, a);
        break;
    }
}

void Color::RGBtoHSV(double r, double g, double b, double& h, double& s, double& v)
{
    v = std::fmax(r, std::fmax(g, b));
    const double m = std::fmin(r, std::fmin(g, b));
    h = 0;
    s = 0;
    if (v == 0)
        return;
    s = (v - m) / v;
    // Grey stops here, as d would be 0 in the divisions below.
    if (s == 0)
        return;
    const double d = v - m;
    // Ties go to red first, then green: magenta (1, 0, 1) gives -1, then -60, and ends at 300.
    if (r == v)
        h = (g - b) / d;
    else if (g == v)
        h = 2 + (b - r) / d;
    else
        h = 4 + (r - g) / d;
    h *= 60;
    if (h < 0)
        h += 360;
}

double Color::getHue() const
{
    double h, s, v;
    RGBtoHSV(r, g, b, h, s, v);
    return h;
}

double Color::getSaturation() const
{
    double h, s, v;
    RGBtoHSV(r, g, b, h, s, v);
    return s;
}

double Color::getValue() const
{
    double h, s, v;
    RGBtoHSV(r, g, b, h, s, v);
    return v;
}

double Color::getBrightness() const
{
    return (r + g + b) / 3;
}

unsigned int Color::getUint() const
{
    return componentToByte(r) | componentToByte(g) << 8 | componentToByte(b) << 16 | componentToByte(a) << 24;
}

void Color::Random()
{
    b = randomFraction();
    g = randomFraction();
    r = randomFraction();
    a = 1;
}

Color Color::blendColor(const Color& c2, ColorBlendMode mode, double amount, const Color& c3) const
{
    Color result;
    if (mode != BLEND_TOWARD_COLOR && mode != BLEND_TOWARD_REPLACEMENT)
        return result;
    const Color& toward = mode == BLEND_TOWARD_COLOR ? c2 : c3;
    // The weight uses c2's alpha even when blending toward c3. With amount 0.5, c2.a 0.5 and a
    // 0.25, f is 0.25, the colour moves a quarter of the way and alpha becomes 0.5.
    const double f = amount * c2.a;
    const double alpha = a + f;
    result.setColor(
        r * (1 - f) + toward.r * f, g * (1 - f) + toward.g * f, b * (1 - f) + toward.b * f, alpha > 1 ? 1 : alpha);
    return result;
}

} // namespace Korvid
