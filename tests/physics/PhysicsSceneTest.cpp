/*
 * Runs a Bullet-backed scene for a set number of frames and compares bodies, entity matrices and
 * contact events with values worked out by hand. The usual path is to make an entity, hand it to
 * the scene for a tracking entry, run frames and then read the entry's rigidBody. The scene's
 * lookups lead back from an entity or a body to that entry. Impulses and warps act on the body at
 * once, so some tests run no frames.
 */
#include "KorvGeometryAsserts.h"
#include "KorvPhysicsScene.h"
#include "KorvPhysicsSceneEntity.h"
#include "KorvScenePrimitive.h"
#include "PhysicsSceneFixture.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Korvid;
using KorvTest::vectorNear;

namespace {

// The division is done in float and then widened, so this is the float nearest 1/60 and not the
// double one.
constexpr double STEP = 1.0f / 60.0f;

// The constructor subscribes the log once the members are built. They are destroyed in reverse
// order, so the scene goes first, while the log it reports to and the entities it tracks still
// exist.
class PhysicsSceneTest : public ::testing::Test {
protected:
    PhysicsSceneTest() { scene.addEventListener(&log, EVENT_PHYSICS_SCENE_COLLISION); }

    // A static ground whose top is at y = 0.
    SceneEntity* ground(PhysicsScene& into)
    {
        SceneEntity* floor = entities.make(Vector3(100, 1, 100), Vector3(0, -0.5, 0));
        into.addPhysicsChild(floor);
        return floor;
    }

    Vector3 velocityOf(PhysicsSceneEntity* entry) { return toVector3(entry->rigidBody->getLinearVelocity()); }
    static Vector3 toVector3(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }

    KorvTest::SceneFrames frames;
    KorvTest::SceneEntities entities;
    KorvTest::ContactLog log;
    PhysicsScene scene{1, Vector3(200, 200, 200), true};
};

TEST_F(PhysicsSceneTest, BodiesFallUnderGravityWhileStaticOnesStay)
{
    SceneEntity* floor = ground(scene);
    SceneEntity* box = entities.make(Vector3(1, 1, 1), Vector3(0, 50, 0));
    PhysicsSceneEntity* entry = scene.addPhysicsChild(box, SHAPE_BOX, 1);
    frames.run(scene, 30);
    EXPECT_NEAR(velocityOf(entry).y, -10 * 30 * STEP, 1e-3);
    EXPECT_FLOAT_EQ(scene.getPhysicsEntityBySceneEntity(floor)->rigidBody->getWorldTransform().getOrigin().y(), -0.5f);
    // The entity's matrix holds where the body is after the frame's step; each step adds
    // the new velocity's distance.
    const double fallen = box->getTransformMatrix().m[3][1];
    EXPECT_NEAR(fallen, entry->rigidBody->getWorldTransform().getOrigin().y(), 1e-5);
    // Velocity is updated before position, so step n moves n * 10 / 3600. Over 30 steps that is
    // 465 * 10 / 3600 = 1.29, which leaves the box near 48.71.
    EXPECT_NEAR(fallen, 50 - 10 * STEP * STEP * (30 * 31 / 2), 1e-3);
    // Physics writes the matrix and leaves the position property as it was set, so code that wants
    // the body's place must read the matrix.
    EXPECT_TRUE(vectorNear(box->getPosition(), Vector3(0, 50, 0), 0));
}

TEST_F(PhysicsSceneTest, LandingReportsContactEventsNamingBothEntries)
{
    SceneEntity* floor = ground(scene);
    PhysicsSceneEntity* box = scene.addPhysicsChild(entities.make(Vector3(1, 1, 1), Vector3(0, 2, 0)), SHAPE_BOX, 1);
    PhysicsSceneEntity* floorEntry = scene.getPhysicsEntityBySceneEntity(floor);
    // The box's underside starts at 1.5. After 20 steps it has fallen 210 * 10 / 3600 = 0.58, so
    // nothing touches yet; that takes about 32 steps.
    frames.run(scene, 20);
    EXPECT_TRUE(log.contacts.empty());
    frames.run(scene, 60);
    ASSERT_FALSE(log.contacts.empty());
    for (const auto& contact : log.contacts) {
        EXPECT_EQ(contact.code, 2304);
        // Which body comes first in a contact is not fixed, so both orders pass. The normal below
        // is compared without its sign because it flips with the order.
        EXPECT_TRUE((contact.a == box && contact.b == floorEntry) || (contact.a == floorEntry && contact.b == box));
        EXPECT_NEAR(std::abs(contact.normalOnB.y), 1, 1e-3);
    }
    const bool pushed = std::any_of(log.contacts.begin(), log.contacts.end(), [](auto& c) { return c.impulse > 0; });
    EXPECT_TRUE(pushed);
    EXPECT_NEAR(box->rigidBody->getWorldTransform().getOrigin().y(), 0.5, 0.05);
}

TEST_F(PhysicsSceneTest, SubStepsPerFrameAreBoundedByMaxSubSteps)
{
    struct Case {
        int maxSubSteps;
        int expectedSteps;
    };
    // A frame of 34 ms holds two steps of 16.7 ms. A limit of 1 cuts that to one step, 2 and 5 let
    // both run, and 0 still gives one fixed step. Two steps make the velocity -10 * 2 / 60 =
    // -0.33.
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{5, 2}}) {
        PhysicsScene local(c.maxSubSteps, Vector3(100, 100, 100), true);
        PhysicsSceneEntity* entry = local.addPhysicsChild(entities.make(Vector3(1, 1, 1), Vector3()), SHAPE_BOX, 1);
        frames.run(local, 1, 34);
        EXPECT_NEAR(velocityOf(entry).y, -10 * c.expectedSteps * STEP, 1e-4) << "max sub-steps " << c.maxSubSteps;
    }
}

