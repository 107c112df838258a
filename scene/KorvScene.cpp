#include "KorvScene.h"

#include "KorvCamera.h"
#include "KorvCoreServices.h"
#include "KorvEvent.h"
#include "KorvMatrix4.h"
#include "KorvRenderer.h"
#include "KorvSceneFile.h"
#include "KorvSceneLight.h"
#include "KorvSceneManager.h"
#include "KorvSceneMesh.h"

#include <algorithm>
#include <unordered_set>

namespace Korvid {

namespace {

// The single-precision 0.13 the default clear colour is made of.
const double DEFAULT_CLEAR = 0.13f;

SceneManager* sceneManager()
{
    return CoreServices::getInstance()->getSceneManager();
}

Renderer* hubRenderer()
{
    return CoreServices::getInstance()->getRenderer();
}

// Maps light-view coordinates (-1 to 1) to texture coordinates (0 to 1).
Matrix4 shadowBiasMatrix()
{
    return Matrix4(0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0.5, 0, 0.5, 0.5, 0.5, 1);
}

template <typename T>
T* entryAt(const std::vector<T*>& list, unsigned int index)
{
    return index < list.size() ? list[index] : nullptr;
}

// Returns whether there was one.
template <typename T>
bool removeFirst(std::vector<T*>& list, const T* entry)
{
    auto found = std::find(list.begin(), list.end(), entry);
    if (found == list.end())
        return false;
    list.erase(found);
    return true;
}

} // namespace

Scene::Scene()
    : Scene(false)
{
}

Scene::Scene(bool virtualScene)
    : clearColor(DEFAULT_CLEAR, DEFAULT_CLEAR, DEFAULT_CLEAR, 1.0)
    , ambientColor(0.0, 0.0, 0.0, 1.0)
    , virtualScene(virtualScene)
    , defaultCamera(nullptr)
    , activeCamera(nullptr)
{
    defaultCamera = new Camera(this);
    activeCamera = defaultCamera;
    if (!virtualScene)
        sceneManager()->addScene(this);
}

Scene::~Scene()
{
    deleteEntities();
    for (SceneEntity* entity : entities) {
        entity->removeEventListener(this, EVENT_DISPATCHER_DESTROYED);
        --entity->sceneListings;
    }
    sceneManager()->removeScene(this);
    sceneManager()->forgetScene(this);
    if (ownsCamera)
        delete defaultCamera;
    std::vector<Camera*> left = std::move(cameras);
    cameras.clear();
    for (Camera* camera : left)
        camera->setParentScene(nullptr);
}

void Scene::deleteEntities()
{
    std::vector<SceneEntity*> doomed;
    std::unordered_set<SceneEntity*> chosen;
    for (const auto* list : {&entities, &customEntities}) {
        for (SceneEntity* entity : *list) {
            if ((ownsChildren || entity->deletedWithHolder) && chosen.insert(entity).second)
                doomed.push_back(entity);
        }
    }
    customEntities.clear();
    for (SceneEntity* entity : doomed)
        removeEntityEntries(entity);
    for (SceneEntity* entity : doomed)
        delete entity;
}

void Scene::removeEntityEntries(SceneEntity* entity)
{
    const auto kept = std::remove(entities.begin(), entities.end(), entity);
    entity->sceneListings -= static_cast<unsigned int>(entities.end() - kept);
    entities.erase(kept, entities.end());
}

void Scene::addEntity(SceneEntity* entity)
{
    entity->setRenderer(hubRenderer());
    watchEntity(entity);
    entities.push_back(entity);
    ++entity->sceneListings;
}

void Scene::removeEntity(SceneEntity* entity)
{
    if (removeFirst(entities, entity))
        --entity->sceneListings;
    unwatchEntity(entity);
}

bool Scene::refersTo(const SceneEntity* entity) const
{
    return std::find(entities.begin(), entities.end(), entity) != entities.end();
}

void Scene::watchEntity(SceneEntity* entity)
{
    if (!refersTo(entity))
        entity->addEventListener(this, EVENT_DISPATCHER_DESTROYED);
}

void Scene::unwatchEntity(SceneEntity* entity)
{
    if (!refersTo(entity))
        entity->removeEventListener(this, EVENT_DISPATCHER_DESTROYED);
}

void Scene::handleEvent(Event* event)
{
    if (event->getEventCode() != EVENT_DISPATCHER_DESTROYED)
        return EventDispatcher::handleEvent(event);
    // Compared as addresses only: the entity is already half gone.
    const EventDispatcher* gone = event->getDispatcher();
    auto isGone = [gone](const SceneEntity* entity) { return entity == gone; };
    entities.erase(std::remove_if(entities.begin(), entities.end(), isGone), entities.end());
    lights.erase(std::remove_if(lights.begin(), lights.end(), isGone), lights.end());
    staticGeometry.erase(std::remove_if(staticGeometry.begin(), staticGeometry.end(), isGone), staticGeometry.end());
}

void Scene::addLight(SceneLight* light)
{
    lights.push_back(light);
    addEntity(light);
}

void Scene::removeLight(SceneLight* light)
{
    removeEntity(light);
    removeFirst(lights, light);
}

SceneEntity* Scene::getEntity(unsigned int index) const
{
    return entryAt(entities, index);
}

SceneLight* Scene::getLight(unsigned int index) const
{
    return entryAt(lights, index);
}

SceneMesh* Scene::getStaticGeometry(unsigned int index) const
{
    return entryAt(staticGeometry, index);
}

SceneLight* Scene::getNearestLight(const Vector3&) const
{
    return lights.empty() ? nullptr : lights.front();
}

SceneEntity* Scene::getCustomEntityByType(const String& type) const
{
    for (SceneEntity* entity : customEntities) {
        if (entity->custEntityType == type)
            return entity;
    }
    return nullptr;
}

std::vector<SceneEntity*> Scene::getCustomEntitiesByType(const String& type) const
{
    std::vector<SceneEntity*> found;
    for (SceneEntity* entity : customEntities) {
        if (entity->custEntityType == type)
            found.push_back(entity);
    }
    return found;
}

SceneEntity* Scene::getEntityAtScreenPosition(double x, double y) const
{
    for (SceneEntity* entity : entities) {
        if (entity->testMouseCollision(x, y))
            return entity;
    }
    return nullptr;
}

void Scene::enableLighting(bool enabled)
{
    lightingEnabled = enabled;
    hubRenderer()->enableLighting(enabled);
}

void Scene::setFogProperties(int mode, Color color, double density, double startDepth, double endDepth)
{
    fogMode = mode;
    fogColor = color;
    fogDensity = density;
    fogStartDepth = startDepth;
    fogEndDepth = endDepth;
}

void Scene::Update() {}

void Scene::loadCollisionChild(SceneEntity*, bool, int) {}

void Scene::generateLightmaps(double, double, int) {}

void Scene::loadScene(const String& fileName)
{
    SceneFile::load(*this, fileName);
}

void Scene::saveScene(const String& fileName)
{
    SceneFile::save(*this, fileName);
}

String Scene::readString(OSFILE* file)
{
    String text;
    SceneFile(file).readText(text);
    return text;
}

void Scene::writeString(const String& text, OSFILE* file) const
{
    SceneFile(file).writeText(text);
}

void Scene::writeEntityMatrix(SceneEntity* entity, OSFILE* file) const
{
    SceneFile(file).writePlacement(entity);
}

void Scene::attachCamera(Camera* camera)
{
    cameras.push_back(camera);
}

void Scene::detachCamera(Camera* camera)
{
    cameras.erase(std::remove(cameras.begin(), cameras.end(), camera), cameras.end());
}

void Scene::cameraDestroyed(Camera* camera)
{
    if (defaultCamera == camera)
        defaultCamera = nullptr;
    if (activeCamera == camera)
        activeCamera = defaultCamera;
}

bool Scene::passesCulling(Camera* camera, SceneEntity* entity)
{
    const double radius = entity->getBBoxRadius();
    if (!(radius > 0))
        return true;
    return camera->isSphereInFrustrum(entity->getPosition(), radius);
}

void Scene::Render(Camera* camera)
{
    if (!camera)
        camera = activeCamera;
    if (!camera)
        return;
    updateEntities();
    camera->rebuildTransformMatrix();

    Renderer* renderer = hubRenderer();
    if (useClearColor)
        renderer->setClearColor(clearColor.r, clearColor.g, clearColor.b, 1);
    renderer->setAmbientColor(ambientColor.r, ambientColor.g, ambientColor.b);
    handLightsToRenderer();

    if (camera->getOrthoMode())
        renderer->_setOrthoMode(camera->getOrthoSizeX(), camera->getOrthoSizeY());
    camera->doCameraTransform();
    camera->buildFrustrumPlanes();
    renderer->enableFog(fogEnabled);
    renderer->setFogProperties(fogMode, fogColor, fogEnabled ? fogDensity : 0, fogStartDepth, fogEndDepth);

    for (size_t i = 0; i < entities.size(); ++i) {
        if (passesCulling(camera, entities[i]))
            entities[i]->transformAndRender();
    }
    if (camera->getOrthoMode())
        renderer->setPerspectiveMode();
}

void Scene::updateEntities()
{
    for (size_t i = 0; i < entities.size(); ++i) {
        entities[i]->doUpdates();
        entities[i]->updateEntityMatrix();
    }
}

void Scene::handLightsToRenderer()
{
    hubRenderer()->clearLights();
    for (SceneLight* light : lights) {
        if (light->enabled)
            handLightToRenderer(light);
    }
}

void Scene::handLightToRenderer(SceneLight* light)
{
    const Matrix4 world = light->getConcatenatedMatrix();
    Vector3 direction(-world.m[2][0], -world.m[2][1], -world.m[2][2]);
    direction.Normalize();

    Matrix4 textureMatrix;
    Matrix4* shadowMatrix = nullptr;
    Texture* shadowTexture = nullptr;
    if (light->areShadowsEnabled() && light->getType() == LIGHT_SPOT) {
        light->renderDepthMap(this);
        textureMatrix = light->getLightViewMatrix() * shadowBiasMatrix();
        shadowMatrix = &textureMatrix;
        shadowTexture = light->getZBufferTexture();
    }

    Vector3 position = light->getPosition();
    if (Entity* parent = light->getParentEntity())
        position = parent->getConcatenatedMatrix() * position;

    hubRenderer()->addLight(light->getLightImportance(), position, direction, light->getType(), light->lightColor,
        light->specularLightColor, light->getConstantAttenuation(), light->getLinearAttenuation(),
        light->getQuadraticAttenuation(), light->getIntensity(), light->getSpotlightCutoff(),
        light->getSpotlightExponent(), light->areShadowsEnabled(), shadowMatrix, shadowTexture);
}

void Scene::RenderDepthOnly(Camera* camera)
{
    Renderer* renderer = hubRenderer();
    renderer->cullFrontFaces(true);
    camera->rebuildTransformMatrix();
    camera->doCameraTransform();
    camera->buildFrustrumPlanes();
    renderer->setTexture(nullptr);
    renderer->enableShaders(false);
    for (size_t i = 0; i < entities.size(); ++i) {
        if (entities[i]->castShadows && passesCulling(camera, entities[i]))
            entities[i]->transformAndRender();
    }
    renderer->enableShaders(true);
    renderer->cullFrontFaces(false);
}

} // namespace Korvid
