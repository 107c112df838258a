#include "KorvScene.h"

#include "KorvCamera.h"
#include "KorvCoreServices.h"
#include "KorvSceneManager.h"

namespace Korvid {

Scene::Scene() : Scene(false)
{
}

Scene::Scene(bool virtualScene)
    : virtualScene(virtualScene), defaultCamera(new Camera(this)), activeCamera(defaultCamera)
{
    if (!virtualScene)
        CoreServices::getInstance()->getSceneManager()->addScene(this);
}

Scene::~Scene()
{
    CoreServices::getInstance()->getSceneManager()->removeScene(this);
    if (ownsCamera)
        delete defaultCamera;
}

void Scene::Update()
{
}

void Scene::Render(Camera*)
{
}

} // namespace Korvid