TEST_F(PhysicsSceneTest, GravityCanBeChanged)
{
    PhysicsSceneEntity* entry = scene.addPhysicsChild(entities.make(Vector3(1, 1, 1), Vector3()), SHAPE_SPHERE, 2);
    // Set after the body was added, so the change has to reach bodies already in the world. The
    // mass of 2 plays no part: 3 * 10 / 60 = 0.5 along x.
    scene.setGravity(Vector3(3, 0, 0));
    frames.run(scene, 10);
    EXPECT_TRUE(vectorNear(velocityOf(entry), Vector3(3 * 10 * STEP, 0, 0), 1e-4));
}

TEST_F(PhysicsSceneTest, EntityTrackedTwiceIsFoundByItsLaterEntry)
{
    SceneEntity* box = entities.make(Vector3(1, 1, 1), Vector3());
    // The second call makes a second entry with its own body instead of returning the first.
    // Tracking does not add the entity to the scene, hence the count of 0 below.
    PhysicsSceneEntity* first = scene.trackPhysicsChild(box);
    PhysicsSceneEntity* second = scene.trackPhysicsChild(box);
    EXPECT_NE(first, second);
    EXPECT_EQ(scene.getPhysicsEntityBySceneEntity(box), second);
    EXPECT_EQ(scene.getPhysicsEntityByCollisionObject(first->rigidBody), first);
    EXPECT_EQ(scene.getPhysicsEntityByCollisionObject(first->collisionObject), nullptr);
    EXPECT_EQ(scene.getNumEntities(), 0u);

    scene.removePhysicsChild(box);
    EXPECT_EQ(scene.getPhysicsEntityBySceneEntity(box), nullptr);
    EXPECT_EQ(scene.getPhysicsWorld()->getNumCollisionObjects(), 0);
}

TEST_F(PhysicsSceneTest, VelocityLeavesASleepingBodyAsleepWhileImpulseAndWarpKeepBodiesAwake)
{
    ground(scene);
    SceneEntity* sleeper = entities.make(Vector3(1, 1, 1), Vector3(-5, 0.5, 0));
    SceneEntity* pushed = entities.make(Vector3(1, 1, 1), Vector3(0, 0.5, 0));
    SceneEntity* warped = entities.make(Vector3(1, 1, 1), Vector3(5, 0.5, 0));
    for (SceneEntity* e : {sleeper, pushed, warped})
        scene.addPhysicsChild(e, SHAPE_BOX, 1);
    // 200 frames are over three seconds, longer than the two seconds of rest Bullet asks for by
    // default before it puts a body to sleep.
    frames.run(scene, 200);
    auto body = [this](SceneEntity* e) { return scene.getPhysicsEntityBySceneEntity(e)->rigidBody; };
    ASSERT_FALSE(body(sleeper)->isActive());

    // Setting a velocity does not activate the body, so a caller that wants a sleeper to move must
    // wake it as well.
    scene.setVelocity(sleeper, Vector3(0, 0, 1));
    EXPECT_FALSE(body(sleeper)->isActive());
    scene.applyImpulse(pushed, Vector3(0, 0, 3), Vector3());
    scene.warpEntity(warped, Vector3(5, 3, 0), true);
    frames.run(scene, 300);
    // 300 more frames would have let a resting body sleep again, so this state shows that the
    // impulse turned deactivation off.
    EXPECT_EQ(body(pushed)->getActivationState(), DISABLE_DEACTIVATION);
    EXPECT_EQ(body(warped)->getActivationState(), DISABLE_DEACTIVATION);
    EXPECT_NEAR(body(warped)->getWorldTransform().getOrigin().y(), 0.5, 0.05);
    EXPECT_GT(body(pushed)->getWorldTransform().getOrigin().z(), 0.2);
}

