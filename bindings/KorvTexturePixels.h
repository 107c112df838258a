#pragma once

#include "KorvScriptBytes.h"

namespace Korvid::Script {

// The size and pixel bytes of a texture made from raw pixels: width and height at
// `widthIndex` and the next index, then the bytes (nil for none).
struct TexturePixels {
    unsigned int width;
    unsigned int height;
    const ScriptBytes* bytes;

    char* data() const { return bytes ? reinterpret_cast<char*>(bytes->data()) : nullptr; }
};

// Checks the size (neither side negative) and that the bytes hold width x height pixels of
// `pixelType`, raising the argument error otherwise.
TexturePixels checkTexturePixels(lua_State* L, int widthIndex, int pixelType);

} // namespace Korvid::Script
