#pragma once

#include "KorvBase.h"
#include "KorvColor.h"
#include "KorvMade.h"
#include "KorvMatrix4.h"
#include "KorvObjectLife.h"
#include "KorvRectangle.h"
#include "KorvRenderDataArray.h"
#include "KorvString.h"
#include "KorvVector2.h"
#include "KorvVector3.h"
#include "KorvWatched.h"

#include <array>
#include <functional>
#include <vector>

namespace Korvid {

class Cubemap;
class Image;
class KorvidShaderModule;
class Material;
class Mesh;
class Polygon;
class Shader;
class ShaderBinding;
class Texture;
class VertexBuffer;

enum BlendingMode {
    BLEND_NORMAL = 0,
    BLEND_ADDITIVE = 1,
    BLEND_MULTIPLY = 2,
    BLEND_PREMULTIPLIED = 3,
    BLEND_DESTINATION_COLOR = 4,
};

enum DepthFunction {
    DEPTH_GREATER = 0,
    DEPTH_LESS_OR_EQUAL = 1,
};

enum FogMode {
    FOG_LINEAR = 0,
    FOG_EXPONENTIAL = 1,
    FOG_EXPONENTIAL_SQUARED = 2,
};

enum RenderMode {
    RENDER_NORMAL = 0,
    RENDER_WIREFRAME = 1,
};

// How textures are sampled when uploaded; other values upload nothing.
enum TextureFilteringMode {
    TEXTURE_FILTER_NEAREST = 0,
    TEXTURE_FILTER_LINEAR = 1,
};

enum LightType {
    LIGHT_AREA = 0,
    LIGHT_SPOT = 1,
};

// One light of the current frame, as the shader module hands it to the graphics library.
struct LightInfo {
    Vector3 position;
    // Red, green and blue of the diffuse colour.
    Vector3 color;
    Color specularColor;
    Vector3 dir;
    double constantAttenuation = 0;
    double linearAttenuation = 0;
    double quadraticAttenuation = 0;
    double intensity = 0;
    double spotlightCutoff = 0;
    double spotlightExponent = 0;
    int type = LIGHT_AREA;
    bool shadowsEnabled = false;
    Matrix4 textureMatrix;
    Watched<Texture> shadowMapTexture;
    int lightImportance = 0;
};

// Orders lights most important first and, among equals, nearest to `basePosition`
// first, each light's position carried by `cameraMatrix`.
struct LightSorter {
    bool operator()(const LightInfo& a, const LightInfo& b) const;
    double distanceTo(const LightInfo& light) const;

    Vector3 basePosition;
    Matrix4 cameraMatrix;
};

// The abstract drawing interface and the drawing state that outlives one call.
class Renderer : public ObjectLife {
public:
    Renderer();
    virtual ~Renderer();

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    virtual void Resize(int width, int height) = 0;
    virtual void BeginRender() = 0;
    virtual void EndRender() = 0;

    virtual Made<Cubemap> createCubemap(
        Texture* t0, Texture* t1, Texture* t2, Texture* t3, Texture* t4, Texture* t5) = 0;
    virtual Texture* createTexture(
        unsigned int width, unsigned int height, char* pixels, bool clamp, bool createMipmaps, int pixelType) = 0;
    virtual void destroyTexture(Texture* texture) = 0;
    virtual void createRenderTextures(
        Texture** colorOut, Texture** depthOut, int width, int height, bool floatingPoint) = 0;
    virtual Made<Texture> createFramebufferTexture(unsigned int width, unsigned int height) = 0;
    virtual void bindFrameBufferTexture(Texture* texture) = 0;
    virtual void unbindFramebuffers() = 0;
    virtual Made<Image> renderScreenToImage() = 0;
    // Hands the handler the image of a finished frame (null when none can be read); this
    // renderer reads the screen at once, one that knows frame ends serves it at the next.
    using ScreenImageHandler = std::function<void(Image*)>;
    virtual void requestScreenImage(ScreenImageHandler handler);

    virtual void resetViewport() = 0;
    virtual void loadIdentity() = 0;
    virtual void setOrthoMode(double xSize, double ySize, bool centered) = 0;
    virtual void _setOrthoMode(double orthoSizeX, double orthoSizeY) = 0;
    virtual void setPerspectiveMode() = 0;