TEST_F(PhysicsSceneTest, WarpKeepsOrResetsTheEntityRotation)
{
    SceneEntity* turned = entities.make(Vector3(1, 1, 1), Vector3());
    turned->setYaw(90);
    PhysicsSceneEntity* entry = scene.addPhysicsChild(turned, SHAPE_BOX, 1);
    entry->warpTo(Vector3(1, 2, 3), false);
    const btTransform kept = entry->rigidBody->getCenterOfMassTransform();
    EXPECT_TRUE(vectorNear(toVector3(kept.getOrigin()), Vector3(1, 2, 3), 1e-6));
    // In a turn about y this element is the sine of the angle, so a quarter turn gives 1 or -1,
    // depending on the direction.
    EXPECT_NEAR(std::abs(kept.getBasis()[0][2]), 1, 1e-5);
    entry->warpTo(Vector3(4, 5, 6), true);
    EXPECT_TRUE(entry->rigidBody->getCenterOfMassTransform().getBasis() == btMatrix3x3::getIdentity());
}

TEST_F(PhysicsSceneTest, MassWithoutInertiaMovesButNoLongerTurnsFromImpulses)
{
    scene.setGravity(Vector3());
    PhysicsSceneEntity* spinning = scene.addPhysicsChild(entities.make(Vector3(1, 1, 1), Vector3()), SHAPE_BOX, 1);
    PhysicsSceneEntity* rigid = scene.addPhysicsChild(entities.make(Vector3(1, 1, 1), Vector3(5, 0, 0)), SHAPE_BOX, 1);
    // setMass leaves the body without inertia, which Bullet treats as unable to turn, so the same
    // off-centre impulse gives the two boxes different results.
    rigid->setMass(2);
    // The arm of 0.5 along x makes a torque of 0.5 about y, which spins the first box. The second
    // just gains 1 / 2 = 0.5 along z.
    for (PhysicsSceneEntity* entry : {spinning, rigid})
        entry->applyImpulse(Vector3(0, 0, 1), Vector3(0.5, 0, 0));
    EXPECT_GT(spinning->rigidBody->getAngularVelocity().length(), 0.1);
    EXPECT_EQ(rigid->rigidBody->getAngularVelocity().length(), 0);
    EXPECT_NEAR(rigid->rigidBody->getLinearVelocity().z(), 0.5, 1e-6);
}

TEST_F(PhysicsSceneTest, RayIgnoresRigidBodiesButFindsCollisionChildren)
{
    SceneEntity* body = entities.make(Vector3(2, 2, 2), Vector3(0, 0, 10));
    SceneEntity* marker = entities.make(Vector3(2, 2, 2), Vector3(0, 0, 20));
    scene.addPhysicsChild(body);
    frames.run(scene);
    // The ray runs straight through the box at z 9 to 11 and still reports nothing, because rays
    // pass over bodies added as physics children.
    EXPECT_EQ(scene.getFirstEntityInRay(Vector3(0, 0, 0), Vector3(0, 0, 50)).entity, nullptr);
    scene.addCollisionChild(marker);
    frames.run(scene);
    EXPECT_EQ(scene.getFirstEntityInRay(Vector3(0, 20, 20), Vector3(0, -20, 20)).entity, marker);
}

TEST_F(PhysicsSceneTest, RemovingEntitiesTakesTheirBodiesOutOfTheWorld)
{
    SceneEntity* body = entities.make(Vector3(1, 1, 1), Vector3());
    SceneEntity* marker = entities.make(Vector3(1, 1, 1), Vector3(5, 0, 0));
    SceneEntity* plain = entities.make(Vector3(1, 1, 1), Vector3());
    scene.addPhysicsChild(body, SHAPE_BOX, 1);
    scene.addCollisionChild(marker);
    scene.addEntity(plain);
    EXPECT_EQ(scene.getPhysicsWorld()->getNumCollisionObjects(), 2);
    scene.removeEntity(body);
    scene.removeEntity(marker);
    // An entity without a tracking entry still leaves the scene here, as the count of 0 shows.
    scene.removePhysicsChild(plain);
    EXPECT_EQ(scene.getNumEntities(), 0u);
    EXPECT_EQ(scene.getPhysicsWorld()->getNumCollisionObjects(), 0);
    frames.run(scene);
}

