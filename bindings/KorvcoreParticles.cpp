/*
 * Exposes particles and their emitters to Lua as four tables of name and function pairs: one for
 * the single particle, one for the common emitter, and one each for the scene and screen emitters.
 * The common table holds the settings and controls, while the scene and screen tables add a
 * constructor, a way to the emitter part and the methods bound for that class. The constants hold
 * the constructor arguments a script may leave out. Freeing a particle has its own rule in
 * dispose, because its body may belong to someone else.
 */
#include "KorvBezierCurve.h"
#include "KorvEntity.h"
#include "KorvMaterial.h"
#include "KorvMatrix4.h"
#include "KorvMesh.h"
#include "KorvParticle.h"
#include "KorvParticleEmitter.h"
#include "KorvSceneMesh.h"
#include "KorvSceneParticleEmitter.h"
#include "KorvScreenMesh.h"
#include "KorvScreenParticleEmitter.h"
#include "KorvScriptBinder.h"
#include "KorvScriptOwnership.h"
#include "KorvTexture.h"
#include "KorvVector3.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

namespace Korvid::Script {

// A particle does not delete its body, which its emitter frees; the body of a particle made
// by a script, which no entity lists and no script can reach, goes with the particle.
void ScriptClassOf<Particle>::dispose(void* word)
{
    auto* particle = fromWord<Particle>(word);
    // The body pointer is copied out first because it can be read only while the particle exists.
    Entity* body = particle->particleBody;
    // Having a parent entity is the test for ownership. A body with a parent is left alone, since
    // an emitter will free it; a body without one is deleted here, as nothing else would do it. A
    // particle with no body skips both cases. Giving a script-made particle's body a parent
    // therefore also moves the duty to free it.
    if (body && !body->getParentEntity())
        delete body;
    // The particle goes last in every case, whether or not its body went with it.
    delete particle;
}

} // namespace Korvid::Script

