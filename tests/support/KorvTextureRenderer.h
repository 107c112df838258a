/*
 * Stands in for a real renderer where tests need textures, render targets or cube maps. The
 * creating overrides first call the base class, then build a plain in-memory object and return a
 * raw pointer to it, while the renderer keeps ownership. What was asked for lands in public
 * vectors that a test reads afterwards; a framebuffer texture adds no entry to them.
 */
#pragma once

#include "KorvCubemap.h"
#include "KorvMade.h"
#include "KorvRecordingRenderer.h"
#include "KorvTestTexture.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace KorvTest {

// A recording renderer that also makes textures, render targets and cube maps (it
// owns them until they are destroyed) and remembers what it was asked for. Its window
// and viewport have the size it is given.
class TextureRenderer : public RecordingRenderer {
public:
    // The clamp and mipmap flags can be checked only here, because make() passes false for both to
    // the texture itself.
    struct TextureRequest {
        unsigned int width, height;
        bool clamp, createMipmaps;
        int pixelType;
    };
    struct RenderTargetRequest {
        int width, height;
        bool floatingPoint;
    };
    // The faces stand in the order of the arguments. The pointers are borrowed, so an entry does
    // not keep its textures alive.
    struct CubemapRequest {
        Korvid::Cubemap* cubemap;
        std::array<Korvid::Texture*, 6> faces;
    };

    explicit TextureRenderer(int width = 800, int height = 600) { setSize(width, height); }
    explicit TextureRenderer(std::vector<std::string>& frameLog, int width = 800, int height = 600)
        : RecordingRenderer(frameLog)
    {
        setSize(width, height);
    }

    Korvid::Texture* createTexture(
        unsigned int width, unsigned int height, char* pixels, bool clamp, bool createMipmaps, int pixelType) override
    {
        RecordingRenderer::createTexture(width, height, pixels, clamp, createMipmaps, pixelType);
        textureRequests.push_back({width, height, clamp, createMipmaps, pixelType});
        return make(width, height, pixels, pixelType);
    }
    void destroyTexture(Korvid::Texture* texture) override
    {
        RecordingRenderer::destroyTexture(texture);
        // Noted before the texture is freed. Later the pointer serves for comparison only and must
        // not be followed. A texture this renderer does not own is noted too, but nothing is
        // erased for it.
        destroyed.push_back(texture);
        owned.erase(
            std::remove_if(owned.begin(), owned.end(), [&](const auto& t) { return t.get() == texture; }), owned.end());
    }
    void createRenderTextures(
        Korvid::Texture** colorOut, Korvid::Texture** depthOut, int width, int height, bool floatingPoint) override
    {
        RecordingRenderer::createRenderTextures(colorOut, depthOut, width, height, floatingPoint);
        renderTargetRequests.push_back({width, height, floatingPoint});
        // A caller may want just one of the two textures; a null output is skipped, and the
        // request is recorded once either way.
        if (colorOut)
            *colorOut = make(width, height, nullptr, 1);
        if (depthOut)
            *depthOut = make(width, height, nullptr, 1);
    }
    Korvid::Made<Korvid::Texture> createFramebufferTexture(unsigned int width, unsigned int height) override
    {
        RecordingRenderer::createFramebufferTexture(width, height);
        return make(width, height, nullptr, 1);
    }
    Korvid::Made<Korvid::Cubemap> createCubemap(Korvid::Texture* t0, Korvid::Texture* t1, Korvid::Texture* t2,
        Korvid::Texture* t3, Korvid::Texture* t4, Korvid::Texture* t5) override
    {
        RecordingRenderer::createCubemap(t0, t1, t2, t3, t4, t5);
        // Cube maps stay until the renderer goes, since destroyTexture() removes textures only.
        cubemaps.push_back(std::make_unique<Korvid::Cubemap>(t0, t1, t2, t3, t4, t5));
        cubemapRequests.push_back({cubemaps.back().get(), {t0, t1, t2, t3, t4, t5}});
        return cubemaps.back().get();
    }
    int getMaxRenderTargetSize() override { return maxRenderTargetSize; }

    // A test may change this to imitate another device. It is only reported:
    // createRenderTextures() does not clamp to it.
    int maxRenderTargetSize = 2048;
    std::vector<TextureRequest> textureRequests;
    std::vector<RenderTargetRequest> renderTargetRequests;
    std::vector<CubemapRequest> cubemapRequests;
    std::vector<Korvid::Texture*> destroyed;

private:
    // Window and viewport get the same size, so neither is left at another value.
    void setSize(int width, int height)
    {
        xRes = width;
        yRes = height;
        viewportWidth = width;
        viewportHeight = height;
    }

    // Render-target sizes arrive clamped, so the pixel copies stay small.
    Korvid::Texture* make(unsigned int width, unsigned int height, const char* pixels, int pixelType)
    {
        // Each texture has its own allocation, so the pointers handed out stay valid when the
        // vector grows.
        owned.push_back(std::make_unique<TestTexture>(width, height, pixels, false, false, pixelType));
        return owned.back().get();
    }

    std::vector<std::unique_ptr<TestTexture>> owned;
    // Members are destroyed in reverse order, so the cube maps go before the textures declared
    // above them.
    std::vector<std::unique_ptr<Korvid::Cubemap>> cubemaps;
};

} // namespace KorvTest
