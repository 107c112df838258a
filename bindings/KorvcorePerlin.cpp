/*
 * Makes the Perlin noise generator available to Lua, from construction through sampling to
 * deletion.
 */
#include "KorvPerlin.h"
#include "KorvScriptBinder.h"
#include "KorvScriptOwnership.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

namespace Korvid::Korvcore {

using namespace Script;

// The constructor's four arguments have no defaults; their order is int, double, double, int.
const luaL_Reg perlinRows[] = {
    {"Perlin", construct<Perlin, int, double, double, int>},
    {"Perlin_Get", method<&Perlin::Get>},
    {"Perlin_Get2D", method<&Perlin::Get2D>},
    {"Perlin_Get2DTiledX", method<&Perlin::Get2DTiledX>},
    {"Perlin_Get3D", method<&Perlin::Get3D>},
    {"delete_Perlin", destroy<Perlin>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
