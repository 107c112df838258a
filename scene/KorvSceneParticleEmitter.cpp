/*
 * Sets up a 3D emitter on the shared emitter base and restarts its particles on request. The
 * constructor hands the settings to the base before it makes the particles. A respawn takes one
 * spawn place, puts each remaining body through detach, re-add and reset, then updates the
 * emitter.
 */
#include "KorvSceneParticleEmitter.h"

#include "KorvParticle.h"
#include "KorvRandom.h"
#include "KorvSceneMesh.h"

namespace Korvid {

SceneParticleEmitter::SceneParticleEmitter(const String& materialName, int particleType, int emitterType,
    double lifespan, unsigned int numParticles, Vector3 direction, Vector3 gravity, Vector3 deviation,
    Vector3 emitterRadius, Mesh* particleMesh, SceneMesh* emitterMesh)
    : EmitterEntity(materialName, particleMesh, particleType, emitterType, lifespan, numParticles, direction, gravity,
        deviation, emitterRadius)
    , emitterMesh(emitterMesh)
{
    // Set first, so that the flag already holds when createParticles() runs.
    isScreenEmitter = false;
    createParticles();
}

void SceneParticleEmitter::respawnSceneParticles()
{
    // Taken once, so one pass respawns its particles from the same place.
    const SpawnPlace place = spawnPlace();
    for (auto& particle : particles) {
        // A particle whose body the script deleted stays without one.
        if (!particle->particleBody)
            continue;
        removeChild(particle->particleBody);
        addParticleBody(particle->particleBody);
        resetParticleAt(*particle, place);
        // Set after the reset so that this value stands: a lifespan of 4 and a fraction of 0.25
        // give a life of 1.
        particle->life = lifespan * randomFraction();
    }
    updateEmitter();
}

} // namespace Korvid
