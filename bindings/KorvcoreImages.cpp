#include "KorvImage.h"
#include "KorvMaterialManager.h"
#include "KorvScriptBinder.h"
#include "KorvScriptBytes.h"
#include "KorvTexture.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

#include <cstring>

namespace Korvid::Korvcore {

using namespace Script;

namespace {

// A new buffer of the rectangle's pixels, owned by its handle.
int pixelsInRect(lua_State* L)
{
    checkHandle(L, 1, &scriptClass<Image>);
    for (int i = 2; i <= 5; ++i)
        checkArgument<unsigned int>(L, i);
    const Image* self = fromWord<Image>(Detail::wordAt(L, 1));
    pushBytes(L,
        self->getPixelsInRect(argument<unsigned int>(L, 2), argument<unsigned int>(L, 3), argument<unsigned int>(L, 4),
            argument<unsigned int>(L, 5)));
    return 1;
}

// A new buffer of the count and the reals of a kernel, owned by its handle; the image at 1
// is not used.
int createKernel(lua_State* L)
{
    checkHandle(L, 1, &scriptClass<Image>);
    checkArgument<float>(L, 2);
    checkArgument<float>(L, 3);
    std::vector<float> kernel = Image::createKernel(argument<float>(L, 2), argument<float>(L, 3));
    std::vector<unsigned char> bytes(kernel.size() * sizeof(float));
    std::memcpy(bytes.data(), kernel.data(), bytes.size());
    pushBytes(L, std::move(bytes));
    return 1;
}

// The texture copies width x height pixels of the pixel type from the buffer: it must hold
// that many bytes (nil gives zero bytes).
int createTexture(lua_State* L)
{
    checkHandle(L, 1, &scriptClass<MaterialManager>);
    checkArgument<int>(L, 2);
    checkArgument<int>(L, 3);
    int width = argument<int>(L, 2), height = argument<int>(L, 3);
    luaL_argcheck(L, width >= 0, 2, "a size cannot be negative");
    luaL_argcheck(L, height >= 0, 3, "a size cannot be negative");
    bool clamp = lua_type(L, 5) == LUA_TBOOLEAN && lua_toboolean(L, 5);
    bool mipmaps = lua_type(L, 6) != LUA_TBOOLEAN || lua_toboolean(L, 6);
    int pixelType = lua_isnumber(L, 7) ? argument<int>(L, 7) : Image::IMAGE_RGBA;
    std::size_t needed = static_cast<std::size_t>(width) * static_cast<std::size_t>(height)
        * static_cast<std::size_t>(Texture::pixelSizeForType(pixelType));
    const ScriptBytes* pixels = checkBytes(L, 4, needed, true);
    MaterialManager* self = fromWord<MaterialManager>(Detail::wordAt(L, 1));
    return guarded(L, [=](lua_State* L) {
        char* data = pixels ? const_cast<char*>(reinterpret_cast<const char*>(pixels->bytes.data())) : nullptr;
        return pushResult(L, self->createTexture(width, height, data, clamp, mipmaps, pixelType));
    });
}

// The texture takes a buffer of its own size.
int setTextureData(lua_State* L)
{
    Texture* self = fromWord<Texture>(checkHandle(L, 1, &scriptClass<Texture>)->word);
    const ScriptBytes* pixels = checkBytes(L, 2, self->getTextureDataSize(), false);
    return guarded(L, [=](lua_State*) {
        self->setTextureData(const_cast<char*>(reinterpret_cast<const char*>(pixels->bytes.data())));
        return 0;
    });
}

constexpr auto pasteDefaults = defaults(optional<3>(0), optional<4>(1.0));
constexpr auto textureDefaults = defaults(optional<1>(false), optional<2>(true));
constexpr auto newTextureDefaults = defaults(optional<2>(false), optional<3>(true), optional<4>(Image::IMAGE_RGBA));

} // namespace

const luaL_Reg imageRows[] = {
    {"Image", construct<Image, String>},
    {"Image_createEmpty", method<&Image::createEmpty>},
    {"Image_setPixelType", method<&Image::setPixelType>},
    {"Image_getType", method<&Image::getType>},
    {"Image_isLoaded", method<&Image::isLoaded>},
    {"Image_getWidth", method<&Image::getWidth>},
    {"Image_getHeight", method<&Image::getHeight>},
    {"Image_getPixels", method<overload<unsigned char*()>(&Image::getPixels)>},
    {"Image_getPixelsInRect", pixelsInRect},
    {"Image_createKernel", createKernel},
    {"Image_writeBMP", method<&Image::writeBMP>},
    {"Image_setPixel", method<overload<void(int, int, double, double, double, double)>(&Image::setPixel)>},
    {"Image_getPixel", method<&Image::getPixel>},
    {"Image_fill", method<&Image::fill>},
    {"Image_drawRect", method<&Image::drawRect>},
    {"Image_line", method<&Image::line>},
    {"Image_lineTo", method<&Image::lineTo>},
    {"Image_move", method<&Image::move>},
    {"Image_moveTo", method<&Image::moveTo>},
    {"Image_getBrushX", method<&Image::getBrushX>},
    {"Image_getBrushY", method<&Image::getBrushY>},
    {"Image_pasteImage", method<&Image::pasteImage, pasteDefaults>},
    {"Image_multiply", method<&Image::multiply>},
    {"Image_darken", method<&Image::darken>},
    {"Image_lighten", method<&Image::lighten>},
    {"Image_premultiplyAlpha", method<&Image::premultiplyAlpha>},
    {"Image_fastBlurHor", method<&Image::fastBlurHor>},
    {"Image_fastBlurVert", method<&Image::fastBlurVert>},
    {"Image_fastBlur", method<&Image::fastBlur>},
    {"Image_gaussianBlur", method<&Image::gaussianBlur>},
    {"Image_perlinNoise", method<&Image::perlinNoise>},
    {"Image_loadPNG", method<&Image::loadPNG>},
    {"Image_loadImage", method<&Image::loadImage>},
    {"Image_savePNG", method<&Image::savePNG>},
    {"Image_saveImage", method<&Image::saveImage>},
    {"delete_Image", destroy<Image>},
    {"MaterialManager", construct<MaterialManager>},
    {"MaterialManager_get_premultiplyAlphaOnLoad", get<&MaterialManager::premultiplyAlphaOnLoad>},
    {"MaterialManager_set_premultiplyAlphaOnLoad", set<&MaterialManager::premultiplyAlphaOnLoad>},
    {"MaterialManager_createTexture", createTexture},
    {"MaterialManager_createNewTexture", method<&MaterialManager::createNewTexture, newTextureDefaults>},
    {"MaterialManager_createTextureFromImage", method<&MaterialManager::createTextureFromImage, textureDefaults>},
    {"MaterialManager_createTextureFromFile", method<&MaterialManager::createTextureFromFile, textureDefaults>},
    {"MaterialManager_deleteTexture", method<&MaterialManager::deleteTexture>},
    {"MaterialManager_getTextureByResourcePath", method<&MaterialManager::getTextureByResourcePath>},
    {"delete_MaterialManager", destroy<MaterialManager>},
    {"Texture_get_scrollSpeedX", get<&Texture::scrollSpeedX>},
    {"Texture_set_scrollSpeedX", set<&Texture::scrollSpeedX>},
    {"Texture_get_scrollSpeedY", get<&Texture::scrollSpeedY>},
    {"Texture_set_scrollSpeedY", set<&Texture::scrollSpeedY>},
    {"Texture_get_clamp", get<&Texture::clamp>},
    {"Texture_set_clamp", set<&Texture::clamp>},
    {"Texture_setTextureData", setTextureData},
    {"Texture_recreateFromImageData", method<&Texture::recreateFromImageData>},
    {"Texture_getScrollOffsetX", method<&Texture::getScrollOffsetX>},
    {"Texture_getScrollOffsetY", method<&Texture::getScrollOffsetY>},
    {"Texture_setImageData", method<&Texture::setImageData>},
    {"Texture_updateScroll", method<&Texture::updateScroll>},
    {"Texture_setResourcePath", method<&Texture::setResourcePath>},
    {"Texture_getResourcePath", method<&Texture::getResourcePath>},
    {"Texture_getTextureData", method<&Texture::getTextureData>},
    {"Texture_getWidth", method<&Texture::getWidth>},
    {"Texture_getHeight", method<&Texture::getHeight>},
    {"delete_Texture", destroy<Texture>},
    {"delete_ScriptBytes", destroy<ScriptBytes>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
