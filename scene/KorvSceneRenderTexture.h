#pragma once

#include "KorvObjectLife.h"
#include "KorvWatched.h"

namespace Korvid {

class Camera;
class Scene;
class Texture;

// Draws one scene through one camera into a texture every frame. It owns its four
// textures and destroys them through the renderer. The scene and camera are watched: one
// that ends first is forgotten, and the render texture is then skipped by the pass.
class SceneRenderTexture : public ObjectLife {
public:
    SceneRenderTexture(Scene* targetScene, Camera* targetCamera, int width, int height, bool floatingPoint = false);
    virtual ~SceneRenderTexture();

    Scene* getTargetScene() const { return targetScene; }
    Camera* getTargetCamera() const { return targetCamera; }
    Texture* getTargetTexture() const { return targetTexture; }
    Texture* getFilterColorBufferTexture() const { return filterColorBufferTexture; }
    Texture* getFilterZBufferTexture() const { return filterZBufferTexture; }
    void drawScreen();

private:
    // Owned, and watched: a script that reaches one may destroy it through the renderer.
    Watched<Texture> filterColorBufferTexture;
    Watched<Texture> filterZBufferTexture;
    Watched<Texture> depthTexture;
    Watched<Texture> targetTexture;
    Watched<Scene> targetScene;
    Watched<Camera> targetCamera;
};

} // namespace Korvid