    virtual void setTexture(Texture* texture) = 0;
    virtual void enableBackfaceCulling(bool enabled) = 0;
    virtual void setClearColor(double r, double g, double b, double a);
    virtual void setClearColor(Color color);
    virtual void setAmbientColor(double r, double g, double b);
    virtual void clearScreen() = 0;

    virtual void translate2D(double x, double y) = 0;
    virtual void rotate2D(double angle) = 0;
    virtual void scale2D(Vector2* scale) = 0;
    virtual void setVertexColor(double r, double g, double b, double a) = 0;

    virtual void pushRenderDataArray(RenderDataArray* array) = 0;
    virtual Made<RenderDataArray> createRenderDataArrayForMesh(Mesh* mesh, int arrayType) = 0;
    virtual Made<RenderDataArray> createRenderDataArray(int arrayType) = 0;
    virtual void setRenderArrayData(RenderDataArray* array, double* data) = 0;
    virtual void drawArrays(int meshType) = 0;

    virtual void translate3D(Vector3* position) = 0;
    virtual void translate3D(double x, double y, double z) = 0;
    virtual void scale3D(Vector3* scale) = 0;
    virtual void pushMatrix() = 0;
    virtual void popMatrix() = 0;

    virtual void setLineSmooth(bool enabled) = 0;
    virtual void setLineSize(double lineSize) = 0;
    virtual void enableLighting(bool enabled) = 0;
    virtual void enableFog(bool enabled) = 0;
    virtual void setFogProperties(int fogMode, Color color, double density, double start, double end) = 0;

    virtual void multModelviewMatrix(Matrix4 matrix) = 0;
    virtual void setModelviewMatrix(Matrix4 matrix) = 0;
    virtual void setBlendingMode(int blendingMode) = 0;
    virtual void applyMaterial(Material* material, ShaderBinding* localOptions, unsigned int shaderIndex) = 0;
    virtual void clearShader() = 0;
    virtual void setDepthFunction(int depthFunction) = 0;

    virtual void createVertexBufferForMesh(Mesh* mesh) = 0;
    virtual void drawVertexBuffer(VertexBuffer* buffer, bool enableColorBuffer) = 0;

    virtual void enableDepthTest(bool enabled) = 0;
    virtual void enableDepthWrite(bool enabled) = 0;
    virtual void setClippingPlanes(double nearPlane, double farPlane) = 0;
    virtual void enableAlphaTest(bool enabled) = 0;
    virtual void clearBuffer(bool colorBuffer, bool depthBuffer) = 0;
    virtual void drawToColorBuffer(bool enabled) = 0;
    virtual void drawScreenQuad(double width, double height) = 0;

    virtual void enableScissor(bool enabled);
    virtual void setScissorBox(Rectangle box);
    virtual void cullFrontFaces(bool enabled) = 0;
    virtual Vector3 projectRayFrom2DCoordinate(double x, double y) = 0;
    virtual void initOSSpecific();
    // The largest side of a render target the graphics library can hold.
    virtual int getMaxRenderTargetSize();
    // The largest side of a texture the graphics library can hold.
    virtual int getMaxTextureSize();
    // Whether a texture of that size fits; logs the size it refuses, and what the texture is
    // for when given (a quoted image file, a label).
    bool acceptsTextureSize(long long width, long long height, const String& purpose = String());
    // Whether the ray through window pixel (x, y) (top-left origin) hits the polygon of
    // three or four vertices drawn with `transform`.
    virtual bool test2DCoordinateInPolygon(double x, double y, Polygon* polygon, const Matrix4& transform, bool ortho,
        bool testBothWindings, bool billboardMode, bool reverseWinding, Matrix4* adjustMatrix);
    virtual Matrix4 getProjectionMatrix() = 0;
    virtual Matrix4 getModelviewMatrix() = 0;
    virtual Vector3 Unproject(double x, double y) = 0;

    void enableShaders(bool enabled) { shadersEnabled = enabled; }
    void setCameraMatrix(const Matrix4& matrix) { cameraMatrix = matrix; }
    Matrix4& getCameraMatrix() { return cameraMatrix; }
    void setCameraPosition(Vector3 position);
    void setExposureLevel(double level) { exposureLevel = level; }
    double getAnisotropyAmount() const { return anisotropyAmount; }
    void setAnisotropyAmount(double amount) { anisotropyAmount = amount; }
    Rectangle getScissorBox() const { return scissorBox; }
    bool isScissorEnabled() const { return scissorEnabled; }
    int getXRes() const { return xRes; }
    int getYRes() const { return yRes; }
    void setRenderMode(int mode) { renderMode = mode; }
    int getRenderMode() const { return renderMode; }
    void setTextureFilteringMode(int mode) { textureFilteringMode = mode; }

