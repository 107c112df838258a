#include "KorvSceneRenderTexture.h"

#include "KorvCoreServices.h"
#include "KorvObjectLife.h"
#include "KorvRenderer.h"
#include "KorvSceneManager.h"

namespace Korvid {

SceneRenderTexture::SceneRenderTexture(
    Scene* targetScene, Camera* targetCamera, int width, int height, bool floatingPoint)
    : targetScene(targetScene)
    , targetCamera(targetCamera)
{
    CoreServices* services = CoreServices::getInstance();
    Renderer* renderer = services->getRenderer();
    renderer->createRenderTextures(&targetTexture, &depthTexture, width, height, floatingPoint);
    renderer->createRenderTextures(&filterColorBufferTexture, &filterZBufferTexture, width, height, floatingPoint);
    services->getSceneManager()->registerRenderTexture(this);
}

SceneRenderTexture::~SceneRenderTexture()
{
    announceEnd();
    CoreServices* services = CoreServices::getInstance();
    services->getSceneManager()->unregisterRenderTexture(this);
    Renderer* renderer = services->getRenderer();
    renderer->destroyTexture(targetTexture);
    renderer->destroyTexture(depthTexture);
    renderer->destroyTexture(filterColorBufferTexture);
    renderer->destroyTexture(filterZBufferTexture);
}

void SceneRenderTexture::drawScreen() {}

void SceneRenderTexture::forgetScene(Scene* scene)
{
    if (targetScene == scene)
        targetScene = nullptr;
}

void SceneRenderTexture::forgetCamera(Camera* camera)
{
    if (targetCamera == camera)
        targetCamera = nullptr;
}

} // namespace Korvid
