#pragma once

#include "KorvColor.h"
#include "KorvMatrix4.h"
#include "KorvSceneEntity.h"
#include "KorvWatched.h"

#include <cstdint>
#include <memory>

namespace Korvid {

class Camera;
class Mesh;
class Scene;
class Texture;

// A scene entity that lights its scene: each render of the scene hands the light's
// world position and direction, colours, attenuation, cone and shadow data to the
// renderer. A shadowed spot light owns a depth texture and a child camera through
// which it renders its scene's shadow casters before the scene draws.
class SceneLight : public SceneEntity {
public:
    // `type` is a LightType: 0 area light, 1 spot light.
    SceneLight(int type, Scene* parentScene, double intensity, double constantAttenuation = 1,
        double linearAttenuation = 1, double quadraticAttenuation = 1);
    // Writes "Destroying scene light..." to the standard output and releases the
    // depth texture and the shadow camera.
    ~SceneLight() override;

    // A light draws nothing.
    void Render() override;

    int getType() const { return type; }
    int getLightType() const { return type; }
    void setIntensity(double value) { intensity = value; }
    double getIntensity() const { return intensity; }
    void setAttenuation(double constant, double linear, double quadratic);
    double getConstantAttenuation() const { return constantAttenuation; }
    double getLinearAttenuation() const { return linearAttenuation; }
    double getQuadraticAttenuation() const { return quadraticAttenuation; }
    // Stores the cutoff in degrees and the exponent in the form the renderer takes:
    // cos(cutoff) − 0.02 × exponent.
    void setSpotlightProperties(double cutoff, double exponent);
    double getSpotlightCutoff() const { return spotlightCutoff; }
    double getSpotlightExponent() const { return spotlightExponent; }
    void setLightColor(double r, double g, double b, double a = 1);
    // Red, green and blue; the alpha stays.
    void setDiffuseLightColor(double r, double g, double b);
    void setSpecularLightColor(double r, double g, double b, double a);
    void setLightImportance(int value) { lightImportance = value; }
    int getLightImportance() const { return lightImportance; }

    // Switching on makes the depth texture (resolution × resolution, truncated) and the
    // shadow camera the first time; later calls keep both and store the resolution.
    void enableShadows(bool on, double resolution = 256);
    bool areShadowsEnabled() const { return shadowsEnabled; }
    void setShadowMapFOV(double degrees) { shadowMapFOV = degrees; }
    // Renders the scene's shadow casters' depth from the light and keeps the light's
    // view × projection; nothing before shadows were first enabled. The viewport in force
    // before comes back afterwards, with a field of view of 45 degrees.
    void renderDepthMap(Scene* scene);
    const Matrix4& getLightViewMatrix() const { return lightViewMatrix; }
    Texture* getZBufferTexture() const { return zBufferTexture; }
    Camera* getShadowMapCamera() const { return shadowMapCamera; }
    void enableDebugDraw(bool on);

    Color specularLightColor;
    Color lightColor;

private:
    double spotlightExponent;
    double spotlightCutoff = 40;
    int32_t lightImportance = 0;
    double constantAttenuation;
    double linearAttenuation;
    double quadraticAttenuation;
    int32_t type;
    double intensity;
    // Owned and listed as a child; watched, since a script may delete it (shadows then stop
    // until they are enabled again).
    Watched<Camera> shadowMapCamera;
    // Owned; watched, as a script that reaches it may destroy it through the renderer.
    Watched<Texture> zBufferTexture;
    // The scene the shadow camera is made for.
    Watched<Scene> parentScene;
    Matrix4 lightViewMatrix;
    double shadowMapResolution = 0;
    double shadowMapFOV = 60;
    bool shadowsEnabled = false;
    std::unique_ptr<Mesh> boundsMesh;
};

} // namespace Korvid
