#pragma once

#include "KorvObjectLife.h"

#include <vector>

namespace Korvid {

class Camera;
class Renderer;
class Scene;
class SceneRenderTexture;

// Keeps the scenes and the scene render textures in registration order and draws
// them once per frame: first the render textures, then the enabled visible scenes.
class SceneManager : public ObjectLife {
public:
    SceneManager() = default;
    // Deletes every scene still listed.
    virtual ~SceneManager();

    void addScene(Scene* scene);
    // Removes every entry of the scene; the scene is not deleted.
    void removeScene(Scene* scene);
    bool lists(const Scene* scene) const;
    void registerRenderTexture(SceneRenderTexture* renderTexture);
    // Removes every entry of the render texture.
    void unregisterRenderTexture(SceneRenderTexture* renderTexture);

    // A scene or camera that is being destroyed: the render textures drawing it, and the
    // listed scenes looking through the camera, stop using it.
    void forgetScene(Scene* scene);
    void forgetCamera(Camera* camera);

    // The render-texture pass; leaves the viewport at the renderer's resolution.
    void UpdateVirtual();
    // Does nothing: the render textures of every scene are drawn by UpdateVirtual.
    void updateRenderTextures(Scene* scene);
    // The scene pass: updates and draws every enabled scene that is not virtual.
    void Update();

private:
    static void renderIntoTexture(Renderer* renderer, SceneRenderTexture* renderTexture);

    std::vector<Scene*> scenes;
    std::vector<SceneRenderTexture*> renderTextures;
};

} // namespace Korvid
