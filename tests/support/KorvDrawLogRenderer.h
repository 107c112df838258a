/*
 * Overrides the renderer interface with two kinds of methods: a handful append one short text line
 * to a vector the caller supplies, and the rest return null, a default value or nothing. Resize
 * stores the dimensions that resetViewport later prints. The three calls that make textures share
 * makeTexture, which keeps the object and hands out a raw pointer. The log is held by reference,
 * so the vector must outlive the renderer, and texture pointers are valid only as long as the
 * renderer lives.
 */
#pragma once

#include "KorvRenderer.h"
#include "KorvTexture.h"

#include <memory>
#include <string>
#include <vector>

namespace KorvTest {

// A renderer without a graphics library that writes the frame-level calls the hub,
// the screen manager and the scene manager make into a log, which the objects a
// test draws can share to show the order of everything in a frame. Other calls do
// nothing. Textures it makes are plain size records that it owns.
class DrawLogRenderer : public Korvid::Renderer {
public:
    using Texture = Korvid::Texture;
    using Vector2 = Korvid::Vector2;
    using Vector3 = Korvid::Vector3;
    using Matrix4 = Korvid::Matrix4;

    using Renderer::shaderModules;

    explicit DrawLogRenderer(std::vector<std::string>& log, int width = 800, int height = 600) : log(log)
    {
        // Gives the size fields values before a viewport line can print them. A virtual call made
        // in a constructor runs this class's Resize, even when a further derived class overrides
        // it.
        Resize(width, height);
    }

    // Stores the sizes and writes no line; the new size shows up in the log at the next
    // resetViewport.
    void Resize(int width, int height) override
    {
        xRes = width;
        yRes = height;
        viewportWidth = width;
        viewportHeight = height;
    }

    void clearScreen() override { log.push_back("clearScreen"); }
    void setPerspectiveMode() override { log.push_back("setPerspectiveMode"); }
    void loadIdentity() override { log.push_back("loadIdentity"); }
    void resetViewport() override
    {
        // With the default size this gives "viewport 800x600". The casts drop any fraction, so the
        // text holds whole numbers only.
        log.push_back("viewport " + std::to_string(static_cast<int>(viewportWidth)) + "x" +
                      std::to_string(static_cast<int>(viewportHeight)));
    }
    void setOrthoMode(double xSize, double ySize, bool centered) override
    {
        char text[80];
        // Four fixed decimals make the text predictable for exact comparison: sizes 1.5 and 2 with
        // centered set give "ortho 1.5000 2.0000 centred". A line longer than 79 characters is cut
        // to fit the buffer, never written past it.
        snprintf(text, sizeof text, "ortho %.4f %.4f%s", xSize, ySize, centered ? " centred" : "");
        log.push_back(text);
    }
    void bindFrameBufferTexture(Texture* texture) override
    {
        // The size is read from the texture itself, so the pointer must not be null here; going
        // back to the screen is logged by unbindFramebuffers instead.
        log.push_back("bind " + std::to_string(texture->getWidth()) + "x" + std::to_string(texture->getHeight()));
    }
    void unbindFramebuffers() override { log.push_back("unbind"); }
    void createRenderTextures(Texture** colorOut, Texture** depthOut, int width, int height, bool) override
    {
        *colorOut = makeTexture(width, height);
        // The depth texture is optional and is made only when the caller passes a place for it,
        // while colorOut is written unconditionally. Neither creation is logged.
        if (depthOut)
            *depthOut = makeTexture(width, height);
    }
    // Only notes the request, and only for a non-null texture. The object stays in `textures`
    // until the renderer ends, so the pointer remains valid after this call and must not be
    // deleted by the caller.
    void destroyTexture(Texture* texture) override
    {
        if (texture)
            log.push_back("destroyTexture");
    }

    void BeginRender() override {}
    void EndRender() override {}
    Korvid::Cubemap* createCubemap(Texture*, Texture*, Texture*, Texture*, Texture*, Texture*) override { return nullptr; }
    Texture* createTexture(unsigned int width, unsigned int height, char*, bool, bool, int) override
    {
        // The pixel data and the flags are ignored; only the size survives, as in
        // createFramebufferTexture.
        return makeTexture(width, height);
    }
    Texture* createFramebufferTexture(unsigned int width, unsigned int height) override { return makeTexture(width, height); }
    Korvid::Image* renderScreenToImage() override { return nullptr; }
    void _setOrthoMode(double, double) override {}
    void setTexture(Texture*) override {}
    void enableBackfaceCulling(bool) override {}
    void translate2D(double, double) override {}
    void rotate2D(double) override {}
    void scale2D(Vector2*) override {}
    void setVertexColor(double, double, double, double) override {}
    void pushRenderDataArray(Korvid::RenderDataArray*) override {}
    Korvid::RenderDataArray* createRenderDataArrayForMesh(Korvid::Mesh*, int) override { return nullptr; }
    Korvid::RenderDataArray* createRenderDataArray(int) override { return nullptr; }
    void setRenderArrayData(Korvid::RenderDataArray*, double*) override {}
    void drawArrays(int) override {}
    void translate3D(Vector3*) override {}
    void translate3D(double, double, double) override {}
    void scale3D(Vector3*) override {}
    void pushMatrix() override {}
    void popMatrix() override {}
    void setLineSmooth(bool) override {}
    void setLineSize(double) override {}
    void enableLighting(bool) override {}
    void enableFog(bool) override {}
    void setFogProperties(int, Korvid::Color, double, double, double) override {}
    void multModelviewMatrix(Matrix4) override {}
    void setModelviewMatrix(Matrix4) override {}
    void setBlendingMode(int) override {}
    void applyMaterial(Korvid::Material*, Korvid::ShaderBinding*, unsigned int) override {}
    void clearShader() override {}
    void setDepthFunction(int) override {}
    void createVertexBufferForMesh(Korvid::Mesh*) override {}
    void drawVertexBuffer(Korvid::VertexBuffer*, bool) override {}
    void enableDepthTest(bool) override {}
    void enableDepthWrite(bool) override {}
    void setClippingPlanes(double, double) override {}
    void enableAlphaTest(bool) override {}
    void clearBuffer(bool, bool) override {}
    void drawToColorBuffer(bool) override {}
    void drawScreenQuad(double, double) override {}
    void cullFrontFaces(bool) override {}
    Vector3 projectRayFrom2DCoordinate(double, double) override { return Vector3(); }
    Matrix4 getProjectionMatrix() override { return Matrix4(); }
    Matrix4 getModelviewMatrix() override { return Matrix4(); }
    Vector3 Unproject(double, double) override { return Vector3(); }

private:
    // A texture that only has a size: nothing is uploaded anywhere.
    struct SizeOnlyTexture : Texture {
        SizeOnlyTexture(int width, int height) : Texture(width, height, nullptr, false, false, 1) {}
        void setTextureData(char*) override {}
        void recreateFromImageData() override {}
    };

    // The vector holds pointers to separately allocated textures, so when it grows the textures
    // stay where they are and pointers handed out earlier remain valid. Entries are not removed,
    // so each call adds one until the renderer is destroyed.
    Texture* makeTexture(int width, int height)
    {
        textures.push_back(std::make_unique<SizeOnlyTexture>(width, height));
        return textures.back().get();
    }

    std::vector<std::string>& log;
    std::vector<std::unique_ptr<Texture>> textures;
};

} // namespace KorvTest
