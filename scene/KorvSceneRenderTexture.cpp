/*
 * Makes two texture pairs of the same size and format, one as the render target and one for
 * filters, and registers with the scene manager. Destruction runs the other way: the end is
 * announced first, then the textures go back to the renderer.
 */
#include "KorvSceneRenderTexture.h"

#include "KorvCamera.h"
#include "KorvCoreServices.h"
#include "KorvObjectLife.h"
#include "KorvRenderer.h"
#include "KorvScene.h"
#include "KorvSceneManager.h"
#include "KorvTexture.h"

namespace Korvid {

SceneRenderTexture::SceneRenderTexture(
    Scene* targetScene, Camera* targetCamera, int width, int height, bool floatingPoint)
    : targetScene(targetScene)
    , targetCamera(targetCamera)
{
    CoreServices* services = CoreServices::getInstance();
    Renderer* renderer = services->getRenderer();
    // Starts as nulls, so a slot the renderer does not fill reads as no texture.
    Texture* made[4] = {};
    renderer->createRenderTextures(&made[0], &made[1], width, height, floatingPoint);
    renderer->createRenderTextures(&made[2], &made[3], width, height, floatingPoint);
    targetTexture = made[0];
    depthTexture = made[1];
    filterColorBufferTexture = made[2];
    filterZBufferTexture = made[3];
    // Registered last, when the texture members are already set.
    services->getSceneManager()->registerRenderTexture(this);
}

SceneRenderTexture::~SceneRenderTexture()
{
    // The scene manager lets go of it as its end is announced.
    announceEnd();
    Renderer* renderer = CoreServices::getInstance()->getRenderer();
    for (Texture* texture :
        {targetTexture.get(), depthTexture.get(), filterColorBufferTexture.get(), filterZBufferTexture.get()}) {
        // A texture destroyed earlier through the renderer reads null here, which prevents a
        // second destroy.
        if (texture)
            renderer->destroyTexture(texture);
    }
}

void SceneRenderTexture::drawScreen() {}

} // namespace Korvid