TEST_F(PhysicsSceneTest, KindsWithoutRigidBodyAreRefusedWithALogLine)
{
    SceneEntity* entity = entities.make(Vector3(1, 1, 1), Vector3());
    testing::internal::CaptureStderr();
    // The terrain fails because no shape is made, the character controller because its kind has no
    // rigid body. Neither leaves anything in the scene or the world.
    EXPECT_EQ(scene.addPhysicsChild(entity, SHAPE_TERRAIN, 1), nullptr);
    EXPECT_EQ(scene.addPhysicsChild(entity, CHARACTER_CONTROLLER, 1), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Collision shape kind 1 makes no shape\n"
        "A physics child of kind 4 has no rigid body; use addCharacterChild\n");
    EXPECT_EQ(scene.getNumEntities(), 0u);
    EXPECT_EQ(scene.getPhysicsWorld()->getNumCollisionObjects(), 0);
}

TEST_F(PhysicsSceneTest, OperationsOnUntrackedEntitiesDoNothing)
{
    SceneEntity* loose = entities.make(Vector3(1, 1, 1), Vector3());
    // These calls have no result to check; the test is that they return. The creators below answer
    // with null, so callers must check.
    scene.applyImpulse(loose, Vector3(1, 0, 0), Vector3());
    scene.warpEntity(loose, Vector3(1, 0, 0), true);
    scene.setVelocity(loose, Vector3(1, 0, 0));
    scene.setSpin(loose, Vector3(1, 0, 0));
    scene.wakeUp(loose);
    EXPECT_EQ(scene.createHingeConstraint(loose, Vector3(), Vector3(0, 0, 1), -1, 1), nullptr);
    EXPECT_EQ(scene.createGenericConstraint(loose), nullptr);
    EXPECT_EQ(
        scene.createHingeJoint(loose, loose, Vector3(), Vector3(0, 0, 1), Vector3(), Vector3(0, 0, 1), -1, 1), nullptr);
}

TEST_F(PhysicsSceneTest, CompoundBodyLandsOnItsChildShapes)
{
    ground(scene);
    SceneEntity* dumbbell = entities.make(Vector3(1, 1, 1), Vector3(0, 3, 0));
    dumbbell->addChild(entities.make(Vector3(1, 1, 1), Vector3(-2, 0, 0)));
    dumbbell->addChild(entities.make(Vector3(1, 1, 1), Vector3(2, 0, 0)));
    PhysicsSceneEntity* entry = scene.addPhysicsChild(dumbbell, SHAPE_BOX, 1, 1, 0, 1, true);
    ASSERT_TRUE(entry);
    frames.run(scene, 120);
    // The children sit 2 to either side at the parent's height and are 1 high, so the body's
    // origin rests half a unit above the ground.
    EXPECT_NEAR(entry->rigidBody->getWorldTransform().getOrigin().y(), 0.5, 0.05);
}

TEST_F(PhysicsSceneTest, TheDynamicsWorldIsNeverRebuilt)
{
    PhysicsSceneEntity* entry = scene.addPhysicsChild(entities.make(Vector3(1, 1, 1), Vector3()), SHAPE_BOX, 1);
    btDiscreteDynamicsWorld* built = scene.getPhysicsWorld();
    testing::internal::CaptureStderr();
    scene.initPhysicsScene(Vector3(1, 1, 1));
    scene.initCollisionScene(Vector3(1, 1, 1));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "A physics scene builds its dynamics world once\n"
        "A physics scene keeps its dynamics world\n");
    EXPECT_EQ(scene.getPhysicsWorld(), built);
    EXPECT_EQ(scene.getWorld(), built);
    frames.run(scene, 3);
    EXPECT_LT(velocityOf(entry).y, 0);
}

TEST_F(PhysicsSceneTest, PrimitivesFallAsTheirHullsAndSpheresAndRestOnTheGround)
{
    ground(scene);
    // These are locals and go before the fixture's scene does, so they have to be removed from it
    // at the end of the test.
    ScenePrimitive crate(PRIMITIVE_BOX, 1, 1, 1, 0, 0);
    ScenePrimitive ball(PRIMITIVE_SPHERE, 0.5, 16, 16, 0, 0);
    crate.setPosition(-3, 4, 0);
    ball.setPosition(3, 4, 0);
    PhysicsSceneEntity* crateEntry = scene.addPhysicsChild(&crate, SHAPE_MESH, 1);
    PhysicsSceneEntity* ballEntry = scene.addPhysicsChild(&ball, SHAPE_SPHERE, 1);
    frames.run(scene, 180);
    // A hull keeps its margin outside the vertices.
    EXPECT_NEAR(crateEntry->rigidBody->getWorldTransform().getOrigin().y(), 0.5 + crateEntry->shape->getMargin(), 0.01);
    EXPECT_NEAR(ballEntry->rigidBody->getWorldTransform().getOrigin().y(), 0.5, 0.01);
    scene.removeEntity(&crate);
    scene.removeEntity(&ball);
}

} // namespace
