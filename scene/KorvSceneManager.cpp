#include "KorvSceneManager.h"

#include "KorvCamera.h"
#include "KorvCoreServices.h"
#include "KorvLogger.h"
#include "KorvObjectLife.h"
#include "KorvRenderer.h"
#include "KorvScene.h"
#include "KorvSceneRenderTexture.h"
#include "KorvTexture.h"

#include <algorithm>

namespace Korvid {

SceneManager::~SceneManager()
{
    announceEnd();
    while (!scenes.empty()) {
        Scene* scene = scenes.front();
        scenes.erase(std::remove(scenes.begin(), scenes.end(), scene), scenes.end());
        delete scene;
    }
}

void SceneManager::addScene(Scene* scene)
{
    scenes.push_back(scene);
}

void SceneManager::removeScene(Scene* scene)
{
    Logger::log("Removing scene\n");
    scenes.erase(std::remove(scenes.begin(), scenes.end(), scene), scenes.end());
}

bool SceneManager::lists(const Scene* scene) const
{
    return std::find(scenes.begin(), scenes.end(), scene) != scenes.end();
}

void SceneManager::registerRenderTexture(SceneRenderTexture* renderTexture)
{
    renderTextures.push_back(renderTexture);
}

void SceneManager::unregisterRenderTexture(SceneRenderTexture* renderTexture)
{
    renderTextures.erase(
        std::remove(renderTextures.begin(), renderTextures.end(), renderTexture), renderTextures.end());
}

void SceneManager::forgetScene(Scene* scene)
{
    for (SceneRenderTexture* renderTexture : renderTextures)
        renderTexture->forgetScene(scene);
}

void SceneManager::forgetCamera(Camera* camera)
{
    for (SceneRenderTexture* renderTexture : renderTextures)
        renderTexture->forgetCamera(camera);
    for (Scene* scene : scenes)
        scene->cameraDestroyed(camera);
}

void SceneManager::updateRenderTextures(Scene*) {}

void SceneManager::UpdateVirtual()
{
    Renderer* renderer = CoreServices::getInstance()->getRenderer();
    for (size_t i = 0; i < renderTextures.size(); ++i) {
        SceneRenderTexture* renderTexture = renderTextures[i];
        if (renderTexture->getTargetScene() && renderTexture->getTargetCamera())
            renderIntoTexture(renderer, renderTexture);
    }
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
    if (scene->isVirtual())
        scene->Update();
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
    for (size_t i = 0; i < scenes.size(); ++i) {
        Scene* scene = scenes[i];
        if (!scene->isEnabled() || scene->isVirtual())
            continue;
        renderer->loadIdentity();
        scene->Update();
        Camera* camera = scene->getActiveCamera();
        if (camera && camera->hasFilterShader())
            camera->drawFilter(nullptr, 0, 0, nullptr, nullptr);
        else
            scene->Render(nullptr);
    }
}

} // namespace Korvid
