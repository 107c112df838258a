#pragma once

#include "KorvObjectLife.h"
#include "KorvVector3.h"
#include "KorvWatched.h"

namespace Korvid {

class Entity;
class Material;
class Mesh;
class Texture;

// The particle kinds of a scene emitter; a screen emitter always draws rectangles.
enum ParticleType : int { PARTICLE_QUAD = 0, PARTICLE_MESH = 1 };

// One recycled particle: its motion state and the entity that draws it, which the
// particle makes but does not delete: the emitter that made the particles frees their bodies,
// unless a body was deleted before (it then reads null).
class Particle : public ObjectLife {
public:
    Particle(int particleType, bool isScreenParticle, Material* material, Texture* texture, Mesh* particleMesh);
    Particle(const Particle&) = delete;
    Particle& operator=(const Particle&) = delete;

    // Starts a new life: the surplus over the lifespan when continuous, else 0; new noise offsets.
    void Reset(bool continuous);
    // A scene mesh on the shared quad or on the particle mesh; an unknown type draws the quad.
    void createSceneParticle(int particleType, Material* material, Mesh* particleMesh);
    // A 1 x 1 rectangle with the texture; type and mesh are ignored.
    void createScreenParticle(int particleType, Texture* texture, Mesh* particleMesh);
    // How far the particle is through its life; 1 where the quotient is not a finite number
    // (a lifespan of 0 or less, or infinite values), so lookups never see one.
    double lifeFraction() const;

    // The quad every quad particle draws, built on first use and kept for the process (built
    // again should a script delete it).
    static Mesh* sharedQuadMesh();

    Watched<Entity> particleBody;
    Vector3 velVector;
    Vector3 dirVector;
    Vector3 deviation;
    double life = 0;
    double lifespan = 0;
    double brightnessDeviation = 0;
    double perlinPosX = 0;
    double perlinPosY = 0;
    double perlinPosZ = 0;

private:
    void drawNoiseOffsets();
};

} // namespace Korvid
