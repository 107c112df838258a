/*
 * Reads pixels back from the GL window to check where a screen particle emitter draws, how large
 * and in what colour. A test makes the emitter from a white image written to a temporary folder,
 * triggers it, draws one frame and compares single pixels. The base fixture's setup must run
 * before anything here and its teardown after everything.
 */
#include "../render/GLTestScene.h"
#include "KorvImage.h"
#include "KorvMaterialManager.h"
#include "KorvParticle.h"
#include "KorvScreen.h"
#include "KorvScreenParticleEmitter.h"
#include "KorvTestSupport.h"

#include <memory>

using namespace Korvid;
using KorvTest::NearColor;

namespace {

// A screen emitter of white particles on the shared GL window, drawn on black.
class ParticlePixels : public KorvTest::GLRendererTest {
protected:
    void SetUp() override
    {
        GLRendererTest::SetUp();
        renderer->setClearColor(0, 0, 0, 1);
        Image white(4, 4, Image::IMAGE_RGBA);
        white.fill(1, 1, 1, 1);
        white.savePNG(folder.file("white.png"));
        screen = std::make_unique<Screen>();
    }

    void TearDown() override
    {
        // A test may stop before it has made an emitter. The texture is reached through the
        // emitter, so it is deleted before the emitter is reset, and the emitter leaves the screen
        // before it ends.
        if (emitter) {
            screen->removeChild(emitter.get());
            CoreServices::getInstance()->getMaterialManager()->deleteTexture(emitter->getParticleTexture());
        }
        emitter.reset();
        screen.reset();
        GLRendererTest::TearDown();
    }

    void makeEmitter(unsigned int count, Vector3 radius)
    {
        emitter = std::make_unique<ScreenParticleEmitter>(folder.file("white.png"), PARTICLE_QUAD, EMITTER_CONTINUOUS,
            5, count, Vector3(), Vector3(), Vector3(), radius, nullptr, nullptr);
        screen->addChild(emitter.get());
    }

    void draw()
    {
        renderer->BeginRender();
        begin2D();
        screen->Render();
    }

    KorvTest::TempDir folder;
    std::unique_ptr<Screen> screen;
    std::unique_ptr<ScreenParticleEmitter> emitter;
};

TEST_F(ParticlePixels, ParticleDrawsAtTheEmitterInItsSizeAndColour)
{
    makeEmitter(1, Vector3());
    emitter->setPosition(100, 80);
    emitter->Trigger();
    draw();
    EXPECT_THAT(pixelAt(100, 80), NearColor(1, 1, 1));
    EXPECT_THAT(pixelAt(103, 77), NearColor(1, 1, 1));
    EXPECT_THAT(pixelAt(108, 80), NearColor(0, 0, 0));
    EXPECT_THAT(pixelAt(100, 88), NearColor(0, 0, 0));

    emitter->useColorCurves = true;
    emitter->particleSize = 30;
    // Triggered again so that the particle takes up the new size and colours. It now covers x =
    // 112, beyond the old edge, and shows 0.5 * 0.5 = 0.25.
    emitter->Trigger();
    draw();
    // The default curves give grey at half alpha, blended over black.
    EXPECT_THAT(pixelAt(112, 80), NearColor(0.25, 0.25, 0.25));
}

TEST_F(ParticlePixels, HiddenSurplusParticlesDrawNothing)
{
    makeEmitter(2, Vector3());
    emitter->setPosition(60, 60);
    emitter->Trigger();
    // The second particle stays reachable by index after the count drops. Moving it to x = 200
    // gives it a place of its own, where it would show if it were still drawn.
    emitter->setParticleCount(1);
    emitter->getParticleAtIndex(1)->particleBody->setPosition(200, 60, 0);
    draw();
    EXPECT_THAT(pixelAt(60, 60), NearColor(1, 1, 1));
    EXPECT_THAT(pixelAt(200, 60), NearColor(0, 0, 0));
}

} // namespace
