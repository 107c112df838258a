#pragma once

#include "KorvObjectLife.h"

namespace Korvid {

class Camera;
class Scene;
class Texture;

// Draws one scene through one camera into a texture every frame. It owns its four
// textures and destroys them through the renderer. A scene or camera that is destroyed
// first is forgotten, and the render texture is then skipped by the pass.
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
    Texture* filterColorBufferTexture = nullptr;
    Texture* filterZBufferTexture = nullptr;
    Texture* depthTexture = nullptr;
    Texture* targetTexture = nullptr;
    Scene* targetScene;
    Camera* targetCamera;
};

} // namespace Korvid
