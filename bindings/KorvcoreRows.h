#pragma once

struct luaL_Reg;

// The rows of the module Korvcore, one group per bound class or group of classes, each in
// registration order and ended by an empty row.
namespace Korvid::Korvcore {

extern const luaL_Reg colorRows[];
extern const luaL_Reg configRows[];
extern const luaL_Reg curveRows[];
extern const luaL_Reg dataRows[];
extern const luaL_Reg entityRows[];
extern const luaL_Reg eventHandlerRows[];
extern const luaL_Reg eventRows[];
extern const luaL_Reg matrix4Rows[];
extern const luaL_Reg objectRows[];
extern const luaL_Reg perlinRows[];
extern const luaL_Reg quaternionRows[];
extern const luaL_Reg rectangleRows[];
extern const luaL_Reg rotationRows[];
extern const luaL_Reg stringRows[];
extern const luaL_Reg timerRows[];
extern const luaL_Reg tweenRows[];
extern const luaL_Reg vectorRows[];

// Geometry, text, images, textures, materials, shaders and the renderer.
extern const luaL_Reg fontRows[];
extern const luaL_Reg imageRows[];
extern const luaL_Reg materialRows[];
extern const luaL_Reg meshRows[];
extern const luaL_Reg rendererRows[];
extern const luaL_Reg shaderRows[];
// The 2D layer: screens and screen entities, then the screen entity kinds.
extern const luaL_Reg screenRows[];
extern const luaL_Reg screenManagerRows[];
extern const luaL_Reg screenEventRows[];
extern const luaL_Reg screenEntityRows[];
extern const luaL_Reg screenShapeRows[];
extern const luaL_Reg screenImageRows[];
extern const luaL_Reg screenLabelRows[];
extern const luaL_Reg screenMeshRows[];
extern const luaL_Reg screenLineRows[];
extern const luaL_Reg screenCurveRows[];
extern const luaL_Reg screenSpriteRows[];
extern const luaL_Reg screenSoundRows[];
extern const luaL_Reg screenSoundListenerRows[];
extern const luaL_Reg screenEntityInstanceRows[];
// The 3D layer: scenes, cameras, scene entities and scene render textures.
extern const luaL_Reg sceneRows[];
extern const luaL_Reg cameraRows[];
extern const luaL_Reg sceneEntityRows[];
extern const luaL_Reg sceneManagerRows[];
extern const luaL_Reg sceneRenderTextureRows[];
extern const luaL_Reg sceneLabelRows[];
extern const luaL_Reg sceneLightRows[];
extern const luaL_Reg sceneLineRows[];
extern const luaL_Reg sceneMeshRows[];
extern const luaL_Reg scenePrimitiveRows[];
extern const luaL_Reg sceneSoundRows[];
extern const luaL_Reg sceneSoundListenerRows[];
// Skeletal animation.
extern const luaL_Reg boneRows[];
extern const luaL_Reg boneTrackRows[];
extern const luaL_Reg skeletonRows[];
extern const luaL_Reg skeletonAnimationRows[];
// Particles.
extern const luaL_Reg particleRows[];
extern const luaL_Reg particleEmitterRows[];
extern const luaL_Reg sceneParticleEmitterRows[];
extern const luaL_Reg screenParticleEmitterRows[];
// The core, its input state, the service hub, input events and modules.
extern const luaL_Reg coreRows[];
extern const luaL_Reg coreInputRows[];
extern const luaL_Reg coreServicesRows[];
extern const luaL_Reg inputEventRows[];
extern const luaL_Reg moduleRows[];

// Resources, their manager, sounds and the sound manager.
extern const luaL_Reg resourceRows[];
extern const luaL_Reg soundRows[];

} // namespace Korvid::Korvcore
