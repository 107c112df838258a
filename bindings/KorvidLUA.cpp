/*
 * Opens the native Lua module and gathers what it offers. One array lists the function tables
 * defined in the other binding files, and a second holds a handle table entry for each class
 * listed in it. When Lua loads the library, luaopen_Korvid first passes the Lua state to the event
 * handler class and then gives both arrays to openScriptModule. The arrays are constant and live
 * as long as the library, so nothing here has to be built or released per call.
 */
#include "KorvidLUA.h"

#include "KorvBezierCurve.h"
#include "KorvBezierPathTween.h"
#include "KorvBinaryObjects.h"
#include "KorvBone.h"
#include "KorvBoneTrack.h"
#include "KorvCamera.h"
#include "KorvColor.h"
#include "KorvConfig.h"
#include "KorvCore.h"
#include "KorvCoreInput.h"
#include "KorvCoreServices.h"
#include "KorvData.h"
#include "KorvEngineHeld.h"
#include "KorvEntity.h"
#include "KorvEvent.h"
#include "KorvEventDispatcher.h"
#include "KorvEventHandler.h"
#include "KorvInputEvent.h"
#include "KorvLuaEventHandler.h"
#include "KorvMatrix4.h"
#include "KorvModule.h"
#include "KorvObject.h"
#include "KorvParticle.h"
#include "KorvParticleEmitter.h"
#include "KorvPerlin.h"
#include "KorvQuaternion.h"
#include "KorvQuaternionCurve.h"
#include "KorvQuaternionTween.h"
#include "KorvRectangle.h"
#include "KorvRenderDataArray.h"
#include "KorvResource.h"
#include "KorvResourceManager.h"
#include "KorvScene.h"
#include "KorvSceneEntity.h"
#include "KorvSceneLabel.h"
#include "KorvSceneLight.h"
#include "KorvSceneLine.h"
#include "KorvSceneManager.h"
#include "KorvSceneMesh.h"
#include "KorvSceneParticleEmitter.h"
#include "KorvScenePrimitive.h"
#include "KorvSceneRenderTexture.h"
#include "KorvSceneSound.h"
#include "KorvSceneSoundListener.h"
#include "KorvScreen.h"
#include "KorvScreenCurve.h"
#include "KorvScreenEntity.h"
#include "KorvScreenEntityInstance.h"
#include "KorvScreenEvent.h"
#include "KorvScreenImage.h"
#include "KorvScreenLabel.h"
#include "KorvScreenLine.h"
#include "KorvScreenManager.h"
#include "KorvScreenMesh.h"
#include "KorvScreenParticleEmitter.h"
#include "KorvScreenShape.h"
#include "KorvScreenSound.h"
#include "KorvScreenSoundListener.h"
#include "KorvScreenSprite.h"
#include "KorvScriptBinder.h"
#include "KorvScriptModule.h"
#include "KorvSound.h"
#include "KorvSoundManager.h"
#include "KorvString.h"
#include "KorvTimer.h"
#include "KorvTimerManager.h"
#include "KorvTween.h"
#include "KorvTweenManager.h"
#include "KorvVector2.h"
#include "KorvVector3.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"
#include "KorvidView.h"

#include "KorvCubemap.h"
#include "KorvFixedShader.h"
#include "KorvFont.h"
#include "KorvFontManager.h"
#include "KorvLabel.h"
#include "KorvMaterial.h"
#include "KorvMaterialManager.h"
#include "KorvMesh.h"
#include "KorvPolygon.h"
#include "KorvRenderer.h"
#include "KorvScriptBytes.h"
#include "KorvShader.h"
#include "KorvShaderBinding.h"
#include "KorvSkeleton.h"
#include "KorvSkeletonAnimation.h"
#include "KorvTexture.h"
#include "KorvVertex.h"
#include "KorvVertexBuffer.h"

#include <iterator>

