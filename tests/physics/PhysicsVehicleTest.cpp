/*
 * Puts a raycast car on a static ground and checks its setup, wheels, driving, warping and
 * removal. The scene creates the vehicle around a chassis entity, and addWheel then gives Bullet's
 * raycast vehicle a wheel whose index the engine, steering and brake calls use. Running frames
 * moves the chassis body, and its entity and the wheel entities follow. Wheels can be added once a
 * scene has taken the vehicle in, not before.
 */
#include "KorvGeometryAsserts.h"
#include "KorvPhysicsScene.h"
#include "KorvPhysicsVehicle.h"
#include "PhysicsSceneFixture.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

using namespace Korvid;
using KorvTest::vectorNear;

namespace {

class PhysicsVehicleTest : public ::testing::Test {
protected:
    PhysicsVehicleTest()
    {
        scene.addPhysicsChild(entities.make(Vector3(200, 1, 200), Vector3(0, -0.5, 0)));
        chassis = entities.make(Vector3(2, 1, 4), Vector3(0, 1.5, 0));
        car = scene.addVehicleChild(chassis, 800, 1);
    }

    // Four wheels at the chassis' corners, front (+z) first; wheel entities are owned by the car.
    void addWheels()
    {
        // The loop order sets the indexes the tests rely on: 0 and 1 are the front wheels, 2 and 3
        // the rear, with x = 1 first in each pair.
        for (double z : {1.5, -1.5}) {
            for (double x : {1.0, -1.0}) {
                SceneEntity* wheel = new SceneEntity();
                scene.addEntity(wheel);
                // The wheels hang from the chassis' centre height and reach 0.6 + 0.5 = 1.1 below
                // it, so from 1.5 the car first drops about 0.4.
                car->addWheel(wheel, Vector3(x, 0, z), Vector3(0, -1, 0), Vector3(-1, 0, 0), 0.6, 0.5, z > 0, 20, 2.3,
                    4.4, 1000, 0.1);
            }
        }
    }

    Vector3 chassisAt() const
    {
        const btVector3& o = car->rigidBody->getWorldTransform().getOrigin();
        return Vector3(o.x(), o.y(), o.z());
    }

