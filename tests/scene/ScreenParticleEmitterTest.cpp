/*
 * Drives screen particle emitters with a stepped clock and checks the position, velocity, life,
 * colour, scale and roll of their particles. A test describes an emitter with EmitterSettings,
 * builds it through emitter() or single(), then alternates Trigger() and step() and reads the
 * results from the particles and their bodies. Step lengths are in milliseconds, while lives and
 * lifespans are in seconds. Where spawning is random the checks are ranges, or two runs from one
 * seed; single() removes the randomness of the starting life so that exact values can be compared.
 * The last tests cover who deletes the bodies.
 */
#include "KorvEvent.h"
#include "KorvEventHandler.h"
#include "KorvMaterialManager.h"
#include "KorvScreenParticleEmitter.h"
#include "KorvScreenShape.h"
#include "ParticleTestFixture.h"

#include <memory>
#include <vector>

using namespace Korvid;
using KorvTest::colorNear;
using KorvTest::EmitterSettings;
using KorvTest::vectorNear;

namespace {

class ScreenEmitters : public KorvTest::ParticleFixture {
protected:
    std::unique_ptr<ScreenParticleEmitter> emitter(const EmitterSettings& settings = EmitterSettings())
    {
        auto made = std::make_unique<ScreenParticleEmitter>(folder.file("spark.png"), settings.particleType,
            settings.emitterType, settings.lifespan, settings.count, settings.direction, settings.gravity,
            settings.deviation, settings.radius, nullptr, nullptr);
        // The clock starts after construction, so the steps that follow are counted with the
        // emitter already in place.
        startClock();
        return made;
    }

    // One particle spawned at the emitter with life 0, moving by the settings alone.
    std::unique_ptr<ScreenParticleEmitter> single(EmitterSettings settings)
    {
        settings.count = 1;
        auto made = emitter(settings);
        // The trigger places the particle at the emitter. Its life is then overwritten by hand,
        // because a new particle starts anywhere between 0 and its lifespan and, for some emitter
        // types, a trigger does not bring it to 0.
        made->Trigger();
        made->getParticleAtIndex(0)->life = 0;
        return made;
    }

