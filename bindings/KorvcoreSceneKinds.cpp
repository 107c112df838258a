/*
 * Lays out the script entries for the scene's labels, lights, lines, meshes, primitives, sounds
 * and sound listeners. A row pairs a script name with a C function that the binder templates build
 * from a member pointer or from a constructor's parameter types, so a call from a script goes
 * through that wrapper to the C++ member. The constants at the top supply values for arguments a
 * script leaves out. The arrays are const, which alone would keep them local to this source; the
 * extern declarations in KorvcoreRows.h give them external linkage, so that include has to stay.
 */
#include "KorvLabel.h"
#include "KorvMaterial.h"
#include "KorvMatrix4.h"
#include "KorvMesh.h"
#include "KorvScene.h"
#include "KorvSceneLabel.h"
#include "KorvSceneLight.h"
#include "KorvSceneLine.h"
#include "KorvSceneMesh.h"
#include "KorvScenePrimitive.h"
#include "KorvSceneSound.h"
#include "KorvSceneSoundListener.h"
#include "KorvScriptBinder.h"
#include "KorvScriptOwnership.h"
#include "KorvShaderBinding.h"
#include "KorvSkeleton.h"
#include "KorvSound.h"
#include "KorvTexture.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

namespace Korvid::Korvcore {

using namespace Script;

namespace {

// The index counts the constructor's parameters from 0: in String, String, int, double, int, bool,
// index 5 is the bool. A script that passes five values gets false as the sixth. A parameter
// inserted before it means moving the index as well.
constexpr auto labelDefaults = defaults(optional<5>(false));
// Indices 3 to 5 are the last three doubles, so the int, the scene and the first double stay
// required. A call with (0, scene, 5.0) constructs with (0, scene, 5.0, 1.0, 1.0, 1.0).
constexpr auto lightDefaults = defaults(optional<3>(1.0), optional<4>(1.0), optional<5>(1.0));
// Belongs to setLightColor, not to the constructor: a call with 0.5, 0.2, 0.1 reaches the method
// with 1.0 as its fourth value.
constexpr auto lightColorDefaults = defaults(optional<3>(1.0));
// For a method the object itself is not counted, so index 1 is the second value after it:
// enableShadows called with one value receives 256.0 as the second.
constexpr auto shadowDefaults = defaults(optional<1>(256.0));
// Joins two rules for loadTexture: argument 0 is marked as a file name and argument 1 falls back
// to true. The mark supplies no value, so the name still has to be passed.
constexpr auto textureDefaults = defaults(namesFile<0>, optional<1>(true));
// Only the leading int is required: a call with (2) constructs with (2, 1.0, 1.0, 1.0, 0.0, 0.0).
// Arguments are positional, so a script that wants its own last double has to fill the places
// before it.
constexpr auto primitiveDefaults =
    defaults(optional<1>(1.0), optional<2>(1.0), optional<3>(1.0), optional<4>(0.0), optional<5>(0.0));
// Indices 1 and 2 have no default, so both doubles are needed although the bool after them is not:
// (name, 10.0, 50.0) becomes (name, 10.0, 50.0, false).
constexpr auto soundDefaults = defaults(namesFile<0>, optional<3>(false));

} // namespace

// The row names are plain strings that the compiler does not compare with the members beside them,
// so a typing error in one shows up only when a script looks the name up. New rows go above the
// empty one, because code that walks a luaL_Reg list stops at the null name.
const luaL_Reg sceneLabelRows[] = {
    {"SceneLabel", constructWith<SceneLabel, labelDefaults, String, String, int, double, int, bool>},
    {"SceneLabel_setText", method<&SceneLabel::setText>},
    {"SceneLabel_getLabel", method<&SceneLabel::getLabel>},
    {"delete_SceneLabel", destroy<SceneLabel>},
    {nullptr, nullptr},
};

// A color can be changed by two routes. SceneLight_set_lightColor stores one value straight into
// the data member, while SceneLight_setLightColor calls the class's method with separate values,
// the fourth of them optional. The names differ by one underscore and the argument lists are not
// interchangeable.
const luaL_Reg sceneLightRows[] = {
    {"SceneLight", constructWith<SceneLight, lightDefaults, int, Scene*, double, double, double, double>},
    {"SceneLight_get_specularLightColor", get<&SceneLight::specularLightColor>},
    {"SceneLight_set_specularLightColor", set<&SceneLight::specularLightColor>},
    {"SceneLight_get_lightColor", get<&SceneLight::lightColor>},
    {"SceneLight_set_lightColor", set<&SceneLight::lightColor>},
    {"SceneLight_getIntensity", method<&SceneLight::getIntensity>},
    {"SceneLight_setIntensity", method<&SceneLight::setIntensity>},
    {"SceneLight_setAttenuation", method<&SceneLight::setAttenuation>},
    {"SceneLight_getConstantAttenuation", method<&SceneLight::getConstantAttenuation>},
    {"SceneLight_getLinearAttenuation", method<&SceneLight::getLinearAttenuation>},
    {"SceneLight_getQuadraticAttenuation", method<&SceneLight::getQuadraticAttenuation>},
    {"SceneLight_getType", method<&SceneLight::getType>},
    {"SceneLight_renderDepthMap", method<&SceneLight::renderDepthMap>},
    {"SceneLight_Render", method<&SceneLight::Render>},
    {"SceneLight_getLightViewMatrix", method<&SceneLight::getLightViewMatrix>},
    {"SceneLight_getZBufferTexture", method<&SceneLight::getZBufferTexture>},
    {"SceneLight_setSpecularLightColor", method<&SceneLight::setSpecularLightColor>},
    {"SceneLight_setDiffuseLightColor", method<&SceneLight::setDiffuseLightColor>},
    {"SceneLight_setLightColor", method<&SceneLight::setLightColor, lightColorDefaults>},
    {"SceneLight_setSpotlightProperties", method<&SceneLight::setSpotlightProperties>},
    {"SceneLight_getSpotlightCutoff", method<&SceneLight::getSpotlightCutoff>},
    {"SceneLight_getSpotlightExponent", method<&SceneLight::getSpotlightExponent>},
    {"SceneLight_enableShadows", method<&SceneLight::enableShadows, shadowDefaults>},
    {"SceneLight_setShadowMapFOV", method<&SceneLight::setShadowMapFOV>},
    {"SceneLight_areShadowsEnabled", method<&SceneLight::areShadowsEnabled>},
    {"SceneLight_getLightType", method<&SceneLight::getLightType>},
    {"SceneLight_enableDebugDraw", method<&SceneLight::enableDebugDraw>},
    {"SceneLight_setLightImportance", method<&SceneLight::setLightImportance>},
    {"SceneLight_getLightImportance", method<&SceneLight::getLightImportance>},
    {"delete_SceneLight", destroy<SceneLight>},
    {nullptr, nullptr},
};

// Uses construct instead of constructWith because there are no defaults to apply: both end
// entities have to be given.
const luaL_Reg sceneLineRows[] = {
    {"SceneLine", construct<SceneLine, SceneEntity*, SceneEntity*>},
    {"SceneLine_get_lineWidth", get<&SceneLine::lineWidth>},
    {"SceneLine_set_lineWidth", set<&SceneLine::lineWidth>},
    {"SceneLine_get_lineSmooth", get<&SceneLine::lineSmooth>},
    {"SceneLine_set_lineSmooth", set<&SceneLine::lineSmooth>},
    {"SceneLine_setStart", method<&SceneLine::setStart>},
    {"SceneLine_setEnd", method<&SceneLine::setEnd>},
    {"SceneLine_Render", method<&SceneLine::Render>},
    {"delete_SceneLine", destroy<SceneLine>},
    {nullptr, nullptr},
};

// SceneMeshFromMesh is bound with function, the form for a call without an object, and offers a
// way to a scene mesh that does not start from a file name as the constructor does. The owns flags
// are bound as bare data members, so writing one changes the flag alone and leaves the mesh,
// skeleton or texture as it is.
const luaL_Reg sceneMeshRows[] = {
    {"SceneMesh", constructWith<SceneMesh, namesFile<0>, String>},
    {"SceneMesh_get_lightmapIndex", get<&SceneMesh::lightmapIndex>},
    {"SceneMesh_set_lightmapIndex", set<&SceneMesh::lightmapIndex>},
    {"SceneMesh_get_showVertexNormals", get<&SceneMesh::showVertexNormals>},
    {"SceneMesh_set_showVertexNormals", set<&SceneMesh::showVertexNormals>},
    {"SceneMesh_get_lineWidth", get<&SceneMesh::lineWidth>},
    {"SceneMesh_set_lineWidth", set<&SceneMesh::lineWidth>},
    {"SceneMesh_get_lineSmooth", get<&SceneMesh::lineSmooth>},
    {"SceneMesh_set_lineSmooth", set<&SceneMesh::lineSmooth>},
    {"SceneMesh_get_ownsMesh", get<&SceneMesh::ownsMesh>},
    {"SceneMesh_set_ownsMesh", set<&SceneMesh::ownsMesh>},
    {"SceneMesh_get_ownsSkeleton", get<&SceneMesh::ownsSkeleton>},
    {"SceneMesh_set_ownsSkeleton", set<&SceneMesh::ownsSkeleton>},
    {"SceneMesh_get_ownsTexture", get<&SceneMesh::ownsTexture>},
    {"SceneMesh_set_ownsTexture", set<&SceneMesh::ownsTexture>},
    {"SceneMesh_SceneMeshFromMesh", function<&SceneMesh::SceneMeshFromMesh>},
    {"SceneMesh_Render", method<&SceneMesh::Render>},
    {"SceneMesh_getLocalShaderOptions", method<&SceneMesh::getLocalShaderOptions>},
    {"SceneMesh_getMesh", method<&SceneMesh::getMesh>},
    {"SceneMesh_getTexture", method<&SceneMesh::getTexture>},
    {"SceneMesh_getMaterial", method<&SceneMesh::getMaterial>},
    {"SceneMesh_loadTexture", method<&SceneMesh::loadTexture, textureDefaults>},
    {"SceneMesh_loadSkeleton", method<&SceneMesh::loadSkeleton, namesFile<0>>},
    {"SceneMesh_setTexture", method<&SceneMesh::setTexture>},
    {"SceneMesh_clearMaterial", method<&SceneMesh::clearMaterial>},
    {"SceneMesh_setMaterial", method<&SceneMesh::setMaterial>},
    {"SceneMesh_setMaterialByName", method<&SceneMesh::setMaterialByName>},
    {"SceneMesh_setMesh", method<&SceneMesh::setMesh>},
    {"SceneMesh_setSkeleton", method<&SceneMesh::setSkeleton>},
    {"SceneMesh_getSkeleton", method<&SceneMesh::getSkeleton>},
    {"SceneMesh_renderMeshLocally", method<&SceneMesh::renderMeshLocally>},
    {"SceneMesh_cacheToVertexBuffer", method<&SceneMesh::cacheToVertexBuffer>},
    {"delete_SceneMesh", destroy<SceneMesh>},
    {nullptr, nullptr},
};

const luaL_Reg scenePrimitiveRows[] = {
    {"ScenePrimitive", constructWith<ScenePrimitive, primitiveDefaults, int, double, double, double, double, double>},
    {"delete_ScenePrimitive", destroy<ScenePrimitive>},
    {nullptr, nullptr},
};

// The class named in the constructor row and in the delete row has to stay the same, since destroy
// works on the type it is given.
const luaL_Reg sceneSoundRows[] = {
    {"SceneSound", constructWith<SceneSound, soundDefaults, String, double, double, bool>},
    {"SceneSound_Update", method<&SceneSound::Update>},
    {"SceneSound_getSound", method<&SceneSound::getSound>},
    {"delete_SceneSound", destroy<SceneSound>},
    {nullptr, nullptr},
};

const luaL_Reg sceneSoundListenerRows[] = {
    {"SceneSoundListener", construct<SceneSoundListener>},
    {"SceneSoundListener_Update", method<&SceneSoundListener::Update>},
    {"delete_SceneSoundListener", destroy<SceneSoundListener>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