    // These take effect at once: they end in resetViewport.
    void setFOV(double fieldOfView);
    void setViewportSize(int width, int height);
    void setViewportSizeAndFOV(int width, int height, double fieldOfView);
    double getViewportWidth() const { return viewportWidth; }
    double getViewportHeight() const { return viewportHeight; }

    Matrix4 getCurrentModelMatrix() const { return currentModelMatrix; }
    void setCurrentModelMatrix(Matrix4 matrix) { currentModelMatrix = matrix; }

    void clearLights();
    // Records one light of the frame; type 0 also goes to the area lights, type 1 to
    // the spot lights, other types to the full list only.
    void addLight(int importance, Vector3 position, Vector3 direction, int type, Color color, Color specularColor,
        double constantAttenuation, double linearAttenuation, double quadraticAttenuation, double intensity,
        double spotlightCutoff, double spotlightExponent, bool shadowsEnabled, Matrix4* textureMatrix,
        Texture* shadowMapTexture);
    // Sorts the area and spot lights, measuring distances from the current modelview's origin.
    void sortLights();
    int getNumLights() const { return numLights; }
    int getNumAreaLights() const { return numAreaLights; }
    int getNumSpotLights() const { return numSpotLights; }
    const std::vector<LightInfo>& getLights() const { return lights; }
    const std::vector<LightInfo>& getAreaLights() const { return areaLights; }
    const std::vector<LightInfo>& getSpotLights() const { return spotLights; }

    void addShaderModule(KorvidShaderModule* module) { shaderModules.push_back(module); }
    // Points every automatic parameter of the shader at the renderer's own state.
    void setRendererShaderParams(Shader* shader, ShaderBinding* binding);
    // `ambientColor` for "ambient_color"; null for any other name.
    void* getDataPointerForName(const String& name);

    // Rebuilds the mesh's cached stream of that type when it is dirty or missing, then pushes it.
    void pushDataArrayForMesh(Mesh* mesh, int arrayType);

    // Replace the rotation of the current modelview by the identity (or the scale).
    void billboardMatrix();
    void billboardMatrixWithScale(Vector3 scale);

    // Ray-triangle test that hits triangles of one winding only, with widened edges.
    bool rayTriangleIntersect(Vector3 origin, Vector3 direction, Vector3 a, Vector3 b, Vector3 c, Vector3* hitPoint);

    Color ambientColor;
    Color clearColor;
    double exposureLevel = 1;
    Vector3 cameraPosition;
    bool doClearBuffer = true;

protected:
    // Fills a stream record made by createRenderDataArray from the mesh's polygons.
    RenderDataArray* buildRenderDataArrayForMesh(Mesh* mesh, int arrayType);

    bool scissorEnabled = false;
    Rectangle scissorBox;
    double anisotropyAmount = 0;
    Matrix4 currentModelMatrix;
    LightSorter sorter;
    double viewportWidth = 0;
    double viewportHeight = 0;
    bool cullingFrontFaces = false;
    Watched<Texture> currentTexture;
    Watched<Material> currentMaterial;
    Watched<Texture> currentFrameBufferTexture;
    Watched<Texture> previousFrameBufferTexture;
    int textureFilteringMode = 1;
    int renderMode = RENDER_NORMAL;
    Matrix4 cameraMatrix;
    KorvidShaderModule* currentShaderModule = nullptr;
    std::vector<KorvidShaderModule*> shaderModules;
    std::vector<LightInfo> lights;
    std::vector<LightInfo> areaLights;
    std::vector<LightInfo> spotLights;
    int numLights = 0;
    int numAreaLights = 0;
    int numSpotLights = 0;
    bool shadersEnabled = true;
    double fov = 45;
    double orthoSizeX = 0;
    double orthoSizeY = 0;
    bool lightingEnabled = false;
    bool orthoMode = false;
    int xRes = 0;
    int yRes = 0;

private:
    using Winding = std::vector<std::array<int, 3>>;
    // Whether the ray hits any of the winding's triangles, given as corner indices.
    bool rayHitsWinding(
        const Vector3& origin, const Vector3& direction, const std::vector<Vector3>& corners, const Winding& winding);
};

} // namespace Korvid
