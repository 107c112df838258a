/*
 * Reads two sides and a block of bytes from script arguments, working out the byte count before
 * the bytes are checked against it.
 */
#include "KorvTexturePixels.h"

#include "KorvScriptBinder.h"
#include "KorvTexture.h"

#include <cstdint>

#include <cstdint>

namespace Korvid::Script {

namespace {

unsigned int checkSide(lua_State* L, int index)
{
    checkArgument<int>(L, index);
    int side = argument<int>(L, index);
    luaL_argcheck(L, side >= 0, index, "a size cannot be negative");
    return static_cast<unsigned int>(side);
}

} // namespace

TexturePixels checkTexturePixels(lua_State* L, int widthIndex, int pixelType)
{
    unsigned int width = checkSide(L, widthIndex);
    unsigned int height = checkSide(L, widthIndex + 1);
    std::size_t pixelSize = static_cast<std::size_t>(Texture::pixelSizeForType(pixelType));
    // Dividing instead of multiplying keeps the test from overflowing: with a 32-bit size_t,
    // height 65536 and pixelSize 4, width may reach 16383.
    luaL_argcheck(L, height == 0 || width <= SIZE_MAX / height / pixelSize, widthIndex, "the texture is too large");
    std::size_t needed = static_cast<std::size_t>(width) * height * pixelSize;
    return TexturePixels{width, height, checkBytes(L, widthIndex + 2, needed, true)};
}

} // namespace Korvid::Script
