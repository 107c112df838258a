#pragma once

#include "KorvEmitterEntity.h"
#include "KorvSceneEntity.h"

namespace Korvid {

class SceneMesh;

// A 3D particle emitter: billboard quads or meshes drawn with a material found by name,
// moving on all three axes and spinning about all three.
class SceneParticleEmitter : public EmitterEntity<SceneEntity> {
public:
    // Looks the material up among the material resources and makes the particles at once.
    SceneParticleEmitter(const String& materialName, int particleType, int emitterType, double lifespan,
        unsigned int numParticles, Vector3 direction, Vector3 gravity, Vector3 deviation, Vector3 emitterRadius,
        Mesh* particleMesh, SceneMesh* emitterMesh);

    // Re-adopts every body, respawns every particle at a random point of its life and steps once;
    // a particle whose body was deleted goes on without one.
    void respawnSceneParticles();

protected:
    Watched<SceneMesh> emitterMesh;
};

} // namespace Korvid
