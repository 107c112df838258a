/*
 * Gives Lua scripts images, textures and cubemaps. Most rows bind a member directly; the
 * hand-written functions above the table deal with raw memory, where a length has to be worked out
 * or checked. Bytes leave in two ways: `pixels` and `textureData` push a view on the object's own
 * memory, while `pixelsInRect` and `createKernel` push a new buffer. Bytes come in through
 * `setTextureData` and `swapIntegers`, which test the buffer's size before they use its address.
 */
#include "KorvCubemap.h"
#include "KorvEngineHeld.h"
#include "KorvImage.h"
#include "KorvScriptBinder.h"
#include "KorvScriptBytes.h"
#include "KorvScriptOwnership.h"
#include "KorvTexture.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace Korvid::Korvcore {

using namespace Script;

namespace {

// The Image functions written by hand begin with this call, so a wrong first argument is refused
// before the other arguments are looked at.
Image* imageAt(lua_State* L)
{
    return fromWord<Image>(checkHandle(L, 1, &scriptClass<Image>)->word);
}

ScriptBytes::Span pixelsOf(void* word)
{
    Image* image = fromWord<Image>(word);
    // The length is width x height x bytes per pixel: 640 x 480 at 4 bytes gives 1,228,800. The
    // factors are widened before they are multiplied, as a product of plain ints could overflow
    // for a large image.
    return {image->getPixels(),
        static_cast<std::size_t>(image->getWidth()) * static_cast<std::size_t>(image->getHeight())
            * static_cast<std::size_t>(Image::pixelSizeForType(image->getType()))};
}

// The image's own pixels, as many bytes as it holds.
int pixels(lua_State* L)
{
    // Called for its check alone: the result is dropped, as `pixelsOf` finds the image again from
    // the word it is given.
    imageAt(L);
    pushByteView(L, 1, pixelsOf);
    return 1;
}

// A new buffer of the rectangle's pixels, owned by its handle.
int pixelsInRect(lua_State* L)
{
    const Image* self = imageAt(L);
    // Arguments 2 to 5 are tested before the work starts, so the conversions inside the lambda
    // meet values that have already passed.
    for (int i = 2; i <= 5; ++i)
        checkArgument<unsigned int>(L, i);
    return guarded(L, [self](lua_State* L) {
        pushBytes(L,
            self->getPixelsInRect(argument<unsigned int>(L, 2), argument<unsigned int>(L, 3),
                argument<unsigned int>(L, 4), argument<unsigned int>(L, 5)));
        return 1;
    });
}

// A new buffer of the count and the reals of a kernel, owned by its handle; the image at 1
// is not used.
int createKernel(lua_State* L)
{
    imageAt(L);
    checkArgument<float>(L, 2);
    checkArgument<float>(L, 3);
    return guarded(L, [](lua_State* L) {
        std::vector<float> kernel = Image::createKernel(argument<float>(L, 2), argument<float>(L, 3));
        // The buffer holds bytes, so the floats are copied over unchanged: a kernel of 6 floats of
        // 4 bytes makes 24 bytes. A script that unpacks them has to use the machine's own byte
        // order.
        std::vector<unsigned char> bytes(kernel.size() * sizeof(float));
        std::memcpy(bytes.data(), kernel.data(), bytes.size());
        pushBytes(L, std::move(bytes));
        return 1;
    });
}

// Exchanges the first integers of two byte buffers.
int swapIntegers(lua_State* L)
{
    imageAt(L);
    int* integers[2];
    for (int i = 0; i < 2; ++i) {
        // Round 0 looks at argument 2 and round 1 at argument 3, so both buffers have passed
        // before either is changed.
        const ScriptBytes* bytes = checkBytes(L, 2 + i, sizeof(int), false);
        // Reading an int from an address that is not a multiple of its alignment is undefined
        // behaviour. With an alignment of 4, address 1002 leaves a remainder of 2 and the call
        // ends with an argument error.
        luaL_argcheck(L, reinterpret_cast<std::uintptr_t>(bytes->data()) % alignof(int) == 0, 2 + i,
            "the buffer does not start at an integer");
        integers[i] = reinterpret_cast<int*>(bytes->data());
    }
    Image::swap(integers[0], integers[1]);
    return 0;
}

Texture* textureAt(lua_State* L)
{
    return fromWord<Texture>(checkHandle(L, 1, &scriptClass<Texture>)->word);
}

ScriptBytes::Span textureDataOf(void* word)
{
    const Texture* texture = fromWord<Texture>(word);
    return {texture->getTextureData(), texture->getTextureDataSize()};
}

// The texture's own pixel copy, as many bytes as it holds.
int textureData(lua_State* L)
{
    textureAt(L);
    pushByteView(L, 1, textureDataOf);
    return 1;
}

// The texture takes a buffer of its own size.
int setTextureData(lua_State* L)
{
    Texture* self = textureAt(L);
    // `setTextureData` receives an address without a length, so the size has to be tested here.
    // The measure is the texture's present data size, not a number given by the script.
    const ScriptBytes* pixels = checkBytes(L, 2, self->getTextureDataSize(), false);
    return guarded(L, [=](lua_State*) {
        self->setTextureData(reinterpret_cast<char*>(pixels->data()));
        return 0;
    });
}

// Parameters are counted from zero: the fourth falls back to 0 and the fifth to 1.0. In Lua the
// image that is called is argument 1, so these are arguments 5 and 6.
constexpr auto pasteDefaults = defaults(optional<3>(0), optional<4>(1.0));

} // namespace

// Texture has no constructor row, as scripts get textures from calls such as
// `MaterialManager_createTexture`. ScriptBytes, the buffer type, has its delete row here too.
// `setPixel` is overloaded, so its row picks the form with two ints and four doubles.
const luaL_Reg imageRows[] = {
    {"Image", constructWith<Image, namesFile<0>, String>},
    {"Image_createEmpty", method<&Image::createEmpty>},
    {"Image_getType", method<&Image::getType>},
    {"Image_isLoaded", method<&Image::isLoaded>},
    {"Image_getWidth", method<&Image::getWidth>},
    {"Image_getHeight", method<&Image::getHeight>},
    {"Image_getPixels", pixels},
    {"Image_getPixelsInRect", pixelsInRect},
    {"Image_createKernel", createKernel},
    {"Image_writeBMP", method<&Image::writeBMP>},
    {"Image_setPixel", method<overload<void(int, int, double, double, double, double)>(&Image::setPixel)>},
    {"Image_getPixel", method<&Image::getPixel>},
    {"Image_swap", swapIntegers},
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
    {"Image_loadPNG", method<&Image::loadPNG, namesFile<0>>},
    {"Image_loadImage", method<&Image::loadImage, namesFile<0>>},
    {"Image_savePNG", saveMethod<&Image::savePNG>},
    {"Image_saveImage", saveMethod<&Image::saveImage>},
    {"delete_Image", destroy<Image>},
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
    {"Texture_getTextureData", textureData},
    {"Texture_getWidth", method<&Texture::getWidth>},
    {"Texture_getHeight", method<&Texture::getHeight>},
    {"delete_Texture", destroy<Texture>},
    {"Cubemap", construct<Cubemap, Texture*, Texture*, Texture*, Texture*, Texture*, Texture*>},
    {"delete_Cubemap", destroy<Cubemap>},
    {"delete_ScriptBytes", destroy<ScriptBytes>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
