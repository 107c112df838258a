/*
 * Runs a frame's drawing in two passes over registered lists, one into render textures and one to
 * the screen. A virtual scene is updated in the first pass, once for each complete render texture
 * that shows it, and skipped by the second. Scene updates may delete what is being walked, so the
 * passes hold watched pointers and test them after each update, while objects that end leave the
 * lists through the forget methods.
 */
#include "KorvSceneManager.h"

#include "KorvCamera.h"
#include "KorvCoreServices.h"
#include "KorvListWalks.h"
#include "KorvLogger.h"
#include "KorvObjectLife.h"
#include "KorvRenderer.h"
#include "KorvScene.h"
#include "KorvSceneRenderTexture.h"
#include "KorvTexture.h"
#include "KorvWatched.h"

#include <algorithm>

namespace Korvid {

SceneManager::~SceneManager()
{
    announceEnd();
    // The front is taken anew each round because a scene's end may change the list. The scene is
    // unlisted and unwatched before it is deleted, so its end does not call back into forgetScene.
    while (!scenes.empty()) {
        Scene* scene = scenes.front();
        forgetScene(scene);
        sceneWatches.unwatch(scene);
        delete scene;
    }
    renderTextureWatches.clear();
}

void SceneManager::addScene(Scene* scene)
{
    sceneWatches.watch(scene);
    scenes.push_back(scene);
}

void SceneManager::removeScene(Scene* scene)
{
    Logger::log("Removing scene\n");
    forgetScene(scene);
    sceneWatches.unwatch(scene);
}

void SceneManager::forgetScene(Scene* scene)
{
    // Takes out duplicates too: removing A from A, B, A leaves B.
    scenes.erase(std::remove(scenes.begin(), scenes.end(), scene), scenes.end());
}

void SceneManager::forgetRenderTexture(SceneRenderTexture* renderTexture)
{
    renderTextures.erase(
        std::remove(renderTextures.begin(), renderTextures.end(), renderTexture), renderTextures.end());
}

bool SceneManager::lists(const Scene* scene) const
{
    return std::find(scenes.begin(), scenes.end(), scene) != scenes.end();
}

void SceneManager::registerRenderTexture(SceneRenderTexture* renderTexture)
{
    renderTextureWatches.watch(renderTexture);
    renderTextures.push_back(renderTexture);
}

void SceneManager::unregisterRenderTexture(SceneRenderTexture* renderTexture)
{
    forgetRenderTexture(renderTexture);
    renderTextureWatches.unwatch(renderTexture);
}

void SceneManager::updateRenderTextures(Scene*) {}

void SceneManager::UpdateVirtual()
{
    Renderer* renderer = CoreServices::getInstance()->getRenderer();
    // A scene's update may delete render textures, scenes, cameras or this manager.
    const Watched<SceneManager> alive(this);
    eachInOrder(renderTextures, Appended::Visited, [&alive, renderer](SceneRenderTexture* renderTexture) {
        if (renderTexture->getTargetScene() && renderTexture->getTargetCamera() && renderTexture->getTargetTexture())
            renderIntoTexture(renderer, renderTexture);
        // False ends the walk, whose list died with the manager.
        return bool(alive);
    });
    // Uses the renderer alone, so it can run even when the manager ended during the walk.
    renderer->setViewportSize(renderer->getXRes(), renderer->getYRes());
}

void SceneManager::renderIntoTexture(Renderer* renderer, SceneRenderTexture* renderTexture)
{
    Texture* target = renderTexture->getTargetTexture();
    Scene* scene = renderTexture->getTargetScene();
    Camera* camera = renderTexture->getTargetCamera();
    const int width = target->getWidth();
    const int height = target->getHeight();
    renderer->setViewportSize(width, height);
    renderer->loadIdentity();
    const Watched<SceneRenderTexture> drawn(renderTexture);
    const Watched<Scene> sceneLives(scene);
    const Watched<Camera> cameraLives(camera);
    // Scenes that are not virtual get their update from Update and are only drawn here.
    if (scene->isVirtual())
        scene->Update();
    // The update may have ended any of the three, and the local pointers would then dangle.
    if (!drawn || !sceneLives || !cameraLives)
        return;
    if (camera->hasFilterShader()) {
        camera->drawFilter(target, width, height, renderTexture->getFilterColorBufferTexture(),
            renderTexture->getFilterZBufferTexture());
    } else {
        renderer->bindFrameBufferTexture(target);
        scene->Render(camera);
        renderer->unbindFramebuffers();
    }
    renderer->clearScreen();
    renderer->loadIdentity();
}

void SceneManager::Update()
{
    Renderer* renderer = CoreServices::getInstance()->getRenderer();
    // A scene's update may delete scenes, or this manager.
    const Watched<SceneManager> alive(this);
    eachInOrder(scenes, Appended::Visited, [&alive, renderer](Scene* scene) {
        // True moves on to the next scene.
        if (!scene->isEnabled() || scene->isVirtual())
            return true;
        renderer->loadIdentity();
        const Watched<Scene> sceneLives(scene);
        scene->Update();
        if (sceneLives) {
            // Asked for after the update, which may have switched or deleted the camera.
            Camera* camera = scene->getActiveCamera();
            if (camera && camera->hasFilterShader())
                camera->drawFilter(nullptr, 0, 0, nullptr, nullptr);
            else
                scene->Render(nullptr);
        }
        return bool(alive);
    });
}

} // namespace Korvid
