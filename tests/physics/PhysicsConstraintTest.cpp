/*
 * Checks hinge and generic constraints made through PhysicsScene: that they hold bodies in a
 * running simulation, and how long their handles live. The caller owns the returned handle, while
 * the Bullet constraint behind it belongs to the scene. Either may go first: deleting a handle
 * leaves the constraint working, and removing the body or the scene empties the handle.
 */
#include "KorvGeometryAsserts.h"
#include "KorvPhysicsGenericConstraint.h"
#include "KorvPhysicsHingeConstraint.h"
#include "KorvPhysicsScene.h"
#include "KorvPhysicsSceneEntity.h"
#include "PhysicsSceneFixture.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <memory>

using namespace Korvid;
using KorvTest::vectorNear;

namespace {

class PhysicsConstraintTest : public ::testing::Test {
protected:
    // Makes a unit box of mass 1 that falls unless something holds it.
    SceneEntity* body(Vector3 position)
    {
        SceneEntity* entity = entities.make(Vector3(1, 1, 1), position);
        scene.addPhysicsChild(entity, SHAPE_BOX, 1);
        return entity;
    }

    // Reads the position from the rigid body itself. The entity must still be tracked, because the
    // lookup result is used without a check.
    Vector3 originOf(SceneEntity* entity)
    {
        const btVector3& o = scene.getPhysicsEntityBySceneEntity(entity)->rigidBody->getWorldTransform().getOrigin();
        return Vector3(o.x(), o.y(), o.z());
    }

