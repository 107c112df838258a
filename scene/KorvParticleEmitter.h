#pragma once

#include "KorvBezierCurve.h"
#include "KorvMatrix4.h"
#include "KorvString.h"
#include "KorvVector3.h"
#include "KorvWatched.h"

#include <memory>
#include <vector>

namespace Korvid {

class Entity;
class Material;
class Mesh;
class Particle;
class Perlin;
class Texture;
class Timer;

// How an emitter respawns: continuously as lives run out, or only when triggered.
enum EmitterType : int { EMITTER_CONTINUOUS = 0, EMITTER_TRIGGERED = 1 };

// The spawning and motion of a set of recycled particles, mixed into a screen or a scene
// entity that supplies the base matrix, the compound scale and the parent of the particle
// bodies. Particle positions are world positions. Every random draw comes from the
// process's one generator, so a seed reproduces the particles. A particle whose body was
// deleted (scripts reach the bodies through the entity tree) stands still from then on;
// the mesh, material and texture, which others own, are let go of when deleted.
class ParticleEmitter {
public:
    // Each particle is an entity of its own: counts stop here, far beyond what draws in time.
    static constexpr unsigned int MAX_PARTICLES = 1u << 10;

    ParticleEmitter(const String& textureFile, Mesh* particleMesh, int particleType, int emitterType, double lifespan,
        unsigned int numParticles, Vector3 direction, Vector3 gravity, Vector3 deviation, Vector3 emitterRadius);
    // Deletes the bodies of its particles, the particles, the timer and the noise generator;
    // an entity emitter detaches the bodies first.
    virtual ~ParticleEmitter();
    ParticleEmitter(const ParticleEmitter&) = delete;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;

    // Nothing here; an entity emitter sends a completion event.
    virtual void dispatchTriggerCompleteEvent();
    // (0, 0, 0) here; an entity emitter answers its compound scale.
    virtual Vector3 getParticleCompoundScale();
    // Nothing here; an entity emitter adopts the body.
    virtual void addParticleBody(Entity* particleBody);
    // The identity here; an entity emitter answers its world matrix.
    virtual Matrix4 getBaseMatrix();

    // Loads the texture or material and makes, respawns and spreads numParticles particles.
    void createParticles();
    // Advances the first numParticles particles by the timer's elapsed time.
    void updateEmitter();
    // Respawns the particle at the emitter's place, unless its body was deleted.
    void resetParticle(Particle* particle);
    // Respawns the first numParticles particles while the emitter is enabled.
    void Trigger();
    // Every particle's life restarts at 0 (all at once) or at a random point of its span.
    void resetAll();
    void setAllAtOnce(bool allAtOnce);
    void enableEmitter(bool enabled);
    bool emitterEnabled() const { return isEmitterEnabled; }
    // Grows the set when needed, never shrinks it: particles from n on are hidden and idle.
    void setParticleCount(int n);
    int getNumParticles() const { return static_cast<int>(numParticles); }
    // Null when the index is not below the number of particles made.
    Particle* getParticleAtIndex(unsigned int index) const;

    // Applied to every particle body.
    void setParticleVisibility(bool visible);
    void setAlphaTest(bool enabled);
    void setDepthWrite(bool enabled);
    void setDepthTest(bool enabled);
    void setBillboardMode(bool enabled);
    void setParticleBlendingMode(int mode);
    int getParticleBlendingMode() const { return particleBlendingMode; }
    // A screen emitter's bodies take the texture too; a scene emitter's keep theirs.
    void setParticleTexture(Texture* texture);
    Texture* getParticleTexture() const { return particleTexture.get(); }
    void setRotationSpeed(double speed) { rotationSpeed = speed; }
    void setPerlinModSize(double size) { perlinModSize = size; }
    void enablePerlin(bool enabled) { perlinEnabled = enabled; }
    void setEmitterRadius(Vector3 radius) { emitterRadius = radius; }

    double particleSpeedMod = 1;
    double brightnessDeviation = 0;
    Vector3 deviation;
    Vector3 dirVector;
    Vector3 gravVector;
    double lifespan;
    bool rotationFollowsPath = false;
    BezierCurve scaleCurve;
    BezierCurve colorCurveR;
    BezierCurve colorCurveG;
    BezierCurve colorCurveB;
    BezierCurve colorCurveA;
    bool useColorCurves = false;
    bool useScaleCurves = false;
    double particleSize = 1;
    Vector3 emitterRadius;
    double perlinModSize = 0.002;
    bool perlinEnabled = false;
    double rotationSpeed = 100;
    int emitterType;

protected:
    // Where particles respawn: the base matrix and the compound scale. Taken once for all the
    // particles a call respawns, as the emitter stays in place meanwhile.
    struct SpawnPlace {
        Matrix4 base;
        Vector3 scale;
    };
    SpawnPlace spawnPlace();
    // resetParticle at a place already taken.
    void resetParticleAt(Particle& particle, const SpawnPlace& place);

    int particleBlendingMode = 0;
    bool isScreenEmitter = false;
    Watched<Mesh> particleMesh;
    bool allAtOnce = false;
    int particleType;
    Watched<Material> particleMaterial;
    Watched<Texture> particleTexture;
    String textureFile;
    bool isEmitterEnabled = true;
    std::unique_ptr<Perlin> perlinNoise;
    unsigned int numParticles;
    std::vector<std::unique_ptr<Particle>> particles;
    std::unique_ptr<Timer> timer;

    // Calls apply on the body of every particle made, while it lasts.
    template <typename Apply>
    void forEachBody(Apply apply)
    {
        for (auto& particle : particles) {
            if (Entity* body = particleBodyOf(*particle))
                apply(*body);
        }
    }

private:
    static Entity* particleBodyOf(const Particle& particle);
    // A particle with the emitter's motion values and a random life, adopted by the entity.
    Particle* addParticle();
    // One motion step of one particle over e seconds, s being the compound scale; answers
    // whether its life ran out and it is due to respawn.
    bool stepParticle(Particle& particle, double e, const Vector3& s);
    void turnParticle(Particle& particle, const Vector3& move, double e);
    void colorParticle(Particle& particle, double t);
    void scaleParticle(Particle& particle, double t, const Vector3& s);
    Vector3 noiseDrift(const Particle& particle);
    // The first numParticles particles, or fewer when the set is smaller.
    unsigned int activeCount() const;
};

} // namespace Korvid
