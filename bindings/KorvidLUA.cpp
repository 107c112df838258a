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

using Script::collected;
using Script::collectedOwned;
using Script::HandleTable;
using Script::kept;

// The table of a class whose objects the running engine may hold: collecting deletes the rest.
template <class Class>
constexpr HandleTable collectedUnlessHeld()
{
    return collected<Class, Script::destroyUnlessHeld<Class>>();
}

// Deletes an entity whose handle is collected unless a parent or scene still lists it, which
// then deletes it with itself.
template <class Class>
constexpr HandleTable collectedUnlisted()
{
    return collected<Class, Script::destroyUnlisted<Class>>();
}

// The table of an entity class that lives until deleted or held: collecting deletes nothing,
// and the parent or scene listing the entity when that holder is deleted deletes it too.
template <class Class>
constexpr HandleTable keptByHolder()
{
    return collected<Class, Script::handedToHolder<Class>>();
}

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

const HandleTable handleTables[] = {
    collected<BezierCurve>(),
    collected<BezierPathTween>(),
    collected<BinaryObjectReader>(),
    collected<BinaryObjectWriter>(),
    collected<Color>(),
    collected<Config>(),
    collected<Data>(),
    keptByHolder<Entity>(),
    collected<Event>(),
    collected<EventDispatcher>(),
    collected<EventHandler>(),
    collected<Matrix4>(),
    collected<ObjectEntry, Korvcore::destroyEntry>(),
    collected<Perlin>(),
    collected<Quaternion>(),
    collected<QuaternionCurve>(),
    collected<QuaternionTween>(),
    collected<Rectangle>(),
    collected<Rotation>(),
    collected<String>(),
    collected<Timer>(),
    collected<TimerManager>(),
    collected<Tween>(),
    collected<TweenManager>(),
    collected<Vector2>(),
    collected<Vector3>(),
    // Geometry, text, images, textures, materials, shaders and the renderer.
    collected<Cubemap>(),
    collected<FixedShader>(),
    collected<FixedShaderBinding>(),
    collectedOwned<Font>(),
    collectedUnlessHeld<FontManager>(),
    collected<GlyphData>(),
    kept<Image>(),
    collectedOwned<Label>(),
    collected<LocalShaderParam>(),
    kept<Material>(),
    collectedUnlessHeld<MaterialManager>(),
    kept<Mesh>(),
    kept<Polygon>(),
    collectedUnlessHeld<Renderer>(),
    collected<Script::ScriptBytes>(),
    collected<Shader>(),
    collected<ShaderBinding>(),
    kept<Texture>(),
    kept<Vertex>(),
    collectedOwned<VertexBuffer>(),
    // The 2D layer.
    collected<Screen, Script::handedToHolder<Screen>>(),
    collected<ScreenManager>(),
    collected<ScreenEvent>(),
    keptByHolder<ScreenEntity>(),
    keptByHolder<ScreenShape>(),
    keptByHolder<ScreenImage>(),
    keptByHolder<ScreenLabel>(),
    keptByHolder<ScreenMesh>(),
    collectedUnlisted<ScreenLine>(),
    collectedUnlisted<ScreenCurve>(),
    collectedUnlisted<ScreenSprite>(),
    collectedUnlisted<ScreenSound>(),
    collectedUnlisted<ScreenSoundListener>(),
    collectedUnlisted<ScreenEntityInstance>(),
    collected<MouseEventResult>(),
    // The 3D layer.
    kept<Scene>(),
    keptByHolder<Camera>(),
    keptByHolder<SceneEntity>(),
    collected<SceneManager>(),
    collected<SceneRenderTexture>(),
    keptByHolder<SceneLabel>(),
    keptByHolder<SceneLight>(),
    keptByHolder<SceneLine>(),
    keptByHolder<SceneMesh>(),
    keptByHolder<ScenePrimitive>(),
    keptByHolder<SceneSound>(),
    collectedUnlisted<SceneSoundListener>(),
    collectedUnlisted<Bone>(),
    collectedOwned<BoneTrack>(),
    collectedOwned<Skeleton>(),
    collectedOwned<SkeletonAnimation>(),
    collected<Particle, destroyParticle>(),
    collected<ParticleEmitter>(),
    keptByHolder<SceneParticleEmitter>(),
    keptByHolder<ScreenParticleEmitter>(),
    collectedUnlessHeld<Core>(),
    collectedUnlessHeld<CoreInput>(),
    collectedUnlessHeld<CoreServices>(),
    collected<InputEvent>(),
    collected<KorvidModule>(),
    collected<KorvidViewBase>(),
    collected<Resource>(),
    collectedUnlessHeld<ResourceManager>(),
    collectedOwned<Sound>(),
    collectedUnlessHeld<SoundManager>(),
};

} // namespace

} // namespace Korvid::Korvcore

extern "C" int luaopen_Korvid(lua_State* L)
{
    using namespace Korvid::Korvcore;
    Korvid::LuaEventHandler::rememberMainState(L);
    return Korvid::Script::openScriptModule(
        L, {"Korvcore", rowGroups, std::size(rowGroups), handleTables, std::size(handleTables)});
}
