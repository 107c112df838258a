/*
 * Manages a texture's CPU pixel buffer, its size and its scroll offset. The constructor and
 * setImageData both end in allocatePixels, which replaces the malloc buffer that the destructor
 * frees. pixelSize must be set before that call, since the byte count depends on it.
 */
#include "KorvTexture.h"

#include "KorvImage.h"
#include "KorvLogger.h"

#include <cstdlib>
#include <cstring>

namespace Korvid {

Texture::Texture(
    unsigned int width, unsigned int height, const char* pixels, bool clamp, bool createMipmaps, int pixelType)
    : Resource(RESOURCE_TEXTURE)
    , clamp(clamp)
    , pixelSize(pixelSizeForType(pixelType))
    , createMipmaps(createMipmaps)
{
    allocatePixels(width, height, pixels);
}

Texture::~Texture()
{
    std::free(textureData);
}

int Texture::pixelSizeForType(int pixelType)
{
    switch (pixelType) {
    case 0:
        return 3;
    case 2:
        return 16;
    default:
        return 4;
    }
}

size_t Texture::getTextureDataSize() const
{
    // Widening the first factor makes the whole product size_t: with 64 bits, 65536 x 65536 x 4
    // gives 17179869184 instead of wrapping to 0.
    return static_cast<size_t>(width) * height * static_cast<size_t>(pixelSize);
}

void Texture::allocatePixels(unsigned int newWidth, unsigned int newHeight, const char* pixels)
{
    // The old buffer goes before the copy, so pixels must not point into it.
    std::free(textureData);
    textureData = nullptr;
    width = newWidth;
    height = newHeight;
    size_t bytes = getTextureDataSize();
    // malloc(0) may give null; keep one byte so an empty texture still has a buffer.
    textureData = static_cast<char*>(std::malloc(bytes > 0 ? bytes : 1));
    if (!textureData) {
        Logger::log("Cannot allocate %u x %u texture pixels\n", newWidth, newHeight);
        // A zero size keeps the computed byte count in step with the null buffer.
        width = 0;
        height = 0;
        return;
    }
    if (pixels)
        std::memcpy(textureData, pixels, bytes);
    else
        std::memset(textureData, 0, bytes);
}

void Texture::setImageData(Image* image)
{
    pixelSize = pixelSizeForType(image->getType());
    allocatePixels(static_cast<unsigned int>(image->getWidth()), static_cast<unsigned int>(image->getHeight()),
        reinterpret_cast<const char*>(image->getPixels()));
}

void Texture::updateScroll(int elapsedMilliseconds)
{
    // Dividing by 1000.0 keeps fractions: 500 ms at speed 0.2 adds 0.1. Offsets accumulate without
    // wrapping.
    double seconds = elapsedMilliseconds / 1000.0;
    scrollOffsetX += seconds * scrollSpeedX;
    scrollOffsetY += seconds * scrollSpeedY;
}

} // namespace Korvid
