/*
 * Holds the drawing state that does not depend on a graphics library and the work that can be done
 * on the CPU. Lights are collected by addLight, ordered for the current model by sortLights and
 * dropped by clearLights. Vertex streams are built on demand and cached in the mesh, so unchanged
 * meshes are pushed without a rebuild. Picking turns a screen point into a ray and tests it
 * against a polygon's triangles.
 */
#include "KorvRenderer.h"

#include "KorvImage.h"
#include "KorvLogger.h"
#include "KorvMaterial.h"
#include "KorvMesh.h"
#include "KorvShader.h"
#include "KorvShaderBinding.h"
#include "KorvTexture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace Korvid {

namespace {

// A size every OpenGL implementation of the era holds for textures and renderbuffers.
constexpr int DEFAULT_MAX_RENDER_TARGET_SIZE = 4096;
// Without a graphics library to ask, the textures that common ones hold.
constexpr int DEFAULT_MAX_TEXTURE_SIZE = 16384;

} // namespace

bool LightSorter::operator()(const LightInfo& a, const LightInfo& b) const
{
    // Importance outranks distance: a light of importance 2 at distance 50 sorts before one of
    // importance 1 at distance 5. Distance only decides between equals.
    if (a.lightImportance != b.lightImportance)
        return a.lightImportance > b.lightImportance;
    return distanceTo(a) < distanceTo(b);
}

double LightSorter::distanceTo(const LightInfo& light) const
{
    // sortLights stores the inverted camera matrix in this field, so the light's position is
    // brought into camera space, where basePosition, taken from the modelview matrix, already
    // lies.
    double distance = basePosition.distance(cameraMatrix * light.position);
    // NaN would break the ordering the sort relies on; such lights go last.
    return std::isnan(distance) ? std::numeric_limits<double>::infinity() : distance;
}

Renderer::Renderer()
{
    ambientColor = Color(0.0, 0.0, 0.0, 1.0);
    // The float nearest to 0.2, widened to double, is about 0.200000003, so the stored components
    // do not compare equal to the double 0.2.
    const double singlePrecisionFifth = 0.2f;
    clearColor = Color(singlePrecisionFifth, singlePrecisionFifth, singlePrecisionFifth, 0.0);
}

Renderer::~Renderer() = default;

void Renderer::requestScreenImage(ScreenImageHandler handler)
{
    // The image is freed once the handler returns, so a handler must copy whatever it wants to
    // keep.
    std::unique_ptr<Image> image(renderScreenToImage());
    handler(image.get());
}

void Renderer::setClearColor(double r, double g, double b, double a)
{
    clearColor = Color(r, g, b, a);
}

void Renderer::setClearColor(Color color)
{
    setClearColor(color.r, color.g, color.b, color.a);
}

void Renderer::setAmbientColor(double r, double g, double b)
{
    ambientColor = Color(r, g, b, 1.0);
}

void Renderer::enableScissor(bool enabled)
{
    scissorEnabled = enabled;
}

void Renderer::setScissorBox(Rectangle box)
{
    scissorBox = box;
}

void Renderer::initOSSpecific() {}

int Renderer::getMaxRenderTargetSize()
{
    return DEFAULT_MAX_RENDER_TARGET_SIZE;
}

int Renderer::getMaxTextureSize()
{
    return DEFAULT_MAX_TEXTURE_SIZE;
}

// Sizes arrive as long long, so values beyond the range of int are compared in full. Zero passes
// and negative sizes are refused; with the default limit, 16384 x 16 is accepted and 16385 x 16 is
// logged and refused.
bool Renderer::acceptsTextureSize(long long width, long long height, const String& purpose)
{
    const int largest = getMaxTextureSize();
    if (width >= 0 && height >= 0 && width <= largest && height <= largest)
        return true;
    const std::string forWhat = purpose.size() == 0 ? std::string() : " for " + purpose.getSTLString();
    Logger::log("A texture of %lld x %lld pixels%s is refused: the renderer holds at most %d x %d\n", width, height,
        forWhat.c_str(), largest, largest);
    return false;
}

void Renderer::setCameraPosition(Vector3 position)
{
    cameraPosition = position;
    // Moving the camera one way equals moving the world the other way: position (1, 2, 3) becomes
    // a translation by (-1, -2, -3).
    Vector3 negated = -position;
    translate3D(&negated);
}

void Renderer::setFOV(double fieldOfView)
{
    fov = fieldOfView;
    resetViewport();
}

void Renderer::setViewportSize(int width, int height)
{
    viewportWidth = width;
    viewportHeight = height;
    resetViewport();
}

void Renderer::setViewportSizeAndFOV(int width, int height, double fieldOfView)
{
    // All three values are stored before the viewport is reset, so the reset runs once and does
    // not see a new size with an old field of view.
    fov = fieldOfView;
    viewportWidth = width;
    viewportHeight = height;
    resetViewport();
}