    KorvTest::SceneFrames frames;
    KorvTest::SceneEntities entities;
    PhysicsScene scene{1, Vector3(500, 500, 500), true};
    // Both pointers are set in the constructor. The car is the scene's entry for the chassis, so
    // it must not be used once the chassis is removed.
    SceneEntity* chassis;
    PhysicsVehicle* car;
};

TEST_F(PhysicsVehicleTest, VehicleIsABoxChassisThatNeverSleeps)
{
    EXPECT_EQ(car->getType(), SHAPE_BOX);
    // Bullet does not move a sleeping body, so a parked car that fell asleep would not answer to
    // engine force.
    EXPECT_EQ(car->rigidBody->getActivationState(), DISABLE_DEACTIVATION);
    EXPECT_FLOAT_EQ(car->rigidBody->getRestitution(), 1.0f);
    EXPECT_EQ(car->vehicle->getRightAxis(), 0);
    EXPECT_EQ(car->vehicle->getUpAxis(), 1);
    EXPECT_EQ(car->vehicle->getForwardAxis(), 2);
    EXPECT_FLOAT_EQ(car->tuning.m_suspensionStiffness, 5.88f);
    EXPECT_FLOAT_EQ(car->tuning.m_maxSuspensionForce, 6000.0f);
    EXPECT_EQ(scene.getPhysicsEntityBySceneEntity(chassis), car);
}

TEST_F(PhysicsVehicleTest, WheelsTakeTheirOwnSettingsOverTheTuning)
{
    SceneEntity* front = new SceneEntity();
    SceneEntity* back = new SceneEntity();
    // Travel is not an argument of addWheel, so it comes from the tuning, which has to be set
    // before the wheel is added.
    car->tuning.m_maxSuspensionTravelCm = 300;
    car->addWheel(front, Vector3(1, 0, 1.5), Vector3(0, -1, 0), Vector3(-1, 0, 0), 0.6, 0.5, true);
    car->addWheel(back, Vector3(1, 0, -1.5), Vector3(0, -1, 0), Vector3(-1, 0, 0), 0.6, 0.5, false, 30, 2, 3, 4, 0.2);
    ASSERT_EQ(car->wheels.size(), 2u);
    EXPECT_EQ(car->wheels[0].wheelIndex, 0);
    EXPECT_EQ(car->wheels[1].wheelIndex, 1);
    EXPECT_EQ(car->wheels[1].wheelEntity, back);
    const btWheelInfo& second = car->vehicle->getWheelInfo(1);
    EXPECT_FLOAT_EQ(second.m_suspensionStiffness, 30);
    EXPECT_FLOAT_EQ(second.m_wheelsDampingRelaxation, 2);
    EXPECT_FLOAT_EQ(second.m_wheelsDampingCompression, 3);
    EXPECT_FLOAT_EQ(second.m_frictionSlip, 4);
    EXPECT_FLOAT_EQ(second.m_rollInfluence, 0.2f);
    EXPECT_FLOAT_EQ(second.m_maxSuspensionTravelCm, 300);
    // The default argument of 20 wins over the tuning's 5.88.
    EXPECT_FLOAT_EQ(car->vehicle->getWheelInfo(0).m_suspensionStiffness, 20);
    EXPECT_TRUE(car->vehicle->getWheelInfo(0).m_bIsFrontWheel);
}

TEST_F(PhysicsVehicleTest, WheelOperationsIgnoreIndexesPastTheLastWheel)
{
    addWheels();
    // Four wheels have the indexes 0 to 3, so 4 is the first one past the end. Wheel 2, which no
    // call names, must stay at 0.
    car->applyEngineForce(500, 4);
    car->setSteeringValue(0.3, 4);
    car->setBrake(10, 7);
    car->applyEngineForce(500, 3);
    car->setSteeringValue(0.3, 0);
    car->setBrake(10, 1);
    EXPECT_FLOAT_EQ(car->vehicle->getWheelInfo(3).m_engineForce, 500);
    EXPECT_FLOAT_EQ(car->vehicle->getWheelInfo(0).m_steering, 0.3f);
    EXPECT_FLOAT_EQ(car->vehicle->getWheelInfo(1).m_brake, 10);
    EXPECT_FLOAT_EQ(car->vehicle->getWheelInfo(2).m_engineForce, 0);
}

TEST_F(PhysicsVehicleTest, CarSettlesOnItsWheelsAndDrivesForward)
{
    addWheels();
    frames.run(scene, 120);
    const Vector3 parked = chassisAt();
    EXPECT_GT(parked.y, 0.8);
    EXPECT_LT(parked.y, 1.5);
    EXPECT_NEAR(parked.z, 0, 0.05);

    // The rear wheels drive. A force of 4000 on a mass of 800 gives an acceleration of at most 5,
    // some 10 units in two seconds, so the 2 asked for leaves ample room.
    car->applyEngineForce(2000, 2);
    car->applyEngineForce(2000, 3);
    frames.run(scene, 120);
    const Vector3 driven = chassisAt();
    EXPECT_GT(driven.z, parked.z + 2);
    EXPECT_NEAR(driven.x, parked.x, 0.1);
    // The chassis entity and the wheel entities follow.
    EXPECT_NEAR(chassis->getTransformMatrix().m[3][2], driven.z, 1e-4);
    const Vector3 frontLeft = car->wheels[0].wheelEntity->getTransformMatrix().getPosition();
    EXPECT_NEAR(frontLeft.z, driven.z + 1.5, 0.1);
    EXPECT_NEAR(frontLeft.x, driven.x + 1, 0.1);
}

TEST_F(PhysicsVehicleTest, SteeringTurnsTheCar)
{
    addWheels();
    frames.run(scene, 60);
    car->applyEngineForce(2000, 2);
    car->applyEngineForce(2000, 3);
    car->setSteeringValue(0.4, 0);
    car->setSteeringValue(0.4, 1);
    frames.run(scene, 120);
    EXPECT_GT(std::abs(chassisAt().x), 0.5);
}

TEST_F(PhysicsVehicleTest, WarpStopsTheCarDeadAtTheNewPlaceUnrotated)
{
    addWheels();
    car->rigidBody->setAngularVelocity(btVector3(0, 2, 0));
    car->rigidBody->setLinearVelocity(btVector3(5, 0, 5));
    frames.run(scene, 10);
    // No frame runs after the warp, so the checks see exactly what it wrote. A car that kept its
    // velocities would drive off from the new place.
    car->warpVehicle(Vector3(10, 2, 10));
    EXPECT_TRUE(vectorNear(chassisAt(), Vector3(10, 2, 10), 1e-6));
    EXPECT_TRUE(car->rigidBody->getWorldTransform().getBasis() == btMatrix3x3::getIdentity());
    EXPECT_EQ(car->rigidBody->getLinearVelocity().length(), 0);
    EXPECT_EQ(car->rigidBody->getAngularVelocity().length(), 0);
}

TEST_F(PhysicsVehicleTest, RemovingTheCarTakesItAndItsWheelsOutOfTheScene)
{
    addWheels();
    // Ground, chassis and four wheels. The wheels are rays without collision objects, so the
    // ground's is the one left after the removal.
    EXPECT_EQ(scene.getNumEntities(), 6u);
    scene.removeEntity(chassis);
    EXPECT_EQ(scene.getNumEntities(), 1u);
    EXPECT_EQ(scene.getPhysicsWorld()->getNumCollisionObjects(), 1);
    frames.run(scene, 5);
}

TEST_F(PhysicsVehicleTest, VehicleThatNoSceneAddedTakesNoWheels)
{
    SceneEntity* loose = entities.make(Vector3(2, 1, 4), Vector3());
    btDefaultVehicleRaycaster* raycaster = new btDefaultVehicleRaycaster(scene.getPhysicsWorld());
    PhysicsVehicle unattached(loose, 100, 1, raycaster);
    SceneEntity wheel;
    testing::internal::CaptureStderr();
    unattached.addWheel(&wheel, Vector3(), Vector3(0, -1, 0), Vector3(-1, 0, 0), 0.5, 0.5, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "A vehicle takes wheels once a physics scene has added it\n");
    EXPECT_TRUE(unattached.wheels.empty());
    // With no wheels, index 0 is already out of range and is ignored. Warping and Update still
    // carry the entity along.
    unattached.applyEngineForce(100, 0);
    unattached.warpVehicle(Vector3(1, 2, 3));
    unattached.Update();
    EXPECT_NEAR(loose->getTransformMatrix().m[3][1], 2, 1e-6);
}

} // namespace