    KorvTest::SceneFrames frames;
    KorvTest::SceneEntities entities;
    PhysicsScene scene{1, Vector3(200, 200, 200), true};
};

TEST_F(PhysicsConstraintTest, HingeToTheWorldHoldsABodyThatSwingsAboutItsAxis)
{
    SceneEntity* pendulum = body(Vector3(2, 10, 0));
    // The pivot is given relative to the body: (2, 10, 0) plus (-2, 0, 0) is (0, 10, 0) in the
    // world. Limits of -10 to 10 radians span more than a full turn, so they do not stop the
    // swing.
    std::unique_ptr<PhysicsHingeConstraint> hinge(
        scene.createHingeConstraint(pendulum, Vector3(-2, 0, 0), Vector3(0, 0, 1), -10, 10));
    ASSERT_TRUE(hinge);
    frames.run(scene, 30);
    // The pivot stays at (0, 10, 0): the body swings on a circle of radius 2 in the x-y plane.
    const Vector3 arm = originOf(pendulum) - Vector3(0, 10, 0);
    EXPECT_NEAR(arm.length(), 2, 0.02);
    EXPECT_NEAR(arm.z, 0, 1e-3);
    EXPECT_LT(arm.y, -0.5);
    EXPECT_LT(hinge->getAngle(), -0.2);
}

TEST_F(PhysicsConstraintTest, HingeLimitsStopTheSwing)
{
    SceneEntity* pendulum = body(Vector3(2, 10, 0));
    std::unique_ptr<PhysicsHingeConstraint> hinge(
        scene.createHingeConstraint(pendulum, Vector3(-2, 0, 0), Vector3(0, 0, 1), -10, 10));
    // Replaces the wide limits given at creation. After 120 frames, about two seconds, the
    // pendulum rests on the lower limit, because gravity turns it towards negative angles.
    hinge->setLimits(-0.3, 0.3);
    frames.run(scene, 120);
    EXPECT_NEAR(hinge->getAngle(), -0.3, 0.05);
}

TEST_F(PhysicsConstraintTest, HingeJointKeepsTwoBodiesTogether)
{
    SceneEntity* anchor = entities.make(Vector3(1, 1, 1), Vector3(0, 10, 0));
    // Mass 0 makes the anchor static, so it carries the swinging body without falling.
    scene.addPhysicsChild(anchor, SHAPE_BOX, 0);
    SceneEntity* swinging = body(Vector3(0, 10, 2));
    // Each pivot is relative to its own body, and both must meet in one point: (0, 10, 0) + (0, 0,
    // 1) and (0, 10, 2) + (0, 0, -1) both give (0, 10, 1). The arm measured below is therefore 1
    // long.
    std::unique_ptr<PhysicsHingeConstraint> joint(scene.createHingeJoint(
        anchor, swinging, Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(0, 0, -1), Vector3(1, 0, 0), -3, 3));
    ASSERT_TRUE(joint);
    frames.run(scene, 60);
    const Vector3 arm = originOf(swinging) - Vector3(0, 10, 1);
    EXPECT_NEAR(arm.length(), 1, 0.02);
    EXPECT_LT(arm.y, -0.5);
    EXPECT_NEAR(originOf(swinging).x, 0, 1e-3);
}

TEST_F(PhysicsConstraintTest, GenericConstraintWithClosedLimitsHoldsTheBodyInPlace)
{
    SceneEntity* held = body(Vector3(0, 10, 0));
    std::unique_ptr<PhysicsGenericConstraint> constraint(scene.createGenericConstraint(held));
    ASSERT_TRUE(constraint);
    // Equal lower and upper limits lock an axis. With all six at zero the body can neither move
    // nor turn.
    constraint->setLinearLowerLimit(Vector3(0, 0, 0));
    constraint->setLinearUpperLimit(Vector3(0, 0, 0));
    constraint->setAngularLowerLimit(Vector3(0, 0, 0));
    constraint->setAngularUpperLimit(Vector3(0, 0, 0));
    frames.run(scene, 60);
    EXPECT_TRUE(vectorNear(originOf(held), Vector3(0, 10, 0), 0.02));

    // Limits can change while the simulation runs. Opening y downwards by 1 lets the body sink
    // from 10 to 9, where the limit catches it.
    constraint->setLinearLowerLimit(Vector3(0, -1, 0));
    frames.run(scene, 60);
    EXPECT_NEAR(originOf(held).y, 9, 0.05);
}

TEST_F(PhysicsConstraintTest, RemovingABodyDeletesItsConstraintsAndEmptiesTheirHandles)
{
    SceneEntity* pendulum = body(Vector3(2, 10, 0));
    SceneEntity* other = body(Vector3(20, 10, 0));
    std::unique_ptr<PhysicsHingeConstraint> hinge(
        scene.createHingeConstraint(pendulum, Vector3(-2, 0, 0), Vector3(0, 0, 1), -1, 1));
    std::unique_ptr<PhysicsGenericConstraint> generic(scene.createGenericConstraint(other));
    scene.removeEntity(pendulum);
    // The handle outlives its constraint and must stay usable: the angle reads 0 and setting
    // limits does nothing.
    EXPECT_EQ(hinge->getConstraint(), nullptr);
    EXPECT_EQ(hinge->getAngle(), 0);
    hinge->setLimits(0, 1);
    // The other body's constraint is untouched and is the one still counted by the world.
    EXPECT_NE(generic->getConstraint(), nullptr);
    EXPECT_EQ(scene.getPhysicsWorld()->getNumConstraints(), 1);
    frames.run(scene, 5);
}

TEST_F(PhysicsConstraintTest, ConstraintStaysWhenItsHandleIsDeleted)
{
    SceneEntity* held = body(Vector3(0, 10, 0));
    PhysicsGenericConstraint* handle = scene.createGenericConstraint(held);
    handle->setLinearLowerLimit(Vector3());
    handle->setLinearUpperLimit(Vector3());
    // Deletes just the handle. The limits set through it stay in the world's constraint, so the
    // body still hangs at 10 after half a second.
    delete handle;
    frames.run(scene, 30);
    EXPECT_EQ(scene.getPhysicsWorld()->getNumConstraints(), 1);
    EXPECT_NEAR(originOf(held).y, 10, 0.02);
}

TEST_F(PhysicsConstraintTest, HandlesOutliveTheirScene)
{
    // Declared outside the block so that the local scene, and the constraint with it, is destroyed
    // while the handle still exists.
    std::unique_ptr<PhysicsHingeConstraint> hinge;
    {
        PhysicsScene local(1, Vector3(10, 10, 10), true);
        SceneEntity* entity = entities.make(Vector3(1, 1, 1), Vector3());
        local.addPhysicsChild(entity, SHAPE_BOX, 1);
        hinge.reset(local.createHingeConstraint(entity, Vector3(), Vector3(0, 1, 0), -1, 1));
    }
    EXPECT_EQ(hinge->getConstraint(), nullptr);
}

} // namespace
