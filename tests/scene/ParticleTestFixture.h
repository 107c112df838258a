#pragma once

#include "KorvCoreServices.h"
#include "KorvEntity.h"
#include "KorvGeometryAsserts.h"
#include "KorvImage.h"
#include "KorvParticle.h"
#include "KorvParticleEmitter.h"
#include "KorvRandom.h"
#include "KorvTestCore.h"
#include "KorvTestSupport.h"
#include "KorvTextureRenderer.h"
#include "KorvTimerManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace KorvTest {

// What an emitter is made with; every vector is zero unless a test sets it.
struct EmitterSettings {
    double lifespan = 2;
    unsigned int count = 4;
    Korvid::Vector3 direction;
    Korvid::Vector3 gravity;
    Korvid::Vector3 deviation;
    Korvid::Vector3 radius;
    int emitterType = Korvid::EMITTER_CONTINUOUS;
    int particleType = Korvid::PARTICLE_QUAD;

    EmitterSettings& setLifespan(double value) { return lifespan = value, *this; }
    EmitterSettings& setCount(unsigned int value) { return count = value, *this; }
    EmitterSettings& setDirection(Korvid::Vector3 value) { return direction = value, *this; }
    EmitterSettings& setGravity(Korvid::Vector3 value) { return gravity = value, *this; }
    EmitterSettings& setDeviation(Korvid::Vector3 value) { return deviation = value, *this; }
    EmitterSettings& setRadius(Korvid::Vector3 value) { return radius = value, *this; }
    EmitterSettings& setEmitterType(int value) { return emitterType = value, *this; }
    EmitterSettings& setParticleType(int value) { return particleType = value, *this; }
};

inline ::testing::AssertionResult colorNear(const Korvid::Color& actual, const Korvid::Color& expected)
{
    const double tolerance = 1e-9;
    if (near(actual.r, expected.r, tolerance) && near(actual.g, expected.g, tolerance)
        && near(actual.b, expected.b, tolerance) && near(actual.a, expected.a, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a
                                         << ")";
}

// Emitters on a test core whose clock the test moves, with textures from a recording
// renderer and the random generator seeded the same for every test.
class ParticleFixture : public ::testing::Test {
protected:
    ParticleFixture()
    {
        core.getServices()->setRenderer(&renderer);
        Korvid::Image(4, 4, Korvid::Image::IMAGE_RGBA).savePNG(folder.file("spark.png"));
        Korvid::seedRandom(1234);
    }

    // Starts every timer at the current clock, as the first frame after a new emitter does.
    void startClock() { core.getServices()->getTimerManager()->updateTimers(core.clock); }

    // One frame of that many milliseconds: the timers, then the emitter's own update.
    void step(Korvid::Entity& emitter, uint32_t milliseconds)
    {
        core.clock += milliseconds;
        core.getServices()->getTimerManager()->updateTimers(core.clock);
        emitter.Update();
    }

    static bool finite(const Korvid::Vector3& v)
    {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    }

    KorvTest::TempDir folder;
    KorvTest::TextureRenderer renderer;
    KorvTest::TestCore core;
};

} // namespace KorvTest
