#pragma once

#include "KorvResource.h"
#include "KorvString.h"

#include <cstddef>
#include <cstdint>

namespace Korvid {

class Image;

// A GPU texture that keeps its own copy of the pixel bytes, so it can be uploaded
// again at any time, and a scroll offset advanced by its scroll speed.
class Texture : public Resource {
public:
    // Copies width × height pixels of the pixel type from `pixels`, or zeros them when
    // `pixels` is null.
    Texture(unsigned int width, unsigned int height, const char* pixels, bool clamp, bool createMipmaps, int pixelType);
    ~Texture() override;

    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Bytes per pixel of a pixel type: 3 for RGB, 16 for float RGBA, else 4.
    static int pixelSizeForType(int pixelType);

    virtual void setTextureData(char* data) = 0;
    // Uploads the pixel copy to the GPU again.
    virtual void recreateFromImageData() = 0;

    int getWidth() const { return static_cast<int>(width); }
    int getHeight() const { return static_cast<int>(height); }
    char* getTextureData() const { return textureData; }
    int getPixelSize() const { return pixelSize; }
    size_t getTextureDataSize() const;

    // The file the texture was loaded from; the material manager's cache key.
    const String& getResourcePath() const { return texturePath; }
    void setResourcePath(const String& path) { texturePath = path; }

    // Takes size and pixel copy from the image; nothing is uploaded.
    void setImageData(Image* image);

    void updateScroll(int elapsedMilliseconds);
    double getScrollOffsetX() const { return scrollOffsetX; }
    double getScrollOffsetY() const { return scrollOffsetY; }

    double scrollSpeedX = 0;
    double scrollSpeedY = 0;
    // Clamp texture coordinates instead of repeating; applies at the next upload.
    bool clamp;

protected:
    // Replaces the pixel copy with `width` × `height` pixels of `pixelSize` bytes,
    // copied from `pixels` or zeroed. A size that cannot be allocated leaves an empty
    // 0 × 0 texture and a log line.
    void allocatePixels(unsigned int newWidth, unsigned int newHeight, const char* pixels);

    char* textureData = nullptr;
    int pixelSize;
    bool createMipmaps;
    unsigned int width = 0;
    unsigned int height = 0;
    String texturePath;
    double scrollOffsetX = 0;
    double scrollOffsetY = 0;
};

} // namespace Korvid
