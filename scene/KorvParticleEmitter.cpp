/*
 * Makes a set of particles once and then reuses them. Each update moves, turns, colours and scales
 * the active ones by the elapsed time, and puts those whose life ran out back at the emitter if it
 * is enabled and continuous; Trigger respawns the active ones on demand. The entity that mixes
 * this in supplies position, scale and parenting through virtual methods. Bodies may vanish at any
 * time, so code that touches one checks its watched pointer first. Particles beyond the wanted
 * count stay in the set, idle.
 */
#include "KorvParticleEmitter.h"

#include "KorvCoreServices.h"
#include "KorvCountCap.h"
#include "KorvEntity.h"
#include "KorvMaterial.h"
#include "KorvMaterialManager.h"
#include "KorvMesh.h"
#include "KorvParticle.h"
#include "KorvPerlin.h"
#include "KorvRandom.h"
#include "KorvResource.h"
#include "KorvResourceManager.h"
#include "KorvScreenMesh.h"
#include "KorvTexture.h"
#include "KorvTimer.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Korvid {

namespace {

constexpr double DEGREES_PER_RADIAN = 57.2957795;
// The noise lattice is indexed by whole numbers: life fractions beyond this are held at it.
constexpr double NOISE_RANGE = 1e6;

// A curve that reads 0.5 everywhere.
void makeFlat(BezierCurve& curve)
{
    curve.addControlPoint2dWithHandles(-0.1, 0.5, 0, 0.5, 0.1, 0.5);
    curve.addControlPoint2dWithHandles(0.9, 0.5, 1.0, 0.5, 1.1, 0.5);
}

// An offset with each axis drawn between -extent / 2 and extent / 2.
Vector3 spread(const Vector3& extent)
{
    // Each axis is drawn in a statement of its own because C++ leaves the order of constructor
    // arguments open, and a seed must give the same x, y and z. An extent of 4 gives offsets from
    // -2 to 2.
    double x = extent.x * (randomFraction() - 0.5);
    double y = extent.y * (randomFraction() - 0.5);
    double z = extent.z * (randomFraction() - 0.5);
    return Vector3(x, y, z);
}

} // namespace

// No particles are made here: adding them calls virtual methods that, during this constructor,
// would still resolve to the base versions instead of the entity's.
ParticleEmitter::ParticleEmitter(const String& textureFile, Mesh* particleMesh, int particleType, int emitterType,
    double lifespan, unsigned int numParticles, Vector3 direction, Vector3 gravity, Vector3 deviation,
    Vector3 emitterRadius)
    : deviation(deviation)
    , dirVector(direction)
    , gravVector(gravity)
    , lifespan(lifespan)
    , emitterRadius(emitterRadius)
    , emitterType(emitterType)
    , particleMesh(particleMesh)
    , particleType(particleType)
    , textureFile(textureFile)
    , perlinNoise(std::make_unique<Perlin>(3, 5.0, 1.0, randomInt()))
    , numParticles(cappedCount(numParticles, MAX_PARTICLES, "Particles"))
    , timer(std::make_unique<Timer>(true, 1))
{
    for (BezierCurve* curve : {&scaleCurve, &colorCurveR, &colorCurveG, &colorCurveB, &colorCurveA})
        makeFlat(*curve);
}

ParticleEmitter::~ParticleEmitter()
{
    // Bodies deleted earlier read null and are skipped, so none is deleted twice.
    forEachBody([](Entity& body) { delete &body; });
}

void ParticleEmitter::dispatchTriggerCompleteEvent() {}

Vector3 ParticleEmitter::getParticleCompoundScale()
{
    return Vector3(0, 0, 0);
}

void ParticleEmitter::addParticleBody(Entity*) {}

Matrix4 ParticleEmitter::getBaseMatrix()
{
    return Matrix4();
}

// Needs the finished entity and the final value of isScreenEmitter, which decides both the
// resource loaded here and the kind of body each particle gets.
void ParticleEmitter::createParticles()
{
    CoreServices* services = CoreServices::getInstance();
    if (isScreenEmitter) {
        particleTexture = services->getMaterialManager()->createTextureFromFile(textureFile, false, true);
    } else {
        Resource* found = services->getResourceManager()->getResource(Resource::RESOURCE_MATERIAL, textureFile);
        particleMaterial = static_cast<Material*>(found);
    }
    particles.reserve(numParticles);
    const SpawnPlace place = spawnPlace();
    for (unsigned int i = 0; i < numParticles; ++i) {
        Particle* particle = addParticle();
        resetParticleAt(*particle, place);
        // Has to follow the respawn, which sets the life itself. Random starting points keep a
        // continuous emitter from respawning its whole set at the same moment.
        particle->life = lifespan * randomFraction();
    }
    updateEmitter();
}

Particle* ParticleEmitter::addParticle()
{
    auto particle =
        std::make_unique<Particle>(particleType, isScreenEmitter, particleMaterial, particleTexture, particleMesh);
    // Positions are already in world space, so applying the emitter's matrix to its child bodies
    // would transform them a second time.
    particle->particleBody->ignoreParentMatrix = true;
    particle->velVector = dirVector;
    particle->dirVector = dirVector;
    particle->deviation = deviation;
    particle->lifespan = lifespan;
    particles.push_back(std::move(particle));
    // The local pointer is empty after the move, hence the access through the vector.
    addParticleBody(particles.back()->particleBody);
    return particles.back().get();
}

