/*
 * Exposes Color to Lua as a flat list of names and C functions, with the wrappers generated from
 * the member pointers given as template arguments. The compiler therefore checks the member, but
 * not the string beside it.
 */
#include "KorvColor.h"
#include "KorvScriptBinder.h"
#include "KorvScriptOwnership.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

namespace Korvid::Korvcore {

using namespace Script;

// Each get and set pair must name the same field as its string. The overload cast picks the
// setColor that takes four doubles, since a bare &Color::setColor would be ambiguous. The null row
// ends the list for Lua's registration loop.
const luaL_Reg colorRows[] = {
    {"Color", construct<Color, double, double, double, double>},
    {"Color_get_r", get<&Color::r>},
    {"Color_set_r", set<&Color::r>},
    {"Color_get_g", get<&Color::g>},
    {"Color_set_g", set<&Color::g>},
    {"Color_get_b", get<&Color::b>},
    {"Color_set_b", set<&Color::b>},
    {"Color_get_a", get<&Color::a>},
    {"Color_set_a", set<&Color::a>},
    {"Color_blendColor", method<&Color::blendColor>},
    {"Color_getBrightness", method<&Color::getBrightness>},
    {"Color_getHue", method<&Color::getHue>},
    {"Color_getSaturation", method<&Color::getSaturation>},
    {"Color_getUint", method<&Color::getUint>},
    {"Color_getValue", method<&Color::getValue>},
    {"Color_Random", method<&Color::Random>},
    {"Color_RGBtoHSV", function<&Color::RGBtoHSV>},
    {"Color_setColor", method<overload<void(double, double, double, double)>(&Color::setColor)>},
    {"Color_setColorHex", method<&Color::setColorHex>},
    {"Color_setColorHexFromString", method<&Color::setColorHexFromString>},
    {"Color_setColorHexRGB", method<&Color::setColorHexRGB>},
    {"Color_setColorHexRGBFromString", method<&Color::setColorHexRGBFromString>},
    {"Color_setColorHSV", method<&Color::setColorHSV>},
    {"Color_setColorRGB", method<&Color::setColorRGB>},
    {"Color_setColorRGBA", method<&Color::setColorRGBA>},
    {"delete_Color", destroy<Color>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
