/*
 * Checks the character controller of PhysicsScene, which moves a Bullet ghost capsule instead of a
 * rigid body. The fixture hangs a character above a flat ground; tests let it fall with land(),
 * then steer it and compare the entity's position after a known number of frames. Others cover who
 * owns the character after removal and that calls meant for rigid bodies leave it alone.
 */
#include "KorvGeometryAsserts.h"
#include "KorvPhysicsCharacter.h"
#include "KorvPhysicsScene.h"
#include "PhysicsSceneFixture.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <memory>

using namespace Korvid;
using KorvTest::vectorNear;

namespace {

class PhysicsCharacterTest : public ::testing::Test {
protected:
    // The ground is 1 thick and centred at y = -0.5, so its top lies at y = 0. The character
    // starts with its centre at 3, clear of the ground.
    PhysicsCharacterTest()
    {
        scene.addPhysicsChild(entities.make(Vector3(100, 1, 100), Vector3(0, -0.5, 0)));
        person = entities.make(Vector3(1, 2, 1), Vector3(0, 3, 0));
        character = scene.addCharacterChild(person, 1, 0.5, 0.3);
    }

    // Lets the character fall until it stands and settles; false when it never stands.
    bool land()
    {
        // Gives up after 300 frames of 17 ms, about 5 seconds. The ten extra frames let the height
        // settle, since tests take it as their starting point.
        for (int i = 0; i < 300; ++i) {
            frames.run(scene);
            if (character->onGround()) {
                frames.run(scene, 10);
                return true;
            }
        }
        return false;
    }

