/*
 * Holds a light's values as a scene entity and renders the depth map for its shadows.
 * enableShadows makes the depth texture and the child camera; renderDepthMap draws the scene
 * through that camera into the texture and keeps the resulting matrix. Texture and camera are held
 * in watched pointers, so they are tested before use, and one that was deleted is made anew by the
 * next enabling call.
 */
#include "KorvSceneLight.h"

#include "KorvCamera.h"
#include "KorvCoreServices.h"
#include "KorvMesh.h"
#include "KorvRenderer.h"
#include "KorvScene.h"
#include "KorvTexture.h"

#include <cmath>
#include <cstdio>

namespace Korvid {

namespace {

constexpr double DEGREES_TO_RADIANS = 0.0174532925;
constexpr double BOUNDS_SIZE = 0.1;
// Must match the starting value of spotlightCutoff in the header: the constructor derives only the
// exponent from it.
constexpr double DEFAULT_CUTOFF = 40;
constexpr double DEFAULT_EXPONENT = 0.1;
constexpr double WINDOW_FOV = 45;

Renderer* hubRenderer()
{
    return CoreServices::getInstance()->getRenderer();
}

// With the defaults, cos(40 degrees) is about 0.766 and 0.02 × 0.1 takes off 0.002, which leaves
// about 0.764.
double storedExponent(double cutoff, double exponent)
{
    return std::cos(cutoff * DEGREES_TO_RADIANS) - 0.02 * exponent;
}

} // namespace

SceneLight::SceneLight(int type, Scene* parentScene, double intensity, double constantAttenuation,
    double linearAttenuation, double quadraticAttenuation)
    : spotlightExponent(storedExponent(DEFAULT_CUTOFF, DEFAULT_EXPONENT))
    , constantAttenuation(constantAttenuation)
    , linearAttenuation(linearAttenuation)
    , quadraticAttenuation(quadraticAttenuation)
    , type(type)
    , intensity(intensity)
    , parentScene(parentScene)
    , boundsMesh(std::make_unique<Mesh>(MESH_QUADS))
{
    boundsMesh->createBox(BOUNDS_SIZE, BOUNDS_SIZE, BOUNDS_SIZE);
    depthWrite = false;
    setBBoxRadius(boundsMesh->getRadius());
    bBox = boundsMesh->calculateBBox();
}

SceneLight::~SceneLight()
{
    announceEnd();
    std::printf("Destroying scene light...\n");
    // Null when a script has already deleted the camera. Otherwise it leaves the child list before
    // it is deleted, so that the list does not keep a dead pointer.
    if (Camera* camera = shadowMapCamera) {
        removeChild(camera);
        delete camera;
    }
    if (Texture* texture = zBufferTexture)
        hubRenderer()->destroyTexture(texture);
}

void SceneLight::Render() {}

void SceneLight::setAttenuation(double constant, double linear, double quadratic)
{
    constantAttenuation = constant;
    linearAttenuation = linear;
    quadraticAttenuation = quadratic;
}

void SceneLight::setSpotlightProperties(double cutoff, double exponent)
{
    spotlightCutoff = cutoff;
    spotlightExponent = storedExponent(cutoff, exponent);
}

void SceneLight::setLightColor(double r, double g, double b, double a)
{
    setDiffuseLightColor(r, g, b);
    setSpecularLightColor(r, g, b, a);
}

void SceneLight::setDiffuseLightColor(double r, double g, double b)
{
    lightColor.r = r;
    lightColor.g = g;
    lightColor.b = b;
}

void SceneLight::setSpecularLightColor(double r, double g, double b, double a)
{
    specularLightColor.setColor(r, g, b, a);
}

void SceneLight::enableShadows(bool on, double resolution)
{
    if (!on) {
        // Texture and camera stay, so switching on again reuses them.
        shadowsEnabled = false;
        return;
    }
    if (!zBufferTexture) {
        const int side = static_cast<int>(resolution);
        Texture* made = nullptr;
        hubRenderer()->createRenderTextures(nullptr, &made, side, side, false);
        zBufferTexture = made;
    }
    if (!shadowMapCamera) {
        auto* camera = new Camera(parentScene);
        shadowMapCamera = camera;
        addEntity(camera);
    }
    shadowMapResolution = resolution;
    shadowsEnabled = true;
}

void SceneLight::renderDepthMap(Scene* scene)
{
    if (!zBufferTexture || !shadowMapCamera || !scene)
        return;
    Renderer* renderer = hubRenderer();
    // Saved first, as the call for the depth texture's size overwrites the viewport.
    const int viewportWidth = static_cast<int>(renderer->getViewportWidth());
    const int viewportHeight = static_cast<int>(renderer->getViewportHeight());
    renderer->pushMatrix();
    renderer->loadIdentity();
    const int side = static_cast<int>(shadowMapResolution);
    renderer->setViewportSizeAndFOV(side, side, shadowMapFOV);
    renderer->bindFrameBufferTexture(zBufferTexture);
    scene->RenderDepthOnly(shadowMapCamera);
    // Read before popMatrix and the viewport call below, which put other matrices in force.
    lightViewMatrix = renderer->getModelviewMatrix() * renderer->getProjectionMatrix();
    renderer->unbindFramebuffers();
    renderer->popMatrix();
    renderer->setViewportSizeAndFOV(viewportWidth, viewportHeight, WINDOW_FOV);
}

void SceneLight::enableDebugDraw(bool) {}

} // namespace Korvid