void ParticleEmitter::resetParticle(Particle* particle)
{
    // The particle must not be null, though its body may be; testing the body first spares the
    // matrix work of spawnPlace.
    if (particle->particleBody)
        resetParticleAt(*particle, spawnPlace());
}

ParticleEmitter::SpawnPlace ParticleEmitter::spawnPlace()
{
    return {getBaseMatrix(), getParticleCompoundScale()};
}

void ParticleEmitter::resetParticleAt(Particle& particle, const SpawnPlace& place)
{
    Entity* body = particle.particleBody;
    if (!body)
        return;
    // Changes to the emitter's lifespan and direction reach a particle here, at its respawn. The
    // lifespan must be set before Reset, which subtracts it from the life.
    particle.lifespan = lifespan;
    particle.dirVector = dirVector;
    // The order of the random draws, offset first, then the noise offsets in Reset, deviation and
    // brightness, is part of what a seed reproduces.
    Vector3 offset = spread(emitterRadius);
    particle.Reset(emitterType != EMITTER_TRIGGERED);
    particle.velVector = particle.dirVector + spread(deviation);
    const double d = brightnessDeviation;
    // A brightnessDeviation of 0.2 gives factors between 0.8 and 1.2.
    particle.brightnessDeviation = 1 - (randomFraction() * 2 * d - d);

    // Only the position of the base matrix is used, so the emitter's rotation turns neither the
    // offset nor the direction.
    body->setPosition(place.base.getPosition());
    body->Translate(offset);
    body->rebuildTransformMatrix();
    scaleParticle(particle, 0, place.scale);
    if (useColorCurves)
        body->setColor(colorCurveR.getHeightAt(0), colorCurveG.getHeightAt(0), colorCurveB.getHeightAt(0),
            colorCurveA.getHeightAt(0));
    else
        body->setColor(1, 1, 1, 1);
}

void ParticleEmitter::updateEmitter()
{
    // Read once, so that all particles step by the same time.
    const double e = timer->getElapsedf();
    const Vector3 s = getParticleCompoundScale();
    // Filled at the first respawn of this update; when no particle is due, the base matrix is not
    // asked for.
    std::optional<SpawnPlace> place;
    const unsigned int count = activeCount();
    for (unsigned int i = 0; i < count; ++i) {
        if (!stepParticle(*particles[i], e, s))
            continue;
        if (!place)
            place = SpawnPlace{getBaseMatrix(), s};
        resetParticleAt(*particles[i], *place);
    }
}

bool ParticleEmitter::stepParticle(Particle& particle, double e, const Vector3& s)
{
    if (!particle.particleBody)
        return false;
    // Taken before the life advances: colour and scale show the start of the step, while
    // noiseDrift reads the fraction after it.
    const double t = particle.lifeFraction();
    particle.life += e;
    // Gravity is subtracted, so a positive y pulls down. The new velocity already drives this
    // step: from rest, with gravity 10, e 0.1 and a speed factor of 1, velocity becomes -1 and the
    // move -0.1. The speed factor enters both lines, so doubling it makes gravity's part of the
    // move four times as large.
    particle.velVector -= gravVector * (e * particleSpeedMod);
    Vector3 move = particle.velVector * (e * particleSpeedMod);
    if (perlinEnabled)
        move += noiseDrift(particle) * (perlinModSize * e * particleSpeedMod);
    if (isScreenEmitter)
        move.z = 0;
    particle.particleBody->Translate(move);
    turnParticle(particle, move, e);
    colorParticle(particle, t);
    scaleParticle(particle, t, s);
    // Particles of a triggered or disabled emitter keep moving and ageing past their lifespan
    // without becoming due.
    return particle.life > particle.lifespan && isEmitterEnabled && emitterType == EMITTER_CONTINUOUS;
}

Vector3 ParticleEmitter::noiseDrift(const Particle& particle)
{
    // The fraction grows past 1 while a particle is not respawned, and a tiny lifespan makes it
    // huge: a life of 10 over 0.000001 would be 10 million and is held at 1 million.
    const double t = std::clamp(particle.lifeFraction(), -NOISE_RANGE, NOISE_RANGE);
    double x[2] = {t, particle.perlinPosX};
    double y[2] = {t, particle.perlinPosY};
    double z[2] = {t, particle.perlinPosZ};
    double driftX = perlinNoise->perlin_noise_2D(x);
    double driftY = perlinNoise->perlin_noise_2D(y);
    double driftZ = perlinNoise->perlin_noise_2D(z);
    return Vector3(driftX, driftY, driftZ);
}

