#pragma once

#include "KorvFollowed.h"
#include "KorvObjectLife.h"

#include <vector>

namespace Korvid {

class Camera;
class Renderer;
class Scene;
class SceneRenderTexture;

// Keeps the scenes and the scene render textures in registration order and draws
// them once per frame: first the render textures, then the enabled visible scenes.
// Both lists are watched: a scene or render texture that ends leaves them, also one
// that a scene's update deletes while the manager draws.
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

    // The render-texture pass; leaves the viewport at the renderer's resolution.
    void UpdateVirtual();
    // Does nothing: the render textures of every scene are drawn by UpdateVirtual.
    void updateRenderTextures(Scene* scene);
    // The scene pass: updates and draws every enabled scene that is not virtual.
    void Update();

private:
    static void renderIntoTexture(Renderer* renderer, SceneRenderTexture* renderTexture);
    // An object of a list ended; it is not read.
    void forgetScene(Scene* scene);
    void forgetRenderTexture(SceneRenderTexture* renderTexture);

    // Listed, not owned until the manager ends; each watched.
    std::vector<Scene*> scenes;
    std::vector<SceneRenderTexture*> renderTextures;
    Followed<&SceneManager::forgetScene> sceneWatches{this};
    Followed<&SceneManager::forgetRenderTexture> renderTextureWatches{this};
};

} // namespace Korvid
