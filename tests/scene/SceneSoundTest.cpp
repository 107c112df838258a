/*
 * Plays sound entities and listeners through the scene pass and reads back from OpenAL what
 * arrived there. Setting a position, yaw or scale changes the entity alone; drawScenes() runs the
 * scene manager, and the values asserted afterwards come from the AL source or the AL listener,
 * not from the Korvid objects. The fixture sets the renderer on the hub and writes the wave file
 * before a test body builds its scene.
 */
#include "KorvCoreServices.h"
#include "KorvGeometryAsserts.h"
#include "KorvScene.h"
#include "KorvSceneManager.h"
#include "KorvSceneSound.h"
#include "KorvSceneSoundListener.h"
#include "KorvSound.h"
#include "KorvSoundManager.h"
#include "KorvTestSound.h"
#include "KorvTestSupport.h"
#include "KorvTextureRenderer.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace Korvid;
using KorvTest::vectorNear;

namespace {

Vector3 sourceVector(const Sound* sound, ALenum parameter)
{
    ALfloat x = 0, y = 0, z = 0;
    alGetSource3f(sound->getSourceID(), parameter, &x, &y, &z);
    return Vector3(x, y, z);
}

Vector3 listenerPosition()
{
    ALfloat x = 0, y = 0, z = 0;
    alGetListener3f(AL_POSITION, &x, &y, &z);
    return Vector3(x, y, z);
}

// Forward, then up.
std::pair<Vector3, Vector3> listenerOrientation()
{
    ALfloat values[6] = {};
    alGetListenerfv(AL_ORIENTATION, values);
    return {Vector3(values[0], values[1], values[2]), Vector3(values[3], values[4], values[5])};
}

// Sound entities in a scene drawn by the hub's scene manager over a recording renderer,
// on OpenAL Soft's null output.
class SceneSounds : public ::testing::Test {
protected:
    SceneSounds()
    {
        CoreServices::getInstance()->setRenderer(&renderer);
        folder.write("tone.wav", KorvTest::waveFile(KorvTest::squareWave(4410, 1, 20), 1, 44100, 16));
    }
    // This body runs before the members are destroyed, so the hub goes while the renderer it
    // points to still exists.
    ~SceneSounds() override { delete CoreServices::getInstance(); }

    // One frame of the scene pass.
    static void drawScenes() { CoreServices::getInstance()->getSceneManager()->Update(); }

    KorvTest::TempDir folder;
    KorvTest::TextureRenderer renderer;
};

TEST_F(SceneSounds, SourceFollowsTheEntityAndItsParentAtEachRenderOnly)
{
    // The expectations read AL state, which means nothing without an open device, so the test
    // stops here if there is none.
    ASSERT_TRUE(CoreServices::getInstance()->getSoundManager()->hasDevice());
    Scene scene;
    SceneSound sound(folder.file("tone.wav"), 2, 50);
    scene.addEntity(&sound);
    sound.setPosition(10, 0, 0);
    Sound* played = sound.getSound();
    EXPECT_FALSE(played->isPlaying());
    EXPECT_EQ(played->getReferenceDistance(), 2);
    EXPECT_EQ(played->getMaxDistance(), 50);

    drawScenes();
    EXPECT_TRUE(vectorNear(sourceVector(played, AL_POSITION), Vector3(10, 0, 0), 1e-6));
    sound.setPosition(-4, 3, 8);
    // No pass has run since the move, so the source still holds the old position.
    EXPECT_TRUE(vectorNear(sourceVector(played, AL_POSITION), Vector3(10, 0, 0), 1e-6));

    SceneEntity parent;
    // The sound leaves the scene before the parent adopts it, so it is reached through the parent
    // alone. The pass then yields (-4, 3, 8) + (1, 1, 1) = (-3, 4, 9).
    scene.removeEntity(&sound);
    scene.addEntity(&parent);
    parent.addChild(&sound);
    parent.setPosition(1, 1, 1);
    drawScenes();
    EXPECT_TRUE(vectorNear(sourceVector(played, AL_POSITION), Vector3(-3, 4, 9), 1e-6));
    // Parent and sound are both locals, so the link is undone before either is destroyed.
    parent.removeChild(&sound);
}

TEST_F(SceneSounds, OnlyADirectionalSoundTurnsWithTheEntityUnnormalised)
{
    Scene scene;
    SceneSound still(folder.file("tone.wav"), 1, 10);
    SceneSound directional(folder.file("tone.wav"), 1, 10, true);
    for (SceneSound* sound : {&still, &directional}) {
        scene.addEntity(sound);
        sound->setYaw(90);
        sound->setScale(2, 2, 2);
    }
    const Vector3 untouched = sourceVector(still.getSound(), AL_DIRECTION);
    drawScenes();
    EXPECT_TRUE(vectorNear(sourceVector(still.getSound(), AL_DIRECTION), untouched, 0));

    Matrix4 world = directional.getConcatenatedMatrix();
    // The negated third row is the entity's local -z axis in world space. With scale 2 its length
    // is 2, and a yaw of 90 degrees lays it along the x axis, hence the check for |x| above 1.9.
    const Vector3 expected(-world.m[2][0], -world.m[2][1], -world.m[2][2]);
    const Vector3 direction = sourceVector(directional.getSound(), AL_DIRECTION);
    EXPECT_TRUE(vectorNear(direction, expected, 1e-5));
    EXPECT_NEAR(std::sqrt(direction.dot(direction)), 2, 1e-5);
    EXPECT_GT(std::fabs(direction.x), 1.9);
}

TEST_F(SceneSounds, ListenerTakesThePositionAndAxesOfTheEntityUpdatedLast)
{
    Scene scene;
    SceneSoundListener first, last;
    scene.addEntity(&first);
    scene.addEntity(&last);
    first.setPosition(7, 7, 7);
    last.setPosition(0, 0, 5);
    // Both listeners write the one AL listener in this pass; the entity added last overwrites the
    // first one's (7, 7, 7).
    drawScenes();
    EXPECT_TRUE(vectorNear(listenerPosition(), Vector3(0, 0, 5), 1e-6));
    auto [forward, up] = listenerOrientation();
    EXPECT_TRUE(vectorNear(forward, Vector3(0, 0, -1), 1e-6));
    EXPECT_TRUE(vectorNear(up, Vector3(0, 1, 0), 1e-6));

    // A roll turns about z, so forward stays on -z and grows to length 3, while up swings onto the
    // x axis with the same length.
    last.setRoll(90);
    last.setScale(3, 3, 3);
    drawScenes();
    Matrix4 world = last.getConcatenatedMatrix();
    std::tie(forward, up) = listenerOrientation();
    EXPECT_TRUE(vectorNear(forward, Vector3(0, 0, -3), 1e-5));
    EXPECT_TRUE(vectorNear(up, Vector3(world.m[1][0], world.m[1][1], world.m[1][2]), 1e-5));
    EXPECT_NEAR(std::fabs(up.x), 3, 1e-5);
}

TEST_F(SceneSounds, SoundInADisabledSceneIsNotUpdated)
{
    Scene scene;
    SceneSound sound(folder.file("tone.wav"), 1, 10);
    scene.addEntity(&sound);
    sound.setPosition(4, 0, 0);
    drawScenes();
    scene.setEnabled(false);
    sound.setPosition(9, 9, 9);
    // This pass skips the disabled scene, so (9, 9, 9) does not reach the source.
    drawScenes();
    EXPECT_TRUE(vectorNear(sourceVector(sound.getSound(), AL_POSITION), Vector3(4, 0, 0), 1e-6));
}

} // namespace
