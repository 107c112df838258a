/*
 * Sets up a 2D emitter on the shared emitter base, with its own particle size and the screen flag,
 * and then makes the particles.
 */
#include "KorvScreenParticleEmitter.h"

#include "KorvScreenMesh.h"

namespace Korvid {

ScreenParticleEmitter::ScreenParticleEmitter(const String& imageFile, int particleType, int emitterType,
    double lifespan, unsigned int numParticles, Vector3 direction, Vector3 gravity, Vector3 deviation,
    Vector3 emitterRadius, Mesh* particleMesh, ScreenMesh* emitterMesh)
    : EmitterEntity(imageFile, particleMesh, particleType, emitterType, lifespan, numParticles, direction, gravity,
        deviation, emitterRadius)
    , emitterMesh(emitterMesh)
{
    // Size and flag are set before createParticles(), so they already hold when it runs.
    particleSize = 10;
    isScreenEmitter = true;
    createParticles();
}

} // namespace Korvid