namespace Korvid::Korvcore {

namespace {

using Script::HandleTable;
using Script::table;

// An element is only a pointer to the first row of a table, so the length of that table is lost
// and its closing null pair is the only sign of where it ends. A new row table has no effect until
// it is added here. The names come from the rows themselves, not from the groups, so two groups
// must not use the same function name. The number of groups is taken with std::size below and
// needs no upkeep.
const luaL_Reg* const rowGroups[] = {
    colorRows,
    configRows,
    curveRows,
    dataRows,
    entityRows,
    eventHandlerRows,
    eventRows,
    matrix4Rows,
    objectRows,
    perlinRows,
    quaternionRows,
    rectangleRows,
    rotationRows,
    stringRows,
    timerRows,
    tweenRows,
    vectorRows,
    // Geometry, text, images, textures, materials, shaders and the renderer.
    fontRows,
    imageRows,
    materialRows,
    meshRows,
    rendererRows,
    shaderRows,
    // The 2D layer.
    screenRows,
    screenManagerRows,
    screenEventRows,
    screenEntityRows,
    screenShapeRows,
    screenImageRows,
    screenLabelRows,
    screenMeshRows,
    screenLineRows,
    screenCurveRows,
    screenSpriteRows,
    screenSoundRows,
    screenSoundListenerRows,
    screenEntityInstanceRows,
    // The 3D layer.
    sceneRows,
    cameraRows,
    sceneEntityRows,
    sceneManagerRows,
    sceneRenderTextureRows,
    sceneLabelRows,
    sceneLightRows,
    sceneLineRows,
    sceneMeshRows,
    scenePrimitiveRows,
    sceneSoundRows,
    sceneSoundListenerRows,
    boneRows,
    boneTrackRows,
    skeletonRows,
    skeletonAnimationRows,
    particleRows,
    particleEmitterRows,
    sceneParticleEmitterRows,
    screenParticleEmitterRows,
    coreRows,
    coreInputRows,
    coreServicesRows,
    inputEventRows,
    moduleRows,
    resourceRows,
    soundRows,
};

// This list is by class while the one above is by row table, and the two do not match one to one:
// timerRows serves both Timer and TimerManager, which have separate entries here. A new class that
// scripts hold through handles therefore needs an entry of its own, even when its rows join an
// existing group. ScriptBytes is listed as well, since byte buffers reach scripts as objects too.
const HandleTable handleTables[] = {
    table<BezierCurve>(),
    table<BezierPathTween>(),
    table<BinaryObjectReader>(),
    table<BinaryObjectWriter>(),
    table<Color>(),
    table<Config>(),
    table<Data>(),
    table<Entity>(),
    table<Event>(),
    table<EventDispatcher>(),
    table<EventHandler>(),
    table<Matrix4>(),
    table<ObjectEntry>(),
    table<Perlin>(),
    table<Quaternion>(),
    table<QuaternionCurve>(),
    table<QuaternionTween>(),
    table<Rectangle>(),
    table<Rotation>(),
    table<String>(),
    table<Timer>(),
    table<TimerManager>(),
    table<Tween>(),
    table<TweenManager>(),
    table<Vector2>(),
    table<Vector3>(),
    // Geometry, text, images, textures, materials, shaders and the renderer.
    table<Cubemap>(),
    table<FixedShader>(),
    table<FixedShaderBinding>(),
    table<Font>(),
    table<FontManager>(),
    table<GlyphData>(),
    table<Image>(),
    table<Label>(),
    table<LocalShaderParam>(),
    table<Material>(),
    table<MaterialManager>(),
    table<Mesh>(),
    table<Polygon>(),
    table<Renderer>(),
    table<RenderDataArray>(),
    table<Script::ScriptBytes>(),
    table<Shader>(),
    table<ShaderBinding>(),
    table<Texture>(),
    table<Vertex>(),
    table<VertexBuffer>(),
    // The 2D layer.
    table<Screen>(),
    table<ScreenManager>(),
    table<ScreenEvent>(),
    table<ScreenEntity>(),
    table<ScreenShape>(),
    table<ScreenImage>(),
    table<ScreenLabel>(),
    table<ScreenMesh>(),
    table<ScreenLine>(),
    table<ScreenCurve>(),
    table<ScreenSprite>(),
    table<ScreenSound>(),
    table<ScreenSoundListener>(),
    table<ScreenEntityInstance>(),
    table<MouseEventResult>(),
    // The 3D layer.
    table<Scene>(),
    table<Camera>(),
    table<SceneEntity>(),
    table<SceneManager>(),
    table<SceneRenderTexture>(),
    table<SceneLabel>(),
    table<SceneLight>(),
    table<SceneLine>(),
    table<SceneMesh>(),
    table<ScenePrimitive>(),
    table<SceneSound>(),
    table<SceneSoundListener>(),
    table<Bone>(),
    table<BoneTrack>(),
    table<Skeleton>(),
    table<SkeletonAnimation>(),
    table<Particle>(),
    table<ParticleEmitter>(),
    table<SceneParticleEmitter>(),
    table<ScreenParticleEmitter>(),
    table<Core>(),
    table<CoreMutex>(),
    table<CoreInput>(),
    table<CoreServices>(),
    table<InputEvent>(),
    table<KorvidModule>(),
    table<KorvidViewBase>(),
    table<Resource>(),
    table<ResourceManager>(),
    table<Sound>(),
    table<SoundManager>(),
};

} // namespace

} // namespace Korvid::Korvcore

// Lua's loader finds a C module by looking for a function called luaopen_ followed by the module
// name. Both the spelling and the C linkage matter: a C++ mangled name would not be found by
// require. The "Korvcore" string passed below is a separate name, so changing one does not change
// the other.
extern "C" int luaopen_Korvid(lua_State* L)
{
    using namespace Korvid::Korvcore;
    // Done before the functions are registered, so on the first load no script can reach an event
    // handler through this module before the state has been stored.
    Korvid::LuaEventHandler::rememberMainState(L);
    // The braced description lasts only for this call, but the arrays it points to are static. The
    // value returned is the number of results left on the Lua stack, as Lua expects from a C
    // function, so it must be passed on unchanged.
    return Korvid::Script::openScriptModule(
        L, {"Korvcore", rowGroups, std::size(rowGroups), handleTables, std::size(handleTables)});
}
