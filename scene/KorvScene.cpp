/*
 * Keeps a scene's lists in step with the lives of what they point to, and draws a frame from them.
 * addEntity watches an entity, appends it and raises its sceneListings; when a watched entity
 * ends, forgetEntity clears its records, while dropEntity also gives the count back for an entity
 * that is still alive. Render first runs the updates, which may change the lists or end the scene,
 * then hands lights, camera and fog to the renderer and draws what passes culling. RenderDepthOnly
 * is the shorter pass for shadow casters, without updates, lights or fog.
 */
#include "KorvScene.h"

#include "KorvCamera.h"
#include "KorvCoreServices.h"
#include "KorvDeferredDeletion.h"
#include "KorvListWalks.h"
#include "KorvMatrix4.h"
#include "KorvRenderer.h"
#include "KorvSceneFile.h"
#include "KorvSceneLight.h"
#include "KorvSceneManager.h"
#include "KorvSceneMesh.h"
#include "KorvWatched.h"

#include <algorithm>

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
    // The last four values add 0.5 after the scaling by 0.5: -1 becomes -0.5 + 0.5 = 0, and 1
    // becomes 1.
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
    cameraWatches.watch(defaultCamera);
    if (!virtualScene)
        sceneManager()->addScene(this);
}

Scene::~Scene()
{
    announceEnd();
    deleteEntities();
    // Entities left here outlive the scene. Each entry gives back one count, so an entity listed
    // twice loses two; the deleted ones had theirs taken by dropEntity.
    for (SceneEntity* entity : entities)
        --entity->sceneListings;
    entityWatches.clear();
    sceneManager()->removeScene(this);
    // The watches go first, so that the default camera's deletion does not call forgetCamera on a
    // scene being taken apart. If that camera ended earlier, the pointer is null and the delete
    // does nothing.
    cameraWatches.clear();
    if (ownsCamera)
        delete defaultCamera;
}

void Scene::leaveHoldersAtEnd()
{
    EventDispatcher::leaveHoldersAtEnd();
    // The destructor calls deleteEntities too; entities deleted here have already left the lists,
    // so that second walk does not meet them.
    deleteEntities();
}

void Scene::deleteEntities()
{
    // From the live lists: deleting one entity may delete others listed here (its children),
    // which leave the lists as their ends are announced.
    const auto deleteDoomed = [this](SceneEntity* entity) {
        if (ownsChildren || entity->deletedWithHolder) {
            // Unlisting comes before deletion: the count is changed while the entity can still be
            // written, and an entity listed twice or in both lists is not met again.
            dropEntity(entity);
            DeferredDeletion::deleteNowOrLater(entity);
        }
        return true;
    };
    eachLastFirst(entities, deleteDoomed);
    eachLastFirst(customEntities, deleteDoomed);
    customEntities.clear();
}

void Scene::dropEntity(SceneEntity* entity)
{
    // This must run before forgetEntity, which erases the same entries without lowering
    // sceneListings; the other way round there would be nothing left to count.
    removeEntityEntries(entity);
    forgetEntity(entity);
    entityWatches.unwatch(entity);
}

void Scene::forgetEntity(SceneEntity* entity)
{
    // Only addresses are compared, because the entity may already be ending; for the same reason
    // sceneListings is left as it is.
    const auto isGone = [entity](const SceneEntity* listed) { return listed == entity; };
    entities.erase(std::remove_if(entities.begin(), entities.end(), isGone), entities.end());
    lights.erase(std::remove_if(lights.begin(), lights.end(), isGone), lights.end());
    staticGeometry.erase(std::remove_if(staticGeometry.begin(), staticGeometry.end(), isGone), staticGeometry.end());
    customEntities.erase(std::remove_if(customEntities.begin(), customEntities.end(), isGone), customEntities.end());
}

void Scene::removeEntityEntries(SceneEntity* entity)
{
    const auto kept = std::remove(entities.begin(), entities.end(), entity);
    // The tail behind the kept entries is what was removed: taking A out of A, B, A keeps one
    // entry and lowers the count by 2. This has to be worked out before erase shortens the list.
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
    // The count falls only when an entry was found; otherwise removing an unlisted entity would
    // wrap the unsigned count around. The watch stays while another record remains, such as a mesh
    // in staticGeometry.
    if (removeFirst(entities, entity))
        --entity->sceneListings;
    unwatchEntity(entity);
}