namespace Korvid::Korvcore {

using namespace Script;

namespace {

// Indexes count the constructor's arguments from zero. In the SceneParticleEmitter row the String
// is 0, the two ints are 1 and 2, the double 3, the unsigned int 4 and the vectors 5 to 8, so 9 is
// the Mesh* and 10 the SceneMesh*. A script that stops after the fourth vector gets nullptr for
// both. Adding or moving a constructor argument means renumbering these.
constexpr auto emitterDefaults = defaults(optional<9>(nullptr), optional<10>(nullptr));
// Nests the two null defaults above and also marks argument 0, the String, as the name of a file.
// The screen constructor has the same argument positions as the scene one, with a ScreenMesh* at
// 10, so one set of indexes serves both.
constexpr auto emitterFileDefaults = defaults(namesFile<0>, emitterDefaults);

} // namespace

// The constructor row carries no defaults for its five arguments. There is deliberately no row for
// particleBody: dispose relies on scripts being unable to reach the body when it deletes one that
// has no parent. A getter for it would let a script keep a handle to a body that was deleted
// together with its particle.
const luaL_Reg particleRows[] = {
    {"Particle", construct<Particle, int, bool, Material*, Texture*, Mesh*>},
    {"Particle_get_velVector", get<&Particle::velVector>},
    {"Particle_set_velVector", set<&Particle::velVector>},
    {"Particle_get_dirVector", get<&Particle::dirVector>},
    {"Particle_set_dirVector", set<&Particle::dirVector>},
    {"Particle_get_deviation", get<&Particle::deviation>},
    {"Particle_set_deviation", set<&Particle::deviation>},
    {"Particle_get_life", get<&Particle::life>},
    {"Particle_set_life", set<&Particle::life>},
    {"Particle_get_lifespan", get<&Particle::lifespan>},
    {"Particle_set_lifespan", set<&Particle::lifespan>},
    {"Particle_get_brightnessDeviation", get<&Particle::brightnessDeviation>},
    {"Particle_set_brightnessDeviation", set<&Particle::brightnessDeviation>},
    {"Particle_get_perlinPosX", get<&Particle::perlinPosX>},
    {"Particle_set_perlinPosX", set<&Particle::perlinPosX>},
    {"Particle_get_perlinPosY", get<&Particle::perlinPosY>},
    {"Particle_set_perlinPosY", set<&Particle::perlinPosY>},
    {"Particle_get_perlinPosZ", get<&Particle::perlinPosZ>},
    {"Particle_set_perlinPosZ", set<&Particle::perlinPosZ>},
    {"Particle_Reset", method<&Particle::Reset>},
    {"Particle_createSceneParticle", method<&Particle::createSceneParticle>},
    {"Particle_createScreenParticle", method<&Particle::createScreenParticle>},
    {"delete_Particle", destroy<Particle>},
    {nullptr, nullptr},
};

// The Mesh* is the second constructor argument here, while the scene and screen emitters take it
// as the tenth, so the argument lists are not interchangeable. Several settings can be reached in
// two ways: ParticleEmitter_set_emitterRadius writes the field itself, while
// ParticleEmitter_setEmitterRadius calls the class's own method, and the same holds for
// rotationSpeed and perlinModSize. The two need not have the same effect, so do not replace one
// with the other without reading the method.
const luaL_Reg particleEmitterRows[] = {
    {"ParticleEmitter",
        constructWith<ParticleEmitter, namesFile<0>, String, Mesh*, int, int, double, unsigned int, Vector3, Vector3,
            Vector3, Vector3>},
    {"ParticleEmitter_get_particleSpeedMod", get<&ParticleEmitter::particleSpeedMod>},
    {"ParticleEmitter_set_particleSpeedMod", set<&ParticleEmitter::particleSpeedMod>},
    {"ParticleEmitter_get_brightnessDeviation", get<&ParticleEmitter::brightnessDeviation>},
    {"ParticleEmitter_set_brightnessDeviation", set<&ParticleEmitter::brightnessDeviation>},
    {"ParticleEmitter_get_deviation", get<&ParticleEmitter::deviation>},
    {"ParticleEmitter_set_deviation", set<&ParticleEmitter::deviation>},
    {"ParticleEmitter_get_dirVector", get<&ParticleEmitter::dirVector>},
    {"ParticleEmitter_set_dirVector", set<&ParticleEmitter::dirVector>},
    {"ParticleEmitter_get_gravVector", get<&ParticleEmitter::gravVector>},
    {"ParticleEmitter_set_gravVector", set<&ParticleEmitter::gravVector>},
    {"ParticleEmitter_get_lifespan", get<&ParticleEmitter::lifespan>},
    {"ParticleEmitter_set_lifespan", set<&ParticleEmitter::lifespan>},
    {"ParticleEmitter_get_rotationFollowsPath", get<&ParticleEmitter::rotationFollowsPath>},
    {"ParticleEmitter_set_rotationFollowsPath", set<&ParticleEmitter::rotationFollowsPath>},
    {"ParticleEmitter_get_scaleCurve", get<&ParticleEmitter::scaleCurve>},
    {"ParticleEmitter_set_scaleCurve", set<&ParticleEmitter::scaleCurve>},
    {"ParticleEmitter_get_colorCurveR", get<&ParticleEmitter::colorCurveR>},
    {"ParticleEmitter_set_colorCurveR", set<&ParticleEmitter::colorCurveR>},
    {"ParticleEmitter_get_colorCurveG", get<&ParticleEmitter::colorCurveG>},
    {"ParticleEmitter_set_colorCurveG", set<&ParticleEmitter::colorCurveG>},
    {"ParticleEmitter_get_colorCurveB", get<&ParticleEmitter::colorCurveB>},
    {"ParticleEmitter_set_colorCurveB", set<&ParticleEmitter::colorCurveB>},
    {"ParticleEmitter_get_colorCurveA", get<&ParticleEmitter::colorCurveA>},
    {"ParticleEmitter_set_colorCurveA", set<&ParticleEmitter::colorCurveA>},
    {"ParticleEmitter_get_useColorCurves", get<&ParticleEmitter::useColorCurves>},
    {"ParticleEmitter_set_useColorCurves", set<&ParticleEmitter::useColorCurves>},
    {"ParticleEmitter_get_useScaleCurves", get<&ParticleEmitter::useScaleCurves>},
    {"ParticleEmitter_set_useScaleCurves", set<&ParticleEmitter::useScaleCurves>},
    {"ParticleEmitter_get_particleSize", get<&ParticleEmitter::particleSize>},
    {"ParticleEmitter_set_particleSize", set<&ParticleEmitter::particleSize>},
    {"ParticleEmitter_get_emitterRadius", get<&ParticleEmitter::emitterRadius>},
    {"ParticleEmitter_set_emitterRadius", set<&ParticleEmitter::emitterRadius>},
    {"ParticleEmitter_get_perlinModSize", get<&ParticleEmitter::perlinModSize>},
    {"ParticleEmitter_set_perlinModSize", set<&ParticleEmitter::perlinModSize>},
    {"ParticleEmitter_get_perlinEnabled", get<&ParticleEmitter::perlinEnabled>},
    {"ParticleEmitter_set_perlinEnabled", set<&ParticleEmitter::perlinEnabled>},
    {"ParticleEmitter_get_rotationSpeed", get<&ParticleEmitter::rotationSpeed>},
    {"ParticleEmitter_set_rotationSpeed", set<&ParticleEmitter::rotationSpeed>},
    {"ParticleEmitter_get_emitterType", get<&ParticleEmitter::emitterType>},
    {"ParticleEmitter_set_emitterType", set<&ParticleEmitter::emitterType>},
    {"ParticleEmitter_dispatchTriggerCompleteEvent", method<&ParticleEmitter::dispatchTriggerCompleteEvent>},
    {"ParticleEmitter_createParticles", method<&ParticleEmitter::createParticles>},
    {"ParticleEmitter_setRotationSpeed", method<&ParticleEmitter::setRotationSpeed>},
    {"ParticleEmitter_setParticleBlendingMode", method<&ParticleEmitter::setParticleBlendingMode>},
    {"ParticleEmitter_getParticleBlendingMode", method<&ParticleEmitter::getParticleBlendingMode>},
    {"ParticleEmitter_setDepthWrite", method<&ParticleEmitter::setDepthWrite>},
    {"ParticleEmitter_setDepthTest", method<&ParticleEmitter::setDepthTest>},
    {"ParticleEmitter_setAlphaTest", method<&ParticleEmitter::setAlphaTest>},
    {"ParticleEmitter_enablePerlin", method<&ParticleEmitter::enablePerlin>},
    {"ParticleEmitter_setParticleVisibility", method<&ParticleEmitter::setParticleVisibility>},
    {"ParticleEmitter_setPerlinModSize", method<&ParticleEmitter::setPerlinModSize>},
    {"ParticleEmitter_setBillboardMode", method<&ParticleEmitter::setBillboardMode>},
    {"ParticleEmitter_enableEmitter", method<&ParticleEmitter::enableEmitter>},
    {"ParticleEmitter_emitterEnabled", method<&ParticleEmitter::emitterEnabled>},
    {"ParticleEmitter_setEmitterRadius", method<&ParticleEmitter::setEmitterRadius>},
    {"ParticleEmitter_setAllAtOnce", method<&ParticleEmitter::setAllAtOnce>},
    {"ParticleEmitter_getNumParticles", method<&ParticleEmitter::getNumParticles>},
    {"ParticleEmitter_getParticleAtIndex", method<&ParticleEmitter::getParticleAtIndex>},
    {"ParticleEmitter_resetAll", method<&ParticleEmitter::resetAll>},
    {"ParticleEmitter_Trigger", method<&ParticleEmitter::Trigger>},
    {"ParticleEmitter_resetParticle", method<&ParticleEmitter::resetParticle>},
    {"ParticleEmitter_setParticleCount", method<&ParticleEmitter::setParticleCount>},
    {"ParticleEmitter_getParticleCompoundScale", method<&ParticleEmitter::getParticleCompoundScale>},
    {"ParticleEmitter_addParticleBody", method<&ParticleEmitter::addParticleBody>},
    {"ParticleEmitter_getBaseMatrix", method<&ParticleEmitter::getBaseMatrix>},
    {"ParticleEmitter_updateEmitter", method<&ParticleEmitter::updateEmitter>},
    {"ParticleEmitter_getParticleTexture", method<&ParticleEmitter::getParticleTexture>},
    {"ParticleEmitter_setParticleTexture", method<&ParticleEmitter::setParticleTexture>},
    {"delete_ParticleEmitter", destroy<ParticleEmitter>},
    {nullptr, nullptr},
};

// These rows use methodOf, which names the class outright. In C++ the type of &Derived::member is
// a pointer to a member of the base that declares it, so a class deduced from the pointer could be
// the base, and the handle's word would then be read as the wrong type. getEmitter also asks for
// the result mode ViewOfObject; noDefaults stands in front of it only to fill the template
// position before the result mode.
const luaL_Reg sceneParticleEmitterRows[] = {
    {"SceneParticleEmitter",
        constructWith<SceneParticleEmitter, emitterDefaults, String, int, int, double, unsigned int, Vector3, Vector3,
            Vector3, Vector3, Mesh*, SceneMesh*>},
    {"SceneParticleEmitter_getEmitter",
        methodOf<SceneParticleEmitter, &SceneParticleEmitter::getEmitter, noDefaults, Result::ViewOfObject>},
    {"SceneParticleEmitter_respawnSceneParticles",
        methodOf<SceneParticleEmitter, &SceneParticleEmitter::respawnSceneParticles>},
    {"SceneParticleEmitter_addParticleBody", methodOf<SceneParticleEmitter, &SceneParticleEmitter::addParticleBody>},
    {"SceneParticleEmitter_getBaseMatrix", methodOf<SceneParticleEmitter, &SceneParticleEmitter::getBaseMatrix>},
    {"SceneParticleEmitter_Update", methodOf<SceneParticleEmitter, &SceneParticleEmitter::Update>},
    {"SceneParticleEmitter_getParticleCompoundScale",
        methodOf<SceneParticleEmitter, &SceneParticleEmitter::getParticleCompoundScale>},
    {"SceneParticleEmitter_dispatchTriggerCompleteEvent",
        methodOf<SceneParticleEmitter, &SceneParticleEmitter::dispatchTriggerCompleteEvent>},
    {"delete_SceneParticleEmitter", destroy<SceneParticleEmitter>},
    {nullptr, nullptr},
};

// Built like the scene rows, with the same explicit class and the same result mode for getEmitter.
// The differences are the ScreenMesh* as the last constructor argument and the default set that
// marks the String as a file name. The settings are not repeated here; their rows are in
// particleEmitterRows. A change to the shared constructor arguments has to be made in both tables.
const luaL_Reg screenParticleEmitterRows[] = {
    {"ScreenParticleEmitter",
        constructWith<ScreenParticleEmitter, emitterFileDefaults, String, int, int, double, unsigned int, Vector3,
            Vector3, Vector3, Vector3, Mesh*, ScreenMesh*>},
    {"ScreenParticleEmitter_getEmitter",
        methodOf<ScreenParticleEmitter, &ScreenParticleEmitter::getEmitter, noDefaults, Result::ViewOfObject>},
    {"ScreenParticleEmitter_dispatchTriggerCompleteEvent",
        methodOf<ScreenParticleEmitter, &ScreenParticleEmitter::dispatchTriggerCompleteEvent>},
    {"ScreenParticleEmitter_addParticleBody", methodOf<ScreenParticleEmitter, &ScreenParticleEmitter::addParticleBody>},
    {"ScreenParticleEmitter_getBaseMatrix", methodOf<ScreenParticleEmitter, &ScreenParticleEmitter::getBaseMatrix>},
    {"ScreenParticleEmitter_Update", methodOf<ScreenParticleEmitter, &ScreenParticleEmitter::Update>},
    {"ScreenParticleEmitter_getParticleCompoundScale",
        methodOf<ScreenParticleEmitter, &ScreenParticleEmitter::getParticleCompoundScale>},
    {"delete_ScreenParticleEmitter", destroy<ScreenParticleEmitter>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