void ParticleEmitter::turnParticle(Particle& particle, const Vector3& move, double e)
{
    Entity* body = particle.particleBody;
    const double degrees = e * rotationSpeed;
    if (isScreenEmitter) {
        // The angle is measured from the y axis: a move along +x gives 360 - (90 + 180) = 90, one
        // along -y gives 0, and no move at all gives 180.
        if (rotationFollowsPath)
            body->setRoll(360 - (std::atan2(move.x, move.y) * DEGREES_PER_RADIAN + 180));
        else
            body->Roll(degrees);
    } else if (rotationFollowsPath) {
        // The body has already been translated, so it faces a point one more step ahead on its
        // path.
        body->lookAt(body->getPosition() + move, Vector3(0, 1, 0));
    } else {
        body->Roll(degrees);
        body->Pitch(degrees);
        body->Yaw(degrees);
    }
}

void ParticleEmitter::colorParticle(Particle& particle, double t)
{
    // Brightness scales alpha too when the curves are on; without them alpha stays 1.
    const double b = particle.brightnessDeviation;
    if (useColorCurves)
        particle.particleBody->setColor(colorCurveR.getHeightAt(t) * b, colorCurveG.getHeightAt(t) * b,
            colorCurveB.getHeightAt(t) * b, colorCurveA.getHeightAt(t) * b);
    else
        particle.particleBody->setColor(b, b, b, 1);
}

void ParticleEmitter::scaleParticle(Particle& particle, double t, const Vector3& s)
{
    // An untouched curve reads 0.5, so switching the scale curve on with a particleSize of 4 draws
    // particles at size 2.
    const double size = useScaleCurves ? scaleCurve.getHeightAt(t) * particleSize : particleSize;
    particle.particleBody->setScale(s * size);
}

void ParticleEmitter::Trigger()
{
    if (!isEmitterEnabled)
        return;
    const SpawnPlace place = spawnPlace();
    const unsigned int count = activeCount();
    for (unsigned int i = 0; i < count; ++i)
        resetParticleAt(*particles[i], place);
}

void ParticleEmitter::resetAll()
{
    // Only the clocks change, for idle particles as well; bodies stay where they are until their
    // next respawn.
    for (auto& particle : particles)
        particle->life = allAtOnce ? 0 : lifespan * randomFraction();
}

void ParticleEmitter::setAllAtOnce(bool allAtOnce)
{
    this->allAtOnce = allAtOnce;
    resetAll();
}

void ParticleEmitter::enableEmitter(bool enabled)
{
    isEmitterEnabled = enabled;
    if (!enabled)
        return;
    // Lives kept running while the emitter was off. Drawing new ones stops all the expired
    // particles from respawning together in the next update.
    const unsigned int count = activeCount();
    for (unsigned int i = 0; i < count; ++i)
        particles[i]->life = particles[i]->lifespan * randomFraction();
}

void ParticleEmitter::setParticleCount(int n)
{
    // Negative counts become 0 before the cast, which would otherwise turn -1 into 4294967295.
    const unsigned int wanted = cappedCount(static_cast<unsigned int>(std::max(n, 0)), MAX_PARTICLES, "Particles");
    while (particles.size() < wanted)
        addParticle()->life = lifespan * randomFraction();
    numParticles = wanted;
    for (unsigned int i = 0; i < particles.size(); ++i) {
        if (Entity* body = particles[i]->particleBody)
            body->visible = i < wanted;
    }
    resetAll();
}

Particle* ParticleEmitter::getParticleAtIndex(unsigned int index) const
{
    return index < particles.size() ? particles[index].get() : nullptr;
}

unsigned int ParticleEmitter::activeCount() const
{
    // Before createParticles the wanted count is set but the set is still empty, so the smaller
    // number keeps the index loops in range.
    return std::min(numParticles, static_cast<unsigned int>(particles.size()));
}

// Defined here because the header only declares Particle, while its forEachBody template needs the
// body.
Entity* ParticleEmitter::particleBodyOf(const Particle& particle)
{
    return particle.particleBody;
}

void ParticleEmitter::setParticleVisibility(bool visible)
{
    forEachBody([&](Entity& body) { body.visible = visible; });
}

void ParticleEmitter::setAlphaTest(bool enabled)
{
    forEachBody([&](Entity& body) { body.alphaTest = enabled; });
}

void ParticleEmitter::setDepthWrite(bool enabled)
{
    forEachBody([&](Entity& body) { body.depthWrite = enabled; });
}

void ParticleEmitter::setDepthTest(bool enabled)
{
    forEachBody([&](Entity& body) { body.depthTest = enabled; });
}

void ParticleEmitter::setBillboardMode(bool enabled)
{
    forEachBody([&](Entity& body) { body.billboardMode = enabled; });
}

void ParticleEmitter::setParticleBlendingMode(int mode)
{
    particleBlendingMode = mode;
    forEachBody([&](Entity& body) { body.setBlendingMode(mode); });
}

void ParticleEmitter::setParticleTexture(Texture* texture)
{
    // Kept for particles added later, which take it when they are made.
    particleTexture = texture;
    // The cast holds only for the bodies a screen emitter makes; a scene emitter's are SceneMesh
    // objects, so the test must stay in front of it.
    if (isScreenEmitter)
        forEachBody([&](Entity& body) { static_cast<ScreenMesh&>(body).setTexture(texture); });
}

} // namespace Korvid