    // The index counts particles from 0 and must be in range, since getParticleAtIndex() answers
    // null past the end and the result is dereferenced here.
    static Entity* body(const ParticleEmitter& emitter, unsigned int index)
    {
        return emitter.getParticleAtIndex(index)->particleBody;
    }
};

TEST_F(ScreenEmitters, NewEmitterHasTheDefaultsAndAdoptsATexturedRectanglePerParticle)
{
    auto made = emitter(EmitterSettings().setLifespan(3).setCount(5));
    EXPECT_EQ(made->getNumParticles(), 5);
    EXPECT_EQ(made->particleSize, 10);
    EXPECT_EQ(made->perlinModSize, 0.002);
    EXPECT_EQ(made->rotationSpeed, 100);
    EXPECT_EQ(made->particleSpeedMod, 1);
    EXPECT_TRUE(made->emitterEnabled());
    ASSERT_NE(made->getParticleTexture(), nullptr);
    // An untouched curve is flat at 0.5. The colour test below relies on this when it expects 0.5
    // in each channel.
    for (BezierCurve* curve : {&made->scaleCurve, &made->colorCurveR, &made->colorCurveA}) {
        for (double t : {0.0, 0.3, 1.0})
            EXPECT_DOUBLE_EQ(curve->getHeightAt(t), 0.5) << t;
    }
    ASSERT_EQ(made->getNumChildren(), 5u);
    for (unsigned int i = 0; i < 5; ++i) {
        auto* shape = dynamic_cast<ScreenShape*>(body(*made, i));
        ASSERT_NE(shape, nullptr);
        // Particle i's body is also child i of the emitter, so both orders agree.
        EXPECT_EQ(made->getChildAtIndex(i), shape);
        EXPECT_EQ(shape->getShapeType(), SHAPE_RECT);
        EXPECT_EQ(shape->getTexture(), made->getParticleTexture());
        EXPECT_TRUE(shape->editorOnly);
        EXPECT_TRUE(shape->ignoreParentMatrix);
        Particle* particle = made->getParticleAtIndex(i);
        // Starting lives are spread over the lifespan, so a new emitter's particles do not expire
        // together.
        EXPECT_GE(particle->life, 0);
        EXPECT_LE(particle->life, 3);
        EXPECT_EQ(particle->lifespan, 3);
    }
    EXPECT_EQ(made->getParticleAtIndex(5), nullptr);
}

TEST_F(ScreenEmitters, ParticlesSpawnInTheBoxAroundTheWorldPositionAtTheCompoundScale)
{
    ScreenEntity parent;
    parent.setPosition(100, 50);
    parent.setScale(2, 2);
    auto made = emitter(EmitterSettings().setCount(20).setRadius(Vector3(40, 10, 0)));
    parent.addChild(made.get());
    made->setPosition(20, 30);
    made->Trigger();
    double lowest = 1e9, highest = -1e9;
    for (unsigned int i = 0; i < 20; ++i) {
        Vector3 at = body(*made, i)->getPosition();
        // The parent scales the local position before adding its own: 100 + 2 * 20 = 140 and 50 +
        // 2 * 30 = 110. The radius is the full side of the box and is not scaled, so x strays by
        // at most 40 / 2 = 20 and y by 10 / 2 = 5.
        EXPECT_NEAR(at.x, 140, 20);
        EXPECT_NEAR(at.y, 110, 5);
        EXPECT_EQ(at.z, 0);
        // The default particle size 10 is multiplied by the parent's scale 2 in x and y; z keeps
        // the plain 10.
        EXPECT_TRUE(vectorNear(body(*made, i)->getScale(), Vector3(20, 20, 10), 1e-9));
        lowest = std::min(lowest, at.x);
        highest = std::max(highest, at.x);
    }
    // With 20 draws over a box 40 wide, this fails if the particles share one spot or a narrow
    // band.
    EXPECT_GT(highest - lowest, 20);
    // The emitter was declared after the parent and is destroyed first, so it is detached while
    // both exist.
    parent.removeChild(made.get());
}

TEST_F(ScreenEmitters, TheSameSeedGivesTheSameParticles)
{
    auto positions = [&] {
        // Seeding comes before the emitter is built, because construction draws random lives too.
        // Seeding afterwards would let the first run's draws shift the second run's.
        seedRandom(99);
        auto made = emitter(EmitterSettings()
                                .setCount(6)
                                .setDirection(Vector3(5, -5, 0))
                                .setDeviation(Vector3(30, 30, 0))
                                .setRadius(Vector3(50, 50, 0)));
        made->brightnessDeviation = 0.4;
        made->Trigger();
        step(*made, 100);
        std::vector<double> values;
        for (unsigned int i = 0; i < 6; ++i) {
            values.push_back(body(*made, i)->getPosition().x);
            values.push_back(body(*made, i)->getPosition().y);
            values.push_back(body(*made, i)->color.r);
        }
        return values;
    };
    std::vector<double> first = positions();
    // The vectors are compared exactly, without tolerance: equal seeds must give the same doubles
    // in the same order.
    EXPECT_EQ(positions(), first);
}

TEST_F(ScreenEmitters, StepMovesByVelocityUnderGravityInThePlaneOnly)
{
    auto made =
        single(EmitterSettings().setLifespan(10).setDirection(Vector3(10, 0, 5)).setGravity(Vector3(0, -20, 30)));
    step(*made, 500);
    // Gravity is subtracted from the velocity first, and the new velocity then moves the body. In
    // 0.5 s the y velocity becomes 0 + 20 * 0.5 = 10 and y becomes 10 * 0.5 = 5. The z velocity
    // changes as well, 5 - 30 * 0.5 = -10, but z position stays 0.
    EXPECT_TRUE(vectorNear(body(*made, 0)->getPosition(), Vector3(5, 5, 0), 1e-9));
    EXPECT_TRUE(vectorNear(made->getParticleAtIndex(0)->velVector, Vector3(10, 10, -10), 1e-9));
    made->particleSpeedMod = 2;
    step(*made, 250);
    // The speed factor stretches the step for gravity and movement alike: 0.25 s counts as 0.5 s.
    // The y velocity goes from 10 to 20, so y is 5 + 20 * 0.5 = 15, and x is 5 + 10 * 0.5 = 10.
    // Life ignores the factor and gains the plain 0.25 s.
    EXPECT_TRUE(vectorNear(body(*made, 0)->getPosition(), Vector3(10, 15, 0), 1e-9));
    EXPECT_DOUBLE_EQ(made->getParticleAtIndex(0)->life, 0.75);
}

// A particle at life 1.9 of 2 steps 0.4 s, then the emitter is triggered.
TEST_F(ScreenEmitters, RespawnDependsOnTheEmitterType)
{
    struct Case {
        int emitterType;
        bool respawnedByStep;
        double lifeAfterStep, lifeAfterTrigger;
    };
    // The step brings life to 1.9 + 0.4 = 2.3. A continuous emitter respawns at once and carries
    // the excess over the lifespan, 2.3 - 2 = 0.3. A triggered one lets life run on until the
    // trigger sets it to 0. Type 7, which is neither, also waits for the trigger but then keeps
    // the excess 0.3.
    for (const Case& c :
        {Case{EMITTER_CONTINUOUS, true, 0.3, 0}, Case{EMITTER_TRIGGERED, false, 2.3, 0}, Case{7, false, 2.3, 0.3}}) {
        SCOPED_TRACE(c.emitterType);
        auto made = single(EmitterSettings().setDirection(Vector3(0, 100, 0)).setEmitterType(c.emitterType));
        made->getParticleAtIndex(0)->life = 1.9;
        step(*made, 400);
        EXPECT_NEAR(made->getParticleAtIndex(0)->life, c.lifeAfterStep, 1e-9);
        // A particle that was not respawned has moved 100 * 0.4 = 40; a respawned one is back at
        // the emitter and does not move in the same step.
        EXPECT_EQ(body(*made, 0)->getPosition().y, c.respawnedByStep ? 0 : 40);
        made->Trigger();
        EXPECT_NEAR(made->getParticleAtIndex(0)->life, c.lifeAfterTrigger, 1e-9);
        EXPECT_EQ(body(*made, 0)->getPosition().y, 0);
    }
}

TEST_F(ScreenEmitters, DisabledEmitterKeepsMovingButNeitherRespawnsNorTriggers)
{
    auto made = single(EmitterSettings().setLifespan(1).setDirection(Vector3(100, 0, 0)));
    made->enableEmitter(false);
    step(*made, 1500);
    // Movement goes on past the lifespan of 1: 100 * 1.5 = 150, with life at 1.5. The particle
    // stays visible there, and the trigger below is ignored.
    EXPECT_EQ(body(*made, 0)->getPosition().x, 150);
    EXPECT_DOUBLE_EQ(made->getParticleAtIndex(0)->life, 1.5);
    made->Trigger();
    EXPECT_EQ(body(*made, 0)->getPosition().x, 150);
    EXPECT_TRUE(body(*made, 0)->visible);

    made->enableEmitter(true);
    // Enabling brings the overrun life back within the lifespan, but the position is asserted only
    // after the next trigger.
    EXPECT_LE(made->getParticleAtIndex(0)->life, 1);
    made->Trigger();
    EXPECT_EQ(body(*made, 0)->getPosition().x, 0);
}

TEST_F(ScreenEmitters, ColourIsWhiteOrTheCurvesTimesTheBrightnessFactor)
{
    auto made = emitter(EmitterSettings().setLifespan(10).setCount(8));
    made->Trigger();
    step(*made, 100);
    for (unsigned int i = 0; i < 8; ++i)
        EXPECT_TRUE(colorNear(body(*made, i)->color, Color(1.0, 1.0, 1.0, 1.0)));

    made->brightnessDeviation = 0.5;
    made->useColorCurves = true;
    made->Trigger();
    // Right after a trigger the body shows the bare curve colour, 0.5 from the flat default
    // curves. The brightness factor enters with the next step.
    EXPECT_TRUE(colorNear(body(*made, 0)->color, Color(0.5, 0.5, 0.5, 0.5)));
    step(*made, 100);
    double dimmest = 2, brightest = 0;
    for (unsigned int i = 0; i < 8; ++i) {
        // The emitter's deviation 0.5 is a half-width around 1, so a particle's own factor lies in
        // 0.5 to 1.5. It multiplies alpha as well as red, green and blue.
        const double b = made->getParticleAtIndex(i)->brightnessDeviation;
        EXPECT_GE(b, 0.5);
        EXPECT_LE(b, 1.5);
        EXPECT_TRUE(colorNear(body(*made, i)->color, Color(0.5 * b, 0.5 * b, 0.5 * b, 0.5 * b)));
        dimmest = std::min(dimmest, b);
        brightest = std::max(brightest, b);
    }
    // The factors must differ between particles; one factor shared by the whole emitter would give
    // a spread of 0.
    EXPECT_GT(brightest - dimmest, 0.2);
}

TEST_F(ScreenEmitters, ScaleCurveIsReadAtTheLifeFractionBeforeTheStep)
{
    auto made = single(EmitterSettings().setLifespan(4));
    made->scaleCurve.clearControlPoints();
    // The two points make a nearly straight curve from height 0 at 0 to height 1 at 1, so
    // different life fractions give different scales.
    made->scaleCurve.addControlPoint2dWithHandles(-0.1, 0, 0, 0, 0.1, 0.1);
    made->scaleCurve.addControlPoint2dWithHandles(0.9, 0.9, 1, 1, 1.1, 1.1);
    made->useScaleCurves = true;
    made->getParticleAtIndex(0)->life = 2;
    step(*made, 100);
    // Life 2 of 4 is fraction 0.5. After the step life is 2.1, fraction 0.525, and reading the
    // curve there would miss the 1e-9 tolerance. The height is multiplied by the particle size 10,
    // and here z takes the scaled value too.
    const double expected = made->scaleCurve.getHeightAt(0.5) * 10;
    EXPECT_NEAR(expected, 5, 0.5);
    EXPECT_TRUE(vectorNear(body(*made, 0)->getScale(), Vector3(expected, expected, expected), 1e-9));
}

TEST_F(ScreenEmitters, RollFollowsThePathOrSpinsAtTheRotationSpeed)
{
    struct Case {
        Vector3 direction;
        double roll;
    };
    // Roll follows the direction of travel: +y gives 180, +x gives 90 and -y gives 0 degrees.
    for (const Case& c : {Case{Vector3(0, 50, 0), 180}, Case{Vector3(50, 0, 0), 90}, Case{Vector3(0, -50, 0), 0}}) {
        auto made = single(EmitterSettings().setLifespan(10).setDirection(c.direction));
        made->rotationFollowsPath = true;
        step(*made, 100);
        EXPECT_NEAR(body(*made, 0)->getRoll(), c.roll, 1e-6) << c.direction.x << ", " << c.direction.y;
    }
    auto spinning = single(EmitterSettings().setLifespan(10).setDirection(Vector3(0, 50, 0)));
    spinning->setRotationSpeed(30);
    const double before = body(*spinning, 0)->getRoll();
    step(*spinning, 500);
    // The spin is in degrees per second, 30 * 0.5 = 15, added to whatever roll the particle had
    // before.
    EXPECT_DOUBLE_EQ(body(*spinning, 0)->getRoll(), before + 15);
}

TEST_F(ScreenEmitters, ChangingTheCountHidesTheSurplusAndGrowsTheSet)
{
    auto made = emitter(EmitterSettings().setLifespan(10).setDirection(Vector3(10, 0, 0)));
    made->setParticleCount(2);
    EXPECT_EQ(made->getNumParticles(), 2);
    // Lowering the count does not remove particles: index 3 can still be read, but its body is
    // hidden and no longer stepped.
    ASSERT_NE(made->getParticleAtIndex(3), nullptr);
    const Vector3 idle = body(*made, 3)->getPosition();
    step(*made, 100);
    EXPECT_TRUE(vectorNear(body(*made, 3)->getPosition(), idle, 0));
    for (unsigned int i = 0; i < 4; ++i)
        EXPECT_EQ(body(*made, i)->visible, i < 2) << i;

    made->setParticleCount(6);
    // Growing to 6 shows the hidden bodies again and creates just the missing ones, so there are
    // six children rather than more.
    EXPECT_EQ(made->getNumChildren(), 6u);
    for (unsigned int i = 0; i < 6; ++i) {
        EXPECT_TRUE(body(*made, i)->visible) << i;
        EXPECT_LE(made->getParticleAtIndex(i)->life, 10);
    }
    // A newly added particle starts at the emitter, here the origin.
    EXPECT_TRUE(vectorNear(body(*made, 5)->getPosition(), Vector3(0, 0, 0), 1e-9));
    made->setParticleCount(-1);
    // A negative count is treated as 0.
    EXPECT_EQ(made->getNumParticles(), 0);
}

TEST_F(ScreenEmitters, AllAtOnceRestartsEveryLifeAtZero)
{
    auto made = emitter(EmitterSettings().setLifespan(5).setCount(6));
    made->setAllAtOnce(true);
    for (unsigned int i = 0; i < 6; ++i)
        EXPECT_EQ(made->getParticleAtIndex(i)->life, 0);
    // Switching the mode off draws the lives anew, so at least one of them is above 0 without a
    // step in between.
    made->setAllAtOnce(false);
    double spread = 0;
    for (unsigned int i = 0; i < 6; ++i)
        spread = std::max(spread, made->getParticleAtIndex(i)->life);
    EXPECT_GT(spread, 0);
}

TEST_F(ScreenEmitters, ZeroLifespanWithCurvesAndNoiseKeepsEveryValueFinite)
{
    // These lifespans endanger the division of life by lifespan. Zero could give infinity or NaN,
    // and a negative one a negative fraction. 1e-300 passes a test for being positive, yet life
    // 0.02 over it is about 2e298, which the curves must survive.
    for (double lifespan : {0.0, -1.0, 1e-300}) {
        auto made = emitter(EmitterSettings().setLifespan(lifespan).setCount(3).setDirection(Vector3(1, 1, 0)));
        made->useColorCurves = true;
        made->useScaleCurves = true;
        made->enablePerlin(true);
        // A triggered emitter does not respawn in a step, so life keeps growing past the lifespan
        // through the three frames.
        made->emitterType = EMITTER_TRIGGERED;
        for (int frame = 0; frame < 3; ++frame)
            step(*made, 20);
        for (unsigned int i = 0; i < 3; ++i) {
            EXPECT_TRUE(finite(body(*made, i)->getPosition())) << lifespan;
            EXPECT_TRUE(finite(body(*made, i)->getScale())) << lifespan;
            EXPECT_TRUE(std::isfinite(body(*made, i)->color.a)) << lifespan;
        }
    }
}

TEST_F(ScreenEmitters, BodySettersReachEveryParticle)
{
    auto made = emitter(EmitterSettings().setCount(3));
    Texture* other =
        core.getServices()->getMaterialManager()->createTextureFromFile(folder.file("spark.png"), true, false);
    made->setParticleTexture(other);
    made->setParticleBlendingMode(2);
    made->setParticleVisibility(false);
    made->setDepthTest(false);
    EXPECT_EQ(made->getParticleBlendingMode(), 2);
    for (unsigned int i = 0; i < 3; ++i) {
        // The static cast is valid because the emitter builds its bodies as ScreenShape, which the
        // first test confirms with a dynamic cast.
        auto* shape = static_cast<ScreenShape*>(body(*made, i));
        EXPECT_EQ(shape->getTexture(), other);
        EXPECT_EQ(shape->blendingMode, 2);
        EXPECT_FALSE(shape->visible);
        EXPECT_FALSE(shape->depthTest);
    }
}

// Records the event codes in order of arrival, so a test can see both which events came and how
// many.
class EventCounter : public EventHandler {
public:
    void handleEvent(Event* event) override { codes.push_back(event->getEventCode()); }
    std::vector<int> codes;
};

TEST_F(ScreenEmitters, TriggerCompleteEventGoesThroughTheEmitter)
{
    auto made = emitter();
    EventCounter counter;
    made->addEventListener(&counter, EVENT_COMPLETE);
    made->Trigger();
    // Trigger() alone sends no completion event; it takes the explicit dispatch below, which
    // arrives exactly once.
    EXPECT_TRUE(counter.codes.empty());
    made->dispatchTriggerCompleteEvent();
    EXPECT_EQ(counter.codes, std::vector<int>{EVENT_COMPLETE});
}

TEST_F(ScreenEmitters, DestroyedEmitterDeletesItsBodiesAlsoWhenItOwnsItsChildren)
{
    ScreenEntity elsewhere;
    auto made = emitter(EmitterSettings().setCount(2));
    made->ownsChildren = true;
    // One body is handed to another parent while the emitter is also set to own its children. The
    // emitter must still delete both bodies, and each of them once.
    elsewhere.addChild(body(*made, 0));
    ASSERT_EQ(elsewhere.getNumChildren(), 1u);
    made.reset();
    // The deleted body has taken itself out of its new parent, so that parent is not left with a
    // dangling child.
    EXPECT_EQ(elsewhere.getNumChildren(), 0u);
}

TEST_F(ScreenEmitters, ADestroyedParticleLeavesItsBodyToWhoeverMadeIt)
{
    auto particle = std::make_unique<Particle>(PARTICLE_QUAD, true, nullptr, nullptr, nullptr);
    // The particle does not own its body, so this pointer takes it over and frees it at the end of
    // the test.
    std::unique_ptr<Entity> kept(particle->particleBody);
    ScreenEntity parent;
    parent.addChild(kept.get());
    particle.reset();
    EXPECT_EQ(parent.getNumChildren(), 1u) << "the body lives on";
    // The body is detached before the parent is destroyed and the owning pointer frees it.
    parent.removeChild(kept.get());
}

} // namespace
