#pragma once

#include "KorvMade.h"
#include "KorvRenderer.h"

#include <string>
#include <vector>

namespace KorvTest {

// A renderer without a graphics library: it records the name of every drawing call,
// keeps a modelview matrix with its stack, and answers picking rays that a test sets.
// Given a frame log, it also writes there the frame-level calls that the hub, the screen
// manager and the scene manager make, with their arguments; the objects a test draws can
// share that log to show the order of everything in a frame.
class RecordingRenderer : public Korvid::Renderer {
public:
    using Matrix4 = Korvid::Matrix4;
    using Vector3 = Korvid::Vector3;

    RecordingRenderer() = default;
    explicit RecordingRenderer(std::vector<std::string>& frameLog)
        : frameLog(&frameLog)
    {
    }

    // State the base keeps to itself, open to tests.
    using Renderer::cameraMatrix;
    using Renderer::fov;
    using Renderer::orthoMode;
    using Renderer::orthoSizeX;
    using Renderer::orthoSizeY;
    using Renderer::renderMode;
    using Renderer::shaderModules;
    using Renderer::shadersEnabled;
    using Renderer::textureFilteringMode;
    using Renderer::viewportHeight;
    using Renderer::viewportWidth;
    using Renderer::xRes;
    using Renderer::yRes;

    // How many times a call was recorded.
    int count(const std::string& call) const;

    std::vector<std::string> calls;
    // Off where nothing reads the calls (the script fuzzer): a frame may draw millions.
    bool recordsCalls = true;
    // Calls made, recorded or not.
    std::size_t callsMade = 0;
    Matrix4 modelview;
    std::vector<Matrix4> modelviewStack;
    // Answer of projectRayFrom2DCoordinate.
    Vector3 pickingRay = Vector3(0, 0, -1);
    std::vector<Korvid::RenderDataArray*> pushedArrays;
    std::vector<int> builtArrayTypes;

    void Resize(int width, int height) override;
    void BeginRender() override { record("BeginRender"); }
    void EndRender() override { record("EndRender"); }

    Korvid::Made<Korvid::Cubemap> createCubemap(Korvid::Texture*, Korvid::Texture*, Korvid::Texture*, Korvid::Texture*,
        Korvid::Texture*, Korvid::Texture*) override;
    Korvid::Texture* createTexture(unsigned int, unsigned int, char*, bool, bool, int) override;
    void destroyTexture(Korvid::Texture* texture) override;
    void createRenderTextures(Korvid::Texture**, Korvid::Texture**, int, int, bool) override;
    Korvid::Made<Korvid::Texture> createFramebufferTexture(unsigned int, unsigned int) override;
    void bindFrameBufferTexture(Korvid::Texture* texture) override;
    void unbindFramebuffers() override;
    Korvid::Made<Korvid::Image> renderScreenToImage() override;

    void resetViewport() override;
    void loadIdentity() override;
    void setOrthoMode(double xSize, double ySize, bool centered) override;
    void _setOrthoMode(double sizeX, double sizeY) override;
    void setPerspectiveMode() override;

    void setTexture(Korvid::Texture*) override { record("setTexture"); }
    void enableBackfaceCulling(bool) override { record("enableBackfaceCulling"); }
    void clearScreen() override;

    void translate2D(double x, double y) override;
    void rotate2D(double) override { record("rotate2D"); }
    void scale2D(Korvid::Vector2*) override { record("scale2D"); }
    void setVertexColor(double, double, double, double) override { record("setVertexColor"); }

    void pushRenderDataArray(Korvid::RenderDataArray* array) override;
    Korvid::Made<Korvid::RenderDataArray> createRenderDataArrayForMesh(Korvid::Mesh* mesh, int arrayType) override;
    Korvid::Made<Korvid::RenderDataArray> createRenderDataArray(int arrayType) override;
    void setRenderArrayData(Korvid::RenderDataArray*, double*) override { record("setRenderArrayData"); }
    void drawArrays(int) override { record("drawArrays"); }

    void translate3D(Vector3* position) override;
    void translate3D(double x, double y, double z) override;
    void scale3D(Vector3*) override { record("scale3D"); }
    void pushMatrix() override;
    void popMatrix() override;

    void setLineSmooth(bool) override { record("setLineSmooth"); }
    void setLineSize(double) override { record("setLineSize"); }
    void enableLighting(bool enabled) override;
    void enableFog(bool) override { record("enableFog"); }
    void setFogProperties(int, Korvid::Color, double, double, double) override { record("setFogProperties"); }

    void multModelviewMatrix(Matrix4 matrix) override;
    void setModelviewMatrix(Matrix4 matrix) override;
    void setBlendingMode(int) override { record("setBlendingMode"); }
    void applyMaterial(Korvid::Material*, Korvid::ShaderBinding*, unsigned int) override { record("applyMaterial"); }
    void clearShader() override { record("clearShader"); }
    void setDepthFunction(int) override { record("setDepthFunction"); }

    void createVertexBufferForMesh(Korvid::Mesh*) override { record("createVertexBufferForMesh"); }
    void drawVertexBuffer(Korvid::VertexBuffer*, bool) override { record("drawVertexBuffer"); }

    void enableDepthTest(bool) override { record("enableDepthTest"); }
    void enableDepthWrite(bool) override { record("enableDepthWrite"); }
    void setClippingPlanes(double, double) override { record("setClippingPlanes"); }
    void enableAlphaTest(bool) override { record("enableAlphaTest"); }
    void clearBuffer(bool, bool) override { record("clearBuffer"); }
    void drawToColorBuffer(bool) override { record("drawToColorBuffer"); }
    void drawScreenQuad(double, double) override { record("drawScreenQuad"); }

    void cullFrontFaces(bool enabled) override;
    Vector3 projectRayFrom2DCoordinate(double x, double y) override;
    Matrix4 getProjectionMatrix() override { return Matrix4(); }
    Matrix4 getModelviewMatrix() override { return modelview; }
    Vector3 Unproject(double, double) override { return Vector3(); }

private:
    void record(const std::string& call)
    {
        ++callsMade;
        if (recordsCalls)
            calls.push_back(call);
    }
    void logFrame(const std::string& line);

    std::vector<std::string>* frameLog = nullptr;
};

} // namespace KorvTest