void Renderer::clearLights()
{
    // The counters mirror the list sizes and have to be changed together with them.
    numLights = numAreaLights = numSpotLights = 0;
    lights.clear();
    areaLights.clear();
    spotLights.clear();
}

void Renderer::addLight(int importance, Vector3 position, Vector3 direction, int type, Color color, Color specularColor,
    double constantAttenuation, double linearAttenuation, double quadraticAttenuation, double intensity,
    double spotlightCutoff, double spotlightExponent, bool shadowsEnabled, Matrix4* textureMatrix,
    Texture* shadowMapTexture)
{
    LightInfo light;
    light.position = position;
    light.color = Vector3(color.r, color.g, color.b);
    light.specularColor = specularColor;
    light.dir = direction;
    light.constantAttenuation = constantAttenuation;
    light.linearAttenuation = linearAttenuation;
    light.quadraticAttenuation = quadraticAttenuation;
    light.intensity = intensity;
    light.spotlightCutoff = spotlightCutoff;
    light.spotlightExponent = spotlightExponent;
    light.type = type;
    light.shadowsEnabled = shadowsEnabled;
    // The matrix is copied, so the caller's may go away after this call; without one the light
    // keeps its default. The shadow map is held as a bare pointer and must stay alive as long as
    // the light is listed.
    if (textureMatrix)
        light.textureMatrix = *textureMatrix;
    light.shadowMapTexture = shadowMapTexture;
    light.lightImportance = importance;

    numLights++;
    lights.push_back(light);
    // The typed lists hold copies, so the light has to be complete by now; later edits to one list
    // do not reach the other. Types other than area and spot appear in the general list alone.
    if (type == LIGHT_AREA) {
        areaLights.push_back(light);
        numAreaLights++;
    } else if (type == LIGHT_SPOT) {
        spotLights.push_back(light);
        numSpotLights++;
    }
}

void Renderer::sortLights()
{
    // The sorter must be set up before sorting, because std::sort takes it by value. The result
    // holds for the modelview matrix of this moment, so another model needs another sort. The
    // general list keeps the order in which lights were added.
    sorter.basePosition = getModelviewMatrix().getPosition();
    sorter.cameraMatrix = cameraMatrix.inverse();
    std::sort(areaLights.begin(), areaLights.end(), sorter);
    std::sort(spotLights.begin(), spotLights.end(), sorter);
}

void Renderer::setRendererShaderParams(Shader* shader, ShaderBinding* binding)
{
    for (const std::vector<ProgramParam>* params : {&shader->fpParams, &shader->vpParams}) {
        for (const ProgramParam& param : *params) {
            if (!param.isAuto)
                continue;
            // The renderer's one fed value, the ambient colour, is a Color whatever the shader declares.
            void* data = getDataPointerForName(param.name);
            binding->addLocalParam(param.name, data, data ? PARAM_COLOR : PARAM_UNKNOWN);
        }
    }
}

void* Renderer::getDataPointerForName(const String& name)
{
    // Gives the address of the member itself and not a copy, so the pointer is valid only while
    // the renderer lives.
    return name == String("ambient_color") ? &ambientColor : nullptr;
}

RenderDataArray* Renderer::buildRenderDataArrayForMesh(Mesh* mesh, int arrayType)
{
    RenderDataArray* array = createRenderDataArray(arrayType);
    array->fillFromMesh(*mesh);
    return array;
}

void Renderer::pushDataArrayForMesh(Mesh* mesh, int arrayType)
{
    // The type doubles as the index of the mesh's cache slot, so it is checked before any lookup.
    if (arrayType < 0 || arrayType >= Mesh::RENDER_ARRAY_SLOTS)
        return;
    // A stream is built when it is marked dirty or was never stored; otherwise the cached one goes
    // straight to the push below.
    if (mesh->isArrayDirty(arrayType) || !mesh->getRenderArray(arrayType))
        mesh->storeRenderArray(arrayType, createRenderDataArrayForMesh(mesh, arrayType));
    pushRenderDataArray(mesh->getRenderArray(arrayType));
}

void Renderer::billboardMatrix()
{
    billboardMatrixWithScale(Vector3(1, 1, 1));
}

void Renderer::billboardMatrixWithScale(Vector3 scale)
{
    Matrix4 modelview = getModelviewMatrix();
    // Clearing the upper 3x3 part removes rotation together with any scale, so the object faces
    // the camera. The remaining row and column are kept, which leaves it in its place; the wanted
    // scale has to be passed in because the old one is lost.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            modelview.m[row][column] = 0;
    }
    modelview.m[0][0] = scale.x;
    modelview.m[1][1] = scale.y;
    modelview.m[2][2] = scale.z;
    setModelviewMatrix(modelview);
}

