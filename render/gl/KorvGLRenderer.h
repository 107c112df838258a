#pragma once

#include "KorvMade.h"
#include "KorvRenderer.h"

namespace Korvid {

class OpenGLTexture;

// The renderer on the fixed-function OpenGL pipeline, with vertex buffers and
// framebuffer objects from the extensions GLEW provides and GLU for projections.
// Operations called before a GL context exists (or before initOSSpecific) skip the
// extension calls instead of calling through null entry points.
class OpenGLRenderer : public Renderer {
public:
    // Makes no GL call: the core creates the renderer before the context.
    OpenGLRenderer();
    ~OpenGLRenderer() override;

    void Resize(int width, int height) override;
    void BeginRender() override;
    // Serves the screen images asked for during the frame, from the buffer it was drawn in.
    void EndRender() override;

    Made<Cubemap> createCubemap(Texture* t0, Texture* t1, Texture* t2, Texture* t3, Texture* t4, Texture* t5) override;
    Texture* createTexture(
        unsigned int width, unsigned int height, char* pixels, bool clamp, bool createMipmaps, int pixelType) override;
    void destroyTexture(Texture* texture) override;
    // The colour texture owns the framebuffer; a depth texture only shares it, unless
    // it is the one texture handed out. Sizes are clamped to what GL can hold.
    void createRenderTextures(
        Texture** colorOut, Texture** depthOut, int width, int height, bool floatingPoint) override;
    Made<Texture> createFramebufferTexture(unsigned int width, unsigned int height) override;
    void bindFrameBufferTexture(Texture* texture) override;
    void unbindFramebuffers() override;
    // Reads the front buffer: between frames of a double-buffered window it may not hold
    // the last frame; requestScreenImage does.
    Made<Image> renderScreenToImage() override;
    // Kept until the frame ends, so that the image is the frame about to be shown.
    void requestScreenImage(ScreenImageHandler handler) override;

    void resetViewport() override;
    void loadIdentity() override;
    void setOrthoMode(double xSize, double ySize, bool centered) override;
    void _setOrthoMode(double sizeX, double sizeY) override;
    void setPerspectiveMode() override;

    void setTexture(Texture* texture) override;
    void enableBackfaceCulling(bool enabled) override;
    void clearScreen() override;

    void translate2D(double x, double y) override;
    void rotate2D(double angle) override;
    void scale2D(Vector2* scale) override;
    void setVertexColor(double r, double g, double b, double a) override;

    void pushRenderDataArray(RenderDataArray* array) override;
    Made<RenderDataArray> createRenderDataArrayForMesh(Mesh* mesh, int arrayType) override;
    Made<RenderDataArray> createRenderDataArray(int arrayType) override;
    void setRenderArrayData(RenderDataArray* array, double* data) override;
    void drawArrays(int meshType) override;

    void translate3D(Vector3* position) override;
    void translate3D(double x, double y, double z) override;
    void scale3D(Vector3* scale) override;
    void pushMatrix() override;
    void popMatrix() override;

    void setLineSmooth(bool enabled) override;
    void setLineSize(double lineSize) override;
    void enableLighting(bool enabled) override;
    void enableFog(bool enabled) override;
    void setFogProperties(int fogMode, Color color, double density, double start, double end) override;

    void multModelviewMatrix(Matrix4 matrix) override;
    void setModelviewMatrix(Matrix4 matrix) override;
    void setBlendingMode(int blendingMode) override;
    void applyMaterial(Material* material, ShaderBinding* localOptions, unsigned int shaderIndex) override;
    void clearShader() override;
    void setDepthFunction(int depthFunction) override;

    void createVertexBufferForMesh(Mesh* mesh) override;
    void drawVertexBuffer(VertexBuffer* buffer, bool enableColorBuffer) override;

    void enableDepthTest(bool enabled) override;
    void enableDepthWrite(bool enabled) override;
    void setClippingPlanes(double nearPlane, double farPlane) override;
    void enableAlphaTest(bool enabled) override;
    void clearBuffer(bool colorBuffer, bool depthBuffer) override;
    void drawToColorBuffer(bool enabled) override;
    void drawScreenQuad(double width, double height) override;

    void enableScissor(bool enabled) override;
    // A box reaching far beyond the window is cut there for GL (what it covers of the window
    // stays); a value that is no number counts as 0. The box is stored as given.
    void setScissorBox(Rectangle box) override;
    void cullFrontFaces(bool enabled) override;
    Vector3 projectRayFrom2DCoordinate(double x, double y) override;
    // Loads the GL entry points above 1.1 (GLEW) once a context is current, and switches
    // the scissor test off.
    void initOSSpecific() override;
    Matrix4 getProjectionMatrix() override;
    Matrix4 getModelviewMatrix() override;
    Vector3 Unproject(double x, double y) override;

    // GL primitive for a mesh type in the current render mode.
    unsigned int primitiveForMeshType(int meshType) const;

    // Largest render-target side GL allows, within a modest bound; smaller without a context.
    int getMaxRenderTargetSize() override;
    int getMaxTextureSize() override;

private:
    KorvidShaderModule* moduleHolding(const Shader* shader) const;
    static bool haveFramebuffers();
    static bool haveBuffers();
    void applyPerspective(double aspect);
    void bindFrameBuffer(unsigned int name);
    Image* readScreen(unsigned int buffer) const;

    double nearPlane;
    double farPlane = 100;
    int verticesToDraw = 0;
    double sceneProjectionMatrix[16];
    std::vector<ScreenImageHandler> screenImageRequests;
};

} // namespace Korvid
