#pragma once

#include "KorvTexture.h"

namespace KorvTest {

// A texture without a graphics library: it keeps the pixel copy and counts uploads.
class TestTexture : public Korvid::Texture {
public:
    TestTexture(unsigned int width, unsigned int height, const char* pixels = nullptr, bool clamp = false,
        bool createMipmaps = false, int pixelType = 1)
        : Texture(width, height, pixels, clamp, createMipmaps, pixelType)
    {
    }

    void setTextureData(char*) override {}
    void recreateFromImageData() override { ++uploads; }

    bool getCreateMipmaps() const { return createMipmaps; }

    int uploads = 0;
};

} // namespace KorvTest
