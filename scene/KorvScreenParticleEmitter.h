#pragma once

#include "KorvEmitterEntity.h"
#include "KorvScreenEntity.h"

namespace Korvid {

class ScreenMesh;

// A 2D particle emitter: textured 1 x 1 rectangles that move in the screen plane and roll.
class ScreenParticleEmitter : public EmitterEntity<ScreenEntity> {
public:
    // Loads the image through the material manager and makes the particles at once.
    ScreenParticleEmitter(const String& imageFile, int particleType, int emitterType, double lifespan,
        unsigned int numParticles, Vector3 direction, Vector3 gravity, Vector3 deviation, Vector3 emitterRadius,
        Mesh* particleMesh, ScreenMesh* emitterMesh);

protected:
    Watched<ScreenMesh> emitterMesh;
};

} // namespace Korvid
