#pragma once

#include "KorvTexture.h"

#include <cstdint>

namespace Korvid {

// The OpenGL form of a texture: a GL texture object built from the pixel copy, and
// for render targets the framebuffer that draws into it.
class OpenGLTexture : public Texture {
public:
    // Framebuffer name of a texture that has none.
    static constexpr uint32_t NO_FRAMEBUFFER = 999999;

    // Builds the texture and uploads it at once with the filtering mode.
    OpenGLTexture(unsigned int width, unsigned int height, const char* pixels, bool clamp, bool createMipmaps,
        int filteringMode, int pixelType);
    // A render-target texture: a zeroed RGBA copy and no GL objects until setGLInfo.
    OpenGLTexture(unsigned int width, unsigned int height);
    ~OpenGLTexture() override;

    // Ignored: the pixel copy changes only through setImageData.
    void setTextureData(char* data) override;
    // Replaces the GL texture by a new one (with a new name) built from the pixel copy. Without a
    // current GL context (its window closed) nothing is made: one log line, the copy kept.
    void recreateFromImageData() override;

    // Names made by the renderer for a render target. Of the textures that share one
    // framebuffer exactly one owns it and deletes it with itself.
    void setGLInfo(uint32_t textureID, uint32_t frameBufferID, bool ownsFrameBuffer = true);
    uint32_t getTextureID() const { return textureID; }
    uint32_t getFrameBufferID() const { return frameBufferID; }
    int getFilteringMode() const { return filteringMode; }

private:
    void deleteGLObjects();
    void uploadPixels(double anisotropyAmount);

    bool glTextureLoaded = false;
    uint32_t glFormat;
    uint32_t glInternalFormat;
    uint32_t glPixelType;
    int filteringMode;
    uint32_t textureID = 0;
    uint32_t frameBufferID = NO_FRAMEBUFFER;
    bool ownsFrameBuffer = false;
};

} // namespace Korvid
