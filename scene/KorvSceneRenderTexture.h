#pragma once

#include "KorvObjectLife.h"
#include "KorvWatched.h"

namespace Korvid {

class Camera;
class Scene;
class Texture;

// Draws one scene through one camera into a texture every frame. It owns its four
// textures and destroys them through the renderer, those that were not deleted before. A
// scene or camera that is destroyed first is forgotten (the scene manager tells it), and
// the render texture is then skipped by the pass.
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

    // Drops the scene or camera when it is the target.
    void forgetScene(Scene* scene);
    void forgetCamera(Camera* camera);

private:
    Watched<Texture> filterColorBufferTexture;
    Watched<Texture> filterZBufferTexture;
    Watched<Texture> depthTexture;
    Watched<Texture> targetTexture;
    Scene* targetScene;
    Camera* targetCamera;
};

} // namespace Korvid