    KorvTest::SceneFrames frames;
    KorvTest::SceneEntities entities;
    PhysicsScene scene{1, Vector3(200, 200, 200), true};
    SceneEntity* person;
    PhysicsCharacter* character;
};

TEST_F(PhysicsCharacterTest, CharacterIsAGhostCapsuleWithoutRigidBody)
{
    EXPECT_EQ(character->getType(), CHARACTER_CONTROLLER);
    // Code that walks the scene's physics entries must expect a null rigidBody for characters.
    EXPECT_EQ(character->rigidBody, nullptr);
    const auto* capsule = static_cast<const btCapsuleShape*>(character->ghostObject->getCollisionShape());
    EXPECT_EQ(capsule->getShapeType(), CAPSULE_SHAPE_PROXYTYPE);
    EXPECT_FLOAT_EQ(capsule->getRadius(), 0.5f);
    EXPECT_FLOAT_EQ(capsule->getHalfHeight() * 2, 1.0f);
    EXPECT_EQ(character->ghostObject->getCollisionFlags(), btCollisionObject::CF_CHARACTER_OBJECT);
    // 3 joins Bullet's default (1) and static (2) filter bits.
    EXPECT_EQ(character->ghostObject->getBroadphaseHandle()->m_collisionFilterMask, 3);
    EXPECT_EQ(scene.getPhysicsEntityBySceneEntity(person), character);
    EXPECT_EQ(scene.getEntity(scene.getNumEntities() - 1), person);
}

TEST_F(PhysicsCharacterTest, CharacterFallsOntoTheGroundAndStands)
{
    ASSERT_TRUE(land());
    // Standing must last: half a second later the character is still on the ground and has not
    // sunk.
    frames.run(scene, 30);
    EXPECT_TRUE(character->onGround());
    // Capsule half height 0.5 plus radius 0.5 above the ground's top, less the shape's margin.
    EXPECT_NEAR(person->getPosition().y, 0.96, 0.01);
}

TEST_F(PhysicsCharacterTest, WalkDirectionMovesTheCharacterEveryStep)
{
    ASSERT_TRUE(land());
    // The vector is a distance for each simulation step, not a speed. Ten frames of one step each
    // move the character 10 * 0.1 = 1.0.
    character->setWalkDirection(Vector3(0, 0, 0.1));
    const Vector3 start = person->getPosition();
    frames.run(scene, 10);
    EXPECT_NEAR(person->getPosition().z - start.z, 1.0, 0.02);
    EXPECT_NEAR(person->getPosition().x, start.x, 1e-4);
    EXPECT_TRUE(character->onGround());

    // A walk direction stays in force until it is replaced, so stopping takes a zero vector.
    character->setWalkDirection(Vector3());
    const double stopped = person->getPosition().z;
    frames.run(scene, 5);
    EXPECT_NEAR(person->getPosition().z, stopped, 1e-4);
}

TEST_F(PhysicsCharacterTest, WallsStopAWalkingCharacter)
{
    scene.addPhysicsChild(entities.make(Vector3(10, 10, 1), Vector3(0, 5, 3)));
    ASSERT_TRUE(land());
    character->setWalkDirection(Vector3(0, 0, 0.1));
    // Without the wall, 60 steps of 0.1 would carry the character 6 units.
    frames.run(scene, 60);
    // The wall's near face is at z = 2.5, the capsule's radius 0.5.
    EXPECT_NEAR(person->getPosition().z, 2.0, 0.05);
}

TEST_F(PhysicsCharacterTest, JumpLeavesTheGroundAndComesBack)
{
    ASSERT_TRUE(land());
    const double standing = person->getPosition().y;
    character->setJumpSpeed(8);
    character->setMaxJumpHeight(3);
    character->jump();
    frames.run(scene, 5);
    EXPECT_FALSE(character->onGround());
    // Five steps of 1/60 s at speed 8 rise at most about 0.67, less what gravity takes, so 0.3
    // leaves room.
    EXPECT_GT(person->getPosition().y, standing + 0.3);
    ASSERT_TRUE(land());
    EXPECT_NEAR(person->getPosition().y, standing, 0.05);
}

TEST_F(PhysicsCharacterTest, FallSpeedCapsTheFall)
{
    character->warpCharacter(Vector3(0, 50, 0));
    character->setFallSpeed(2);
    frames.run(scene, 60);
    // Sixty steps last one second, which at a speed of 2 takes the character from 50 to 48. The
    // tolerance covers the time it needs to reach that speed.
    EXPECT_NEAR(person->getPosition().y, 48, 0.2);
}

TEST_F(PhysicsCharacterTest, WarpPlacesTheEntityAtOnce)
{
    character->warpCharacter(Vector3(4, 5, 6));
    // No frame runs in between: the warp itself writes the entity's position and its transform
    // matrix.
    EXPECT_TRUE(vectorNear(person->getPosition(), Vector3(4, 5, 6), 1e-6));
    EXPECT_TRUE(vectorNear(person->getTransformMatrix().getPosition(), Vector3(4, 5, 6), 1e-6));
}

TEST_F(PhysicsCharacterTest, RemovedCharacterStaysValidAndStopsMoving)
{
    scene.removeCharacterChild(character);
    // removeCharacterChild() takes the character out of the scene without deleting it, so the
    // caller owns it from here on. Removing it a second time does nothing.
    std::unique_ptr<PhysicsCharacter> kept(character);
    scene.removeCharacterChild(character);
    EXPECT_EQ(scene.getPhysicsEntityBySceneEntity(person), nullptr);
    // The ground is the one object left.
    EXPECT_EQ(scene.getPhysicsWorld()->getNumCollisionObjects(), 1);
    frames.run(scene, 30);
    EXPECT_TRUE(vectorNear(person->getPosition(), Vector3(0, 3, 0), 0));
    kept->setWalkDirection(Vector3(1, 0, 0));
    frames.run(scene, 5);
    EXPECT_TRUE(vectorNear(person->getPosition(), Vector3(0, 3, 0), 0));
}

TEST_F(PhysicsCharacterTest, RemovingTheEntityDeletesTheCharacter)
{
    // Here the scene deletes the character, so `character` dangles afterwards and must not be
    // used. The entity itself still belongs to `entities`.
    scene.removeEntity(person);
    EXPECT_EQ(scene.getPhysicsEntityBySceneEntity(person), nullptr);
    EXPECT_EQ(scene.getPhysicsWorld()->getNumCollisionObjects(), 1);
    // Stepping on shows that the world no longer reaches for the deleted character.
    frames.run(scene, 5);
}

TEST_F(PhysicsCharacterTest, RigidBodyOperationsIgnoreCharacters)
{
    // Each of these looks up an entry whose rigidBody is null and has to return without touching
    // it. No frame runs, so the position must be exactly the starting one.
    scene.applyImpulse(person, Vector3(0, 5, 0), Vector3());
    scene.warpEntity(person, Vector3(9, 9, 9), true);
    scene.setVelocity(person, Vector3(1, 0, 0));
    scene.wakeUp(person);
    EXPECT_EQ(scene.createGenericConstraint(person), nullptr);
    EXPECT_TRUE(vectorNear(person->getPosition(), Vector3(0, 3, 0), 0));
}

} // namespace
