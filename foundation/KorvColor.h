#pragma once

#include "KorvBase.h"
#include "KorvString.h"

namespace Korvid {

// Selects what `Color::blendColor` blends toward; any other value gives opaque white.
using ColorBlendMode = int;

// An RGBA colour with components nominally 0..1 (nothing clamps them); opaque white
// by default. Packed forms: the RGBA form keeps red in the top byte and alpha in the
// low one, the RGB form red in bits 16..23; getUint() packs red into the low byte.
class Color : public KorvBase {
public:
    static constexpr ColorBlendMode BLEND_TOWARD_COLOR = 0;
    static constexpr ColorBlendMode BLEND_TOWARD_REPLACEMENT = 1;

    Color() = default;
    Color(double r, double g, double b, double a);
    Color(int r, int g, int b, int a);
    explicit Color(unsigned int hex);
    // A null pointer gives opaque white.
    explicit Color(const Color* other);
    Color(const Color& other) = default;
    Color& operator=(const Color& other) = default;

    void setColor(double r, double g, double b, double a);
    // A null pointer changes nothing.
    void setColor(const Color* other);
    void setColorRGB(int r, int g, int b);
    void setColorRGBA(int r, int g, int b, int a);
    void setColorHex(unsigned int hex);
    void setColorHexRGB(unsigned int hex);
    // Reads hexadecimal text the way strtoul does (blanks, sign, "0x"); no digits read as 0.
    void setColorHexFromString(const String& text);
    // Reads hexadecimal text the way strtol does, saturating to the 32-bit signed range.
    void setColorHexRGBFromString(const String& text);

    // Hue in degrees, expected in [0, 360); other hues wrap into that range.
    void setColorHSV(double h, double s, double v);
    static void RGBtoHSV(double r, double g, double b, double& h, double& s, double& v);
    double getHue() const;
    double getSaturation() const;
    double getValue() const;
    double getBrightness() const;

    unsigned int getUint() const;
    void Random();
    Color blendColor(const Color& c2, ColorBlendMode mode, double amount, const Color& c3) const;

    double r = 1.0;
    double g = 1.0;
    double b = 1.0;
    double a = 1.0;
};

} // namespace Korvid
