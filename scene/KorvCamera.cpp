/*
 * Loads a camera's view into the renderer, culls against that view and runs a material over the
 * rendered scene as a screen filter. The culling planes come from the renderer's current matrices,
 * so doCameraTransform has to run before buildFrustrumPlanes, and the visibility tests answer by
 * the planes last built. createPostFilter makes one binding per material pass, plus the camera's
 * own screen textures; drawFilter renders the scene into a colour texture and then draws quads
 * pass by pass with those bindings, ending on the screen or the given target.
 */
#include "KorvCamera.h"

#include "KorvCoreServices.h"
#include "KorvGLSLShader.h"
#include "KorvLogger.h"
#include "KorvMaterial.h"
#include "KorvMatrix4.h"
#include "KorvRenderer.h"
#include "KorvResourceManager.h"
#include "KorvScene.h"
#include "KorvSceneManager.h"
#include "KorvShader.h"
#include "KorvShaderBinding.h"
#include "KorvTexture.h"
#include "KorvWatched.h"

#include <cmath>

namespace Korvid {

namespace {

const char* const COLOR_BUFFER_NAME = "screenColorBuffer";
const char* const DEPTH_BUFFER_NAME = "screenDepthBuffer";
const char* const LIGHT_DEPTH_NAME = "KorvLight0ZBuffer";

Renderer* hubRenderer()
{
    return CoreServices::getInstance()->getRenderer();
}

// A pass whose program did not link would draw nothing, so such a filter is refused.
bool isUsableShader(Shader* shader)
{
    if (!shader)
        return false;
    auto* glslShader = dynamic_cast<GLSLShader*>(shader);
    return !glslShader || glslShader->isUsable();
}

// Element (row, column) of C, numbered 0 to 15 in storage order.
double element(const Matrix4& c, int index)
{
    return c.m[index / 4][index % 4];
}

// The plane C(3+4k) + sign · C(axis+4k) for k = 0..3, normalised.
FrustumPlane planeFrom(const Matrix4& c, int axis, double sign)
{
    FrustumPlane plane;
    double* values[4] = {&plane.a, &plane.b, &plane.c, &plane.d};
    // For the right plane (axis 0, sign -1) this gives a = C3 - C0, b = C7 - C4, c = C11 - C8 and
    // d = C15 - C12.
    for (int k = 0; k < 4; ++k)
        *values[k] = element(c, 3 + 4 * k) + sign * element(c, axis + 4 * k);
    // The length is that of the normal alone, but d is divided too, so the plane's value at a
    // point is a distance that can be compared with a radius.
    const double length = std::sqrt(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c);
    for (double* value : values)
        *value /= length;
    return plane;
}

} // namespace

Camera::Camera(Scene* parentScene)
    : parentScene(parentScene)
{
}

Camera::~Camera()
{
    announceEnd();
    // The bindings refer to the screen textures, so they go before the textures are destroyed.
    localShaderOptions.clear();
    for (Texture* texture : {screenColorTexture.get(), screenDepthTexture.get()}) {
        if (texture)
            hubRenderer()->destroyTexture(texture);
    }
}

void Camera::setFOV(double degrees)
{
    fov = degrees;
    fovChanged = true;
}

void Camera::setOrthoMode(bool mode, double sizeX, double sizeY)
{
    orthoSizeX = sizeX;
    orthoSizeY = sizeY;
    orthoMode = mode;
}

void Camera::setParentScene(Scene* scene)
{
    parentScene = scene;
}

void Camera::doCameraTransform()
{
    Renderer* renderer = hubRenderer();
    if (fovChanged)
        renderer->setFOV(fov);
    renderer->setExposureLevel(exposureLevel);
    if (matrixDirty)
        rebuildTransformMatrix();
    Matrix4 world = getConcatenatedMatrix();
    renderer->setCameraMatrix(world);
    // The view is the inverse of the camera's place: a camera at x = 5 moves the scene by -5. It
    // multiplies onto the modelview matrix already there.
    renderer->multModelviewMatrix(world.inverse());
}

void Camera::buildFrustrumPlanes()
{
    Renderer* renderer = hubRenderer();
    // With the camera's view as modelview the planes lie in world space. A visible point has clip
    // x between -w and w, so w + x gives the left plane and w - x the right one.
    const Matrix4 c = renderer->getModelviewMatrix() * renderer->getProjectionMatrix();
    frustumPlanes[PLANE_RIGHT] = planeFrom(c, 0, -1);
    frustumPlanes[PLANE_LEFT] = planeFrom(c, 0, 1);
    frustumPlanes[PLANE_BOTTOM] = planeFrom(c, 1, 1);
    frustumPlanes[PLANE_TOP] = planeFrom(c, 1, -1);
    frustumPlanes[PLANE_FAR] = planeFrom(c, 2, -1);
    frustumPlanes[PLANE_NEAR] = planeFrom(c, 2, 1);
}

bool Camera::isSphereInFrustrum(const Vector3& centre, double radius) const
{
    if (!frustumCulling)
        return true;
    for (const FrustumPlane& plane : frustumPlanes) {
        // The normals point inwards, so a sphere is out once it lies wholly behind one plane: with
        // radius 2, a distance of -1.5 passes and -2 fails. A sphere outside near a corner can
        // still pass all the planes, so true means it may be visible.
        if (plane.a * centre.x + plane.b * centre.y + plane.c * centre.z + plane.d <= -radius)
            return false;
    }
    return true;
}

bool Camera::canSee(Entity* entity) const
{
    return isSphereInFrustrum(entity->getPosition(), entity->getBBoxRadius());
}

void Camera::createPostFilter(Material* material)
{
    if (!material || material->getNumShaders() == 0)
        return;
    // Gathered aside, so that a refused pass frees the bindings made so far and leaves an earlier
    // filter as it was.
    std::vector<std::unique_ptr<ShaderBinding>> bindings;
    for (unsigned int pass = 0; pass < material->getNumShaders(); ++pass) {
        Shader* shader = material->getShader(pass);
        ShaderBinding* binding = isUsableShader(shader) ? shader->createBinding() : nullptr;
        if (!binding) {
            Logger::log(
                "Post filter %s not installed: pass %u has no usable shader\n", material->getName().c_str(), pass);
            return;
        }
        bindings.emplace_back(binding);
    }

    screenShaderMaterial = material;
    Renderer* renderer = hubRenderer();
    // A later filter reuses the pair, with the size and format it was made with.
    if (!screenColorTexture || !screenDepthTexture) {
        Texture* color = nullptr;
        Texture* depth = nullptr;
        renderer->createRenderTextures(
            &color, &depth, renderer->getXRes(), renderer->getYRes(), material->fp16RenderTargets);
        screenColorTexture = color;
        screenDepthTexture = depth;
    }
    // The first pass alone gets the screen textures; drawFilter exchanges them in this same
    // binding.
    bindings.front()->addTexture(COLOR_BUFFER_NAME, screenColorTexture);
    bindings.front()->addTexture(DEPTH_BUFFER_NAME, screenDepthTexture);
    for (const auto& binding : bindings)
        binding->addLocalParam("exposure", &exposureLevel, PARAM_NUMBER);
    localShaderOptions = std::move(bindings);
    filterShaderOn = true;
}

void Camera::setPostFilter(const String& materialName)
{
    Resource* resource =
        CoreServices::getInstance()->getResourceManager()->getResource(Resource::RESOURCE_MATERIAL, materialName);
    createPostFilter(dynamic_cast<Material*>(resource));
}

void Camera::removePostFilter()
{
    if (!filterShaderOn)
        return;
    // The bindings and screen textures stay; the null material is what stops drawFilter.
    screenShaderMaterial = nullptr;
    filterShaderOn = false;
}

// The pointers are borrowed: installing another filter deletes the bindings behind them.
std::vector<ShaderBinding*> Camera::getLocalShaderOptions() const
{
    std::vector<ShaderBinding*> bindings;
    for (const auto& binding : localShaderOptions)
        bindings.push_back(binding.get());
    return bindings;
}

void Camera::setLightDepthTexture(Texture* texture)
{
    for (const auto& binding : localShaderOptions) {
        // Clearing first keeps repeated calls from piling up entries under one name. A filter
        // installed later has new bindings, so the texture has to be set again after that.
        binding->clearTexture(LIGHT_DEPTH_NAME);
        binding->addTexture(LIGHT_DEPTH_NAME, texture);
    }
}

void Camera::drawFilter(
    Texture* target, double targetWidth, double targetHeight, Texture* colorBuffer, Texture* depthBuffer)
{
    Texture* color = target ? colorBuffer : screenColorTexture.get();
    Texture* depth = target ? depthBuffer : screenDepthTexture.get();
    if (!screenShaderMaterial || !parentScene || !color || localShaderOptions.empty())
        return;
    ShaderBinding* first = localShaderOptions.front().get();
    // The previous call may have drawn for another target with other buffers.
    first->clearTexture(COLOR_BUFFER_NAME);
    first->clearTexture(DEPTH_BUFFER_NAME);
    first->addTexture(COLOR_BUFFER_NAME, color);
    first->addTexture(DEPTH_BUFFER_NAME, depth);

    Renderer* renderer = hubRenderer();
    if (target)
        renderer->setViewportSize(static_cast<int>(targetWidth), static_cast<int>(targetHeight));
    else
        renderer->setViewportSize(renderer->getXRes(), renderer->getYRes());
    renderer->bindFrameBufferTexture(color);
    // The scene's updates may run scripts that delete this camera or what it draws into.
    const Watched<Camera> self(this);
    const Watched<Texture> targetLives(target);
    parentScene->Render(this);
    renderer->unbindFramebuffers();
    // Tested after the framebuffer is unbound, so an early return leaves none bound. A null target
    // means the screen, so a null targetLives counts only if a target was given.
    if (!self || !screenShaderMaterial || (target && !targetLives))
        return;

    const unsigned int passes = screenShaderMaterial->getNumShaders();
    // The material may have gained passes since the bindings were made, so both counts bound the
    // loop.
    for (unsigned int pass = 0; pass < passes && pass < localShaderOptions.size(); ++pass) {
        renderer->applyMaterial(screenShaderMaterial, localShaderOptions[pass].get(), pass);
        // With three passes, 0 and 1 go to the material's own outputs and 2 to the target or
        // screen.
        if (pass + 1 == passes)
            drawLastPass(target, targetWidth, targetHeight);
        else
            drawIntermediatePass(pass);
        renderer->clearShader();
        renderer->loadIdentity();
    }
}

void Camera::drawLastPass(Texture* target, double targetWidth, double targetHeight)
{
    Renderer* renderer = hubRenderer();
    // Both branches set the viewport again, because an intermediate pass leaves it at the size of
    // its output.
    if (target) {
        renderer->setViewportSize(static_cast<int>(targetWidth), static_cast<int>(targetHeight));
        renderer->bindFrameBufferTexture(target);
        renderer->clearScreen();
        renderer->loadIdentity();
        renderer->drawScreenQuad(targetWidth, targetHeight);
        renderer->unbindFramebuffers();
    } else {
        renderer->setViewportSize(renderer->getXRes(), renderer->getYRes());
        renderer->clearScreen();
        renderer->loadIdentity();
        renderer->drawScreenQuad(renderer->getXRes(), renderer->getYRes());
    }
}

void Camera::drawIntermediatePass(unsigned int pass)
{
    Renderer* renderer = hubRenderer();
    // The outputs come from the material's binding, not from the camera's local one. The quad is
    // drawn once per output with the shader drawFilter applied; a pass without a binding draws
    // nothing.
    ShaderBinding* own = screenShaderMaterial->getShaderBinding(pass);
    for (unsigned int j = 0; own && j < own->getNumOutTargetBindings(); ++j) {
        RenderTargetBinding* out = own->getOutTargetBinding(j);
        if (!out->texture)
            continue;
        renderer->setViewportSize(static_cast<int>(out->width), static_cast<int>(out->height));
        renderer->bindFrameBufferTexture(out->texture);
        renderer->drawScreenQuad(out->width, out->height);
        renderer->unbindFramebuffers();
    }
}

} // namespace Korvid
