/*
 * Lays out the script entries for scenes, cameras, scene entities, the scene manager and scene
 * render textures. The rows hold no logic of their own: a call goes from the script name through a
 * wrapper built at compile time to the constructor, data member or method named in the row.
 * Trailing arguments that a script may omit are described by the constants at the top, which are
 * template arguments and so have to be compile-time constants. A group starts with its constructor
 * and ends with its delete row, followed by the empty row that stops a reader of the list.
 */
#include "KorvCamera.h"
#include "KorvMaterial.h"
#include "KorvScene.h"
#include "KorvSceneEntity.h"
#include "KorvSceneLight.h"
#include "KorvSceneManager.h"
#include "KorvSceneMesh.h"
#include "KorvSceneRenderTexture.h"
#include "KorvScriptBinder.h"
#include "KorvScriptOwnership.h"
#include "KorvShaderBinding.h"
#include "KorvTexture.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"
#include "OSBasics.h"

namespace Korvid::Korvcore {

using namespace Script;

namespace {

// Lets a script call Scene_Render with the scene alone; the method then receives a null pointer as
// its argument.
constexpr auto renderDefaults = defaults(optional<0>(nullptr));
// The first argument of loadCollisionChild stays required. A call with just that one passes false
// and 0 after it, and a call with two values keeps the script's second and adds only the 0.
constexpr auto collisionChildDefaults = defaults(optional<1>(false), optional<2>(0));
// The mode switch at index 0 has no default, while the two values after it become 1.0:
// setOrthoMode(true) arrives as (true, 1.0, 1.0), and setOrthoMode(true, 4.0) as (true, 4.0, 1.0).
constexpr auto orthoDefaults = defaults(optional<1>(1.0), optional<2>(1.0));
// All five arguments have a fallback, so drawFilter() arrives as (nullptr, 0.0, 0.0, nullptr,
// nullptr). The order here follows the order of the method's parameters, so a change to that
// signature has to be repeated in these indices and in the kinds of value they carry.
constexpr auto filterDefaults =
    defaults(optional<0>(nullptr), optional<1>(0.0), optional<2>(0.0), optional<3>(nullptr), optional<4>(nullptr));
// Index 4 is the bool after Scene*, Camera*, int, int. The first four have no fallback, so (scene,
// camera, 512, 512) constructs with false as the fifth value.
constexpr auto renderTextureDefaults = defaults(optional<4>(false));

} // namespace

// The enabled state is reachable both as a data member, through Scene_get_enabled and
// Scene_set_enabled, and through the methods isEnabled and setEnabled. The member rows bypass the
// methods, so work added to setEnabled would not run for scripts that use Scene_set_enabled.
// Loading marks its argument as a file name with namesFile, whereas saveScene is the one row here
// that goes through saveMethod; a plain method row would drop that wrapper. readString is bound
// with function because it takes no scene, while writeString is an ordinary method row.
const luaL_Reg sceneRows[] = {
    {"Scene", construct<Scene>},
    {"Scene_get_clearColor", get<&Scene::clearColor>},
    {"Scene_set_clearColor", set<&Scene::clearColor>},
    {"Scene_get_ambientColor", get<&Scene::ambientColor>},
    {"Scene_set_ambientColor", set<&Scene::ambientColor>},
    {"Scene_get_fogColor", get<&Scene::fogColor>},
    {"Scene_set_fogColor", set<&Scene::fogColor>},
    {"Scene_get_useClearColor", get<&Scene::useClearColor>},
    {"Scene_set_useClearColor", set<&Scene::useClearColor>},
    {"Scene_get_enabled", get<&Scene::enabled>},
    {"Scene_set_enabled", set<&Scene::enabled>},
    {"Scene_get_ownsChildren", get<&Scene::ownsChildren>},
    {"Scene_set_ownsChildren", set<&Scene::ownsChildren>},
    {"Scene_get_ownsCamera", get<&Scene::ownsCamera>},
    {"Scene_set_ownsCamera", set<&Scene::ownsCamera>},
    {"Scene_addEntity", method<&Scene::addEntity>},
    {"Scene_addChild", method<&Scene::addChild>},
    {"Scene_removeEntity", method<&Scene::removeEntity>},
    {"Scene_getDefaultCamera", method<&Scene::getDefaultCamera>},
    {"Scene_getActiveCamera", method<&Scene::getActiveCamera>},
    {"Scene_setActiveCamera", method<&Scene::setActiveCamera>},
    {"Scene_enableLighting", method<&Scene::enableLighting>},
    {"Scene_enableFog", method<&Scene::enableFog>},
    {"Scene_setFogProperties", method<&Scene::setFogProperties>},
    {"Scene_Update", method<&Scene::Update>},
    {"Scene_setVirtual", method<&Scene::setVirtual>},
    {"Scene_isVirtual", method<&Scene::isVirtual>},
    {"Scene_isEnabled", method<&Scene::isEnabled>},
    {"Scene_setEnabled", method<&Scene::setEnabled>},
    {"Scene_getNumEntities", method<&Scene::getNumEntities>},
    {"Scene_getEntity", method<&Scene::getEntity>},
    {"Scene_getEntityAtScreenPosition", method<&Scene::getEntityAtScreenPosition>},
    {"Scene_Render", method<&Scene::Render, renderDefaults>},
    {"Scene_RenderDepthOnly", method<&Scene::RenderDepthOnly>},
    {"Scene_readString", function<&Scene::readString>},
    {"Scene_loadScene", method<&Scene::loadScene, namesFile<0>>},
    {"Scene_generateLightmaps", method<&Scene::generateLightmaps>},
    {"Scene_addLight", method<&Scene::addLight>},
    {"Scene_removeLight", method<&Scene::removeLight>},
    {"Scene_getNearestLight", method<&Scene::getNearestLight>},
    {"Scene_writeEntityMatrix", method<&Scene::writeEntityMatrix>},
    {"Scene_writeString", method<&Scene::writeString>},
    {"Scene_saveScene", saveMethod<&Scene::saveScene>},
    {"Scene_getNumStaticGeometry", method<&Scene::getNumStaticGeometry>},
    {"Scene_getStaticGeometry", method<&Scene::getStaticGeometry>},
    {"Scene_loadCollisionChild", method<&Scene::loadCollisionChild, collisionChildDefaults>},
    {"Scene_getNumLights", method<&Scene::getNumLights>},
    {"Scene_getLight", method<&Scene::getLight>},
    {"Scene_getCustomEntityByType", method<&Scene::getCustomEntityByType>},
    {"delete_Scene", destroy<Scene>},
    {nullptr, nullptr},
};

// The constructor takes the camera's scene and has no default for it; setParentScene is the row
// for changing it later. Optional arguments exist in two places, setOrthoMode and drawFilter, and
// the other rows need their full argument lists. The spelling Frustrum in two of the names is part
// of both the script name and the C++ member, so correcting it on the script side alone would
// break scripts that call the old name.
const luaL_Reg cameraRows[] = {
    {"Camera", construct<Camera, Scene*>},
    {"Camera_get_frustumCulling", get<&Camera::frustumCulling>},
    {"Camera_set_frustumCulling", set<&Camera::frustumCulling>},
    {"Camera_buildFrustrumPlanes", method<&Camera::buildFrustrumPlanes>},
    {"Camera_isSphereInFrustrum", method<&Camera::isSphereInFrustrum>},
    {"Camera_canSee", method<&Camera::canSee>},
    {"Camera_setOrthoMode", method<&Camera::setOrthoMode, orthoDefaults>},
    {"Camera_getOrthoMode", method<&Camera::getOrthoMode>},
    {"Camera_getOrthoSizeX", method<&Camera::getOrthoSizeX>},
    {"Camera_getOrthoSizeY", method<&Camera::getOrthoSizeY>},
    {"Camera_setFOV", method<&Camera::setFOV>},
    {"Camera_getFOV", method<&Camera::getFOV>},
    {"Camera_setParentScene", method<&Camera::setParentScene>},
    {"Camera_doCameraTransform", method<&Camera::doCameraTransform>},
    {"Camera_setLightDepthTexture", method<&Camera::setLightDepthTexture>},
    {"Camera_hasFilterShader", method<&Camera::hasFilterShader>},
    {"Camera_drawFilter", method<&Camera::drawFilter, filterDefaults>},
    {"Camera_setExposureLevel", method<&Camera::setExposureLevel>},
    {"Camera_getExposureLevel", method<&Camera::getExposureLevel>},
    {"Camera_createPostFilter", method<&Camera::createPostFilter>},
    {"Camera_setPostFilter", method<&Camera::setPostFilter>},
    {"Camera_removePostFilter", method<&Camera::removePostFilter>},
    {"Camera_getLocalShaderOptions", method<&Camera::getLocalShaderOptions>},
    {"Camera_getScreenShaderMaterial", method<&Camera::getScreenShaderMaterial>},
    {"delete_Camera", destroy<Camera>},
    {nullptr, nullptr},
};

// Both data members are read and written directly, without a method in between. The type in the
// constructor row is SceneEntity itself, so a script can create a bare entity that is none of the
// more specific kinds.
const luaL_Reg sceneEntityRows[] = {
    {"SceneEntity", construct<SceneEntity>},
    {"SceneEntity_get_castShadows", get<&SceneEntity::castShadows>},
    {"SceneEntity_set_castShadows", set<&SceneEntity::castShadows>},
    {"SceneEntity_get_collisionShapeType", get<&SceneEntity::collisionShapeType>},
    {"SceneEntity_set_collisionShapeType", set<&SceneEntity::collisionShapeType>},
    {"SceneEntity_testMouseCollision", method<&SceneEntity::testMouseCollision>},
    {"delete_SceneEntity", destroy<SceneEntity>},
    {nullptr, nullptr},
};

// Update and UpdateVirtual are separate rows, so calling one from a script does not call the other
// through the binding. Scenes and render textures likewise have their own pairs of rows for adding
// and removing.
const luaL_Reg sceneManagerRows[] = {
    {"SceneManager", construct<SceneManager>},
    {"SceneManager_addScene", method<&SceneManager::addScene>},
    {"SceneManager_Update", method<&SceneManager::Update>},
    {"SceneManager_UpdateVirtual", method<&SceneManager::UpdateVirtual>},
    {"SceneManager_removeScene", method<&SceneManager::removeScene>},
    {"SceneManager_registerRenderTexture", method<&SceneManager::registerRenderTexture>},
    {"SceneManager_unregisterRenderTexture", method<&SceneManager::unregisterRenderTexture>},
    {"delete_SceneManager", destroy<SceneManager>},
    {nullptr, nullptr},
};

// The scene and camera are passed as pointers, not as copies, so the constructor receives the very
// objects the script holds. getTargetScene and getTargetCamera are read-only rows: there is no
// matching row to replace either one after construction.
const luaL_Reg sceneRenderTextureRows[] = {
    {"SceneRenderTexture", constructWith<SceneRenderTexture, renderTextureDefaults, Scene*, Camera*, int, int, bool>},
    {"SceneRenderTexture_drawScreen", method<&SceneRenderTexture::drawScreen>},
    {"SceneRenderTexture_getTargetTexture", method<&SceneRenderTexture::getTargetTexture>},
    {"SceneRenderTexture_getFilterColorBufferTexture", method<&SceneRenderTexture::getFilterColorBufferTexture>},
    {"SceneRenderTexture_getFilterZBufferTexture", method<&SceneRenderTexture::getFilterZBufferTexture>},
    {"SceneRenderTexture_getTargetScene", method<&SceneRenderTexture::getTargetScene>},
    {"SceneRenderTexture_getTargetCamera", method<&SceneRenderTexture::getTargetCamera>},
    {"delete_SceneRenderTexture", destroy<SceneRenderTexture>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
