#pragma once

#include "KorvSceneEntity.h"
#include "KorvString.h"
#include "KorvVector3.h"
#include "KorvWatched.h"

#include <array>
#include <memory>
#include <vector>

namespace Korvid {

class Material;
class Scene;
class ShaderBinding;
class Texture;

// One plane of a view volume: a·x + b·y + c·z + d is the signed distance of a point,
// positive inside; (a, b, c) has length 1.
struct FrustumPlane {
    double a = 0, b = 0, c = 0, d = 0;
};

// The eye a scene is seen through: it hands its world transform, field of view and
// exposure to the renderer, keeps its view volume for culling, and can carry a post
// filter, a material whose passes turn the rendered scene into the final picture.
class Camera : public SceneEntity {
public:
    // The planes in the order they are tested.
    enum PlaneIndex { PLANE_RIGHT, PLANE_LEFT, PLANE_BOTTOM, PLANE_TOP, PLANE_FAR, PLANE_NEAR, PLANE_COUNT };

    // The scene is watched: the camera lets go of it when it ends.
    explicit Camera(Scene* parentScene);
    // Announces its end (the scenes and render textures that use the camera let go of it),
    // then deletes the filter bindings and screen textures.
    ~Camera() override;

    void setExposureLevel(double level) { exposureLevel = level; }
    double getExposureLevel() const { return exposureLevel; }
    // The renderer gets the field of view at every transform after the first setFOV;
    // until then the camera leaves the renderer's own alone.
    void setFOV(double degrees);
    double getFOV() const { return fov; }
    void setOrthoMode(bool mode, double orthoSizeX = 1, double orthoSizeY = 1);
    bool getOrthoMode() const { return orthoMode; }
    double getOrthoSizeX() const { return orthoSizeX; }
    double getOrthoSizeY() const { return orthoSizeY; }
    // Null when the scene was deleted.
    Scene* getParentScene() const { return parentScene; }
    void setParentScene(Scene* scene);

    // Hands exposure, field of view (once set) and the camera matrix to the renderer and
    // multiplies the modelview by the camera's inverse world matrix.
    void doCameraTransform();
    // Rebuilds the view-volume planes from the renderer's current matrices.
    void buildFrustrumPlanes();
    // True when culling is off or the sphere is not wholly outside any plane; a distance
    // that is not a number counts as inside.
    bool isSphereInFrustrum(const Vector3& centre, double radius) const;
    bool canSee(Entity* entity) const;
    const FrustumPlane& getFrustumPlane(int index) const { return frustumPlanes[index]; }

    // Installs the material as post filter, replacing an earlier filter's bindings. A
    // null material, one without passes, or one with a pass whose shader is missing or
    // unusable leaves the camera as it was.
    void createPostFilter(Material* material);
    // The material resource of that name through createPostFilter; nothing when none.
    void setPostFilter(const String& materialName);
    // Uninstalls the filter; its bindings and textures stay for a later filter.
    void removePostFilter();
    // False once the filter's material ended.
    bool hasFilterShader() const { return filterShaderOn && screenShaderMaterial; }
    Material* getScreenShaderMaterial() const { return screenShaderMaterial; }
    std::vector<ShaderBinding*> getLocalShaderOptions() const;
    // Gives every filter pass the texture as "KorvLight0ZBuffer".
    void setLightDepthTexture(Texture* texture);
    // Draws the parent scene into the colour buffer, then runs the filter passes, the
    // last into the target texture or, without one, to the window. Nothing without a
    // filter or a parent scene.
    void drawFilter(Texture* target = nullptr, double targetWidth = 0, double targetHeight = 0,
        Texture* colorBuffer = nullptr, Texture* depthBuffer = nullptr);

    // When off, every sphere counts as visible.
    bool frustumCulling = true;

private:
    void drawLastPass(Texture* target, double targetWidth, double targetHeight);
    // Draws the pass into each of its material binding's out targets.
    void drawIntermediatePass(unsigned int pass);

    double orthoSizeX = 1;
    double orthoSizeY = 1;
    double exposureLevel = 1;
    bool orthoMode = false;
    double fov = 45;
    std::array<FrustumPlane, PLANE_COUNT> frustumPlanes{};
    Watched<Scene> parentScene;
    bool fovChanged = false;
    Watched<Material> screenShaderMaterial;
    // Owned; watched, as a script that reaches them may destroy them through the renderer.
    Watched<Texture> screenColorTexture;
    Watched<Texture> screenDepthTexture;
    std::vector<std::unique_ptr<ShaderBinding>> localShaderOptions;
    bool filterShaderOn = false;
};

} // namespace Korvid
