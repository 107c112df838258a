/*
 * Checks that sound and listener entities pass their place in the entity tree on to OpenAL. The
 * tests move a parent and its children, run doUpdates on the parent and then ask OpenAL itself for
 * the positions, so they see what was really sent. The hub creates the sound manager, and the
 * fixture deletes the hub after each test. Children are taken off the parent before a test ends,
 * because the parent outlives them.
 */
#include "KorvCoreServices.h"
#include "KorvScreenSound.h"
#include "KorvScreenSoundListener.h"
#include "KorvSound.h"
#include "KorvSoundManager.h"
#include "KorvTestSound.h"
#include "KorvTestSupport.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <memory>

using namespace Korvid;

namespace {

// Reads the value back from OpenAL, so the sound needs a valid source; the zeros only give the
// variables a defined start.
Vector3 sourcePosition(const Sound* sound)
{
    ALfloat x = 0, y = 0, z = 0;
    alGetSource3f(sound->getSourceID(), AL_POSITION, &x, &y, &z);
    return Vector3(x, y, z);
}

Vector3 sourceDirection(const Sound* sound)
{
    ALfloat x = 0, y = 0, z = 0;
    alGetSource3f(sound->getSourceID(), AL_DIRECTION, &x, &y, &z);
    return Vector3(x, y, z);
}

Vector3 listenerPosition()
{
    ALfloat x = 0, y = 0, z = 0;
    alGetListener3f(AL_POSITION, &x, &y, &z);
    return Vector3(x, y, z);
}

::testing::AssertionResult at(const Vector3& actual, double x, double y, double z)
{
    if (actual.x == x && actual.y == y && actual.z == z)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

// Sound entities under a parent, on the hub's sound manager (OpenAL Soft's null output
// under the tests).
class ScreenSounds : public ::testing::Test {
protected:
    ScreenSounds()
    {
        folder.write("tone.wav", KorvTest::waveFile(KorvTest::squareWave(4410, 1, 20), 1, 44100, 16));
        parent.setPosition(100, 50);
    }
    // This body runs before the members are destroyed, so the temporary folder is still there
    // while the sound manager shuts down.
    ~ScreenSounds() override { delete CoreServices::getInstance(); }

    KorvTest::TempDir folder;
    ScreenEntity parent;
};

TEST_F(ScreenSounds, SoundFollowsItsEntityAndParentAtEachUpdateOnly)
{
    ASSERT_TRUE(CoreServices::getInstance()->getSoundManager()->hasDevice());
    auto sound = std::make_unique<ScreenSound>(folder.file("tone.wav"), 10, 200);
    parent.addChild(sound.get());
    sound->setPosition(20, 30);
    Sound* played = sound->getSound();
    // The helpers query this source, so a zero id would make the position checks meaningless.
    ASSERT_NE(played->getSourceID(), 0u);
    EXPECT_FALSE(played->isPlaying());
    EXPECT_EQ(played->getReferenceDistance(), 10);
    EXPECT_EQ(played->getMaxDistance(), 200);

    parent.doUpdates();
    // Parent and child positions add up: 100 + 20 and 50 + 30.
    EXPECT_TRUE(at(sourcePosition(played), 120, 80, 0));
    parent.Translate(-40, 5, 0);
    // Moving the parent does not reach OpenAL until the next update, which then gives 60 + 20 and
    // 55 + 30.
    EXPECT_TRUE(at(sourcePosition(played), 120, 80, 0));
    parent.doUpdates();
    EXPECT_TRUE(at(sourcePosition(played), 80, 85, 0));

    sound->setRotation(90);
    parent.setRoll(45);
    parent.doUpdates();
    // Only positions are passed on; the turned entity and parent leave the direction at its
    // default.
    EXPECT_TRUE(at(sourceDirection(played), 0, 0, -1));
    parent.removeChild(sound.get());
}

TEST_F(ScreenSounds, ListenerUpdatedLastDecidesAndKeepsItsOrientation)
{
    ScreenSoundListener first, second;
    parent.addChild(&first);
    parent.addChild(&second);
    first.setPosition(5, 5);
    second.setPosition(-30, 60);
    second.setRotation(30);
    parent.doUpdates();
    // OpenAL has one listener, so the entity updated last wins: 100 - 30 and 50 + 60.
    EXPECT_TRUE(at(listenerPosition(), 70, 110, 0));
    ALfloat orientation[6] = {};
    alGetListenerfv(AL_ORIENTATION, orientation);
    // OpenAL reports the forward vector and then the up vector. Both keep their defaults despite
    // the 30 degree rotation.
    const ALfloat expected[6] = {0, 0, -1, 0, 1, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(orientation[i], expected[i]) << i;

    parent.removeChild(&second);
    parent.doUpdates();
    // With the second gone, the first decides: 100 + 5 and 50 + 5.
    EXPECT_TRUE(at(listenerPosition(), 105, 55, 0));
    parent.removeChild(&first);
}

TEST_F(ScreenSounds, UnreadableFileStillMakesTheEntity)
{
    testing::internal::CaptureStderr();
    ScreenSound sound(folder.file("missing.wav"), 1, 10);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(sound.getSound(), nullptr);
    // Updating must also work for a sound that has no data loaded.
    sound.Update();
    EXPECT_FALSE(sound.getSound()->isPlaying());
}

} // namespace