bool Scene::refersTo(const SceneEntity* entity) const
{
    const auto lists = [entity](const auto& list) { return std::find(list.begin(), list.end(), entity) != list.end(); };
    return lists(entities) || lists(lights) || lists(staticGeometry) || lists(customEntities);
}

void Scene::watchEntity(SceneEntity* entity)
{
    entityWatches.watch(entity);
}

void Scene::unwatchEntity(SceneEntity* entity)
{
    if (!refersTo(entity))
        entityWatches.unwatch(entity);
}

void Scene::addLight(SceneLight* light)
{
    lights.push_back(light);
    addEntity(light);
}

void Scene::removeLight(SceneLight* light)
{
    // The light list goes first: removeEntity stops the watch only if refersTo finds no entry
    // left, and a light still in this list would keep it.
    removeFirst(lights, light);
    removeEntity(light);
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

bool Scene::saveScene(const String& fileName)
{
    return SceneFile::save(*this, fileName);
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

void Scene::setActiveCamera(Camera* camera)
{
    if (activeCamera != defaultCamera)
        cameraWatches.unwatch(activeCamera);
    activeCamera = camera;
    cameraWatches.watch(camera);
}

void Scene::forgetCamera(Camera* camera)
{
    // Clearing the default first matters when one camera is both: the active pointer then becomes
    // null instead of the ended camera, and Render(nullptr) draws nothing.
    if (defaultCamera == camera)
        defaultCamera = nullptr;
    if (activeCamera == camera)
        activeCamera = defaultCamera;
}

bool Scene::passesCulling(Camera* camera, SceneEntity* entity)
{
    const double radius = entity->getBBoxRadius();
    // Written as a negation so that NaN is caught along with zero and negative radii; such an
    // entity is drawn without a test.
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
    // The entities' updates may run scripts that delete the scene or the camera.
    const Watched<Scene> alive(this);
    const Watched<Camera> eye(camera);
    // Updates come before the camera's matrix is rebuilt, so a camera moved by a script is used
    // from its new place in this frame.
    updateEntities();
    if (!alive || !eye)
        return;
    camera->rebuildTransformMatrix();

    Renderer* renderer = hubRenderer();
    if (useClearColor)
        renderer->setClearColor(clearColor.r, clearColor.g, clearColor.b, 1);
    renderer->setAmbientColor(ambientColor.r, ambientColor.g, ambientColor.b);
    // Lights come before the camera's own transform, because a shadowed spot light renders its
    // depth map here, and RenderDepthOnly applies the transform of the camera it is given.
    handLightsToRenderer();

    if (camera->getOrthoMode())
        renderer->_setOrthoMode(camera->getOrthoSizeX(), camera->getOrthoSizeY());
    camera->doCameraTransform();
    camera->buildFrustrumPlanes();
    renderer->enableFog(fogEnabled);
    // With fog off the density handed over is 0, while fogDensity keeps its value for the next
    // time fog is enabled.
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
    // An update may delete entities, or the scene; entities added meanwhile wait for the next frame.
    const Watched<Scene> alive(this);
    eachInOrder(entities, Appended::Waiting, [&alive](SceneEntity* entity) {
        // The entity may be deleted by its own update, so its matrix is touched only if it is
        // still there.
        const Watched<SceneEntity> stays(entity);
        entity->doUpdates();
        if (stays)
            entity->updateEntityMatrix();
        return bool(alive);
    });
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
    // The light shines along its own negative z axis: an identity matrix gives (0, 0, -1), and one
    // scaled by 2 gives (0, 0, -2), which Normalize brings back to length 1.
    Vector3 direction(-world.m[2][0], -world.m[2][1], -world.m[2][2]);
    direction.Normalize();

    // Declared outside the branch because shadowMatrix points at it until addLight is called.
    // Lights that skip the branch hand over null for matrix and texture.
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
    // Culling front faces lets the back faces set the depth, a common way to keep lit surfaces
    // from shadowing themselves. This and the shader switch are undone below, as the main pass
    // uses the same renderer. Unlike in Render, the camera must not be null.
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