// Intersects a ray with one side of a triangle, solving for the barycentric coordinates u and v
// and the ray parameter t. Corners must run clockwise as seen from the origin: from (0.2, 0.2, 1)
// along (0, 0, -1), the triangle (0,0,0), (0,1,0), (1,0,0) gives det = -1, u = v = 0.2, t = 1 and
// the hit (0.2, 0.2, 0). On a miss hitPoint is left untouched.
bool Renderer::rayTriangleIntersect(
    Vector3 origin, Vector3 direction, Vector3 a, Vector3 b, Vector3 c, Vector3* hitPoint)
{
    const double determinantLimit = -0.00001f;
    const double edgeTolerance = 0.001f;
    const double upperLimit = 1.001f;

    Vector3 edge1 = b - a;
    Vector3 edge2 = c - a;
    Vector3 p = direction.crossProduct(edge2);
    double det = edge1.dot(p);
    // Rejects triangles seen from the other side and rays nearly parallel to the plane, which also
    // keeps the division below away from zero.
    if (det > determinantLimit)
        return false;
    double inverse = 1 / det;
    Vector3 s = origin - a;
    double u = s.dot(p) * inverse;
    // The small tolerance widens the triangle a little, so a ray along the edge shared by two
    // triangles does not slip between them.
    if (u < -edgeTolerance || u > upperLimit)
        return false;
    Vector3 q = s.crossProduct(edge1);
    double v = direction.dot(q) * inverse;
    if (v < -edgeTolerance || u + v > upperLimit)
        return false;
    double t = edge2.dot(q) * inverse;
    // The plane is met behind the origin or exactly at it.
    if (t <= 0)
        return false;
    *hitPoint = origin + direction * t;
    return true;
}

bool Renderer::rayHitsWinding(
    const Vector3& origin, const Vector3& direction, const std::vector<Vector3>& corners, const Winding& winding)
{
    Vector3 hit;
    for (const auto& triangle : winding) {
        if (rayTriangleIntersect(
                origin, direction, corners[triangle[0]], corners[triangle[1]], corners[triangle[2]], &hit))
            return true;
    }
    return false;
}

bool Renderer::test2DCoordinateInPolygon(double x, double y, Polygon* polygon, const Matrix4& transform, bool ortho,
    bool testBothWindings, bool billboardMode, bool reverseWinding, Matrix4* adjustMatrix)
{
    unsigned int vertexCount = polygon->getVertexCount();
    if (vertexCount != 3 && vertexCount != 4)
        return false;

    Vector3 origin, direction;
    if (ortho) {
        // Maps pixels to a range centred on zero: with orthoSizeX = 2 and xRes = 100, x = 75 gives
        // 0.5. The y term is turned round because screen y grows downwards. Orthographic rays
        // share a direction and differ in origin; perspective rays all start at the camera.
        double ox = orthoSizeX * (x / xRes) - 0.5 * orthoSizeX;
        double oy = orthoSizeY * ((yRes - y) / yRes) - 0.5 * orthoSizeY;
        origin = cameraMatrix * Vector3(ox, oy, 0);
        direction = cameraMatrix.rotateVector(Vector3(0, 0, -1));
    } else {
        direction = projectRayFrom2DCoordinate(x, y);
        origin = cameraMatrix.getPosition();
    }

    Matrix4 model = transform;
    if (billboardMode) {
        // A billboard is tested in camera space: the rotation part of the combined matrix becomes
        // the identity, and the ray is carried through the same view matrix so that both lie in
        // one space.
        Matrix4 view = cameraMatrix.inverse();
        model = model * view;
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column)
                model.m[row][column] = row == column ? 1 : 0;
        }
        origin = view * origin;
        direction = view.rotateVector(direction);
    }
    // Applied after the billboard reset, which would otherwise wipe out the adjustment's rotation
    // and scale.
    if (adjustMatrix)
        model = *adjustMatrix * model;

    std::vector<Vector3> corners;
    for (unsigned int i = 0; i < vertexCount; ++i) {
        const Vertex& vertex = *polygon->getVertex(i);
        corners.push_back(model * Vector3(vertex.x, vertex.y, vertex.z));
    }

    // A quad is split along the diagonal from corner 0 to corner 2. The two entries of each table
    // list the same triangles in opposite corner order, and as the intersection test accepts one
    // order only, each entry covers one side of the polygon.
    static const Winding triangleWindings[2] = {{{0, 1, 2}}, {{2, 1, 0}}};
    static const Winding quadWindings[2] = {{{2, 1, 0}, {0, 3, 2}}, {{0, 1, 2}, {2, 3, 0}}};
    const Winding* windings = vertexCount == 3 ? triangleWindings : quadWindings;
    const Winding& first = windings[reverseWinding ? 1 : 0];
    const Winding& second = windings[reverseWinding ? 0 : 1];
    if (rayHitsWinding(origin, direction, corners, first))
        return true;
    // The opposite order is tried only on request, which makes the polygon respond from both
    // sides.
    return testBothWindings && rayHitsWinding(origin, direction, corners, second);
}

} // namespace Korvid
