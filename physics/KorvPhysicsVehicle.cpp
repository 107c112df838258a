/*
 * Drives a Bullet raycast vehicle whose chassis is a box-shaped rigid body and whose wheels are
 * separate scene entities. The vehicle pointer stays null until a physics scene has added the
 * object, so wheels can be added only after that, and the per-wheel controls do nothing before it.
 * Entry i of wheels matches Bullet's wheel i, which is what lets one index serve both. Each Update
 * poses the wheel entities first and then leaves the chassis to the base class.
 */
#include "KorvPhysicsVehicle.h"

#include "KorvBulletConversions.h"
#include "KorvLogger.h"
#include "KorvSceneEntity.h"

#include <btBulletDynamicsCommon.h>

namespace Korvid {

namespace {

constexpr double CHASSIS_RESTITUTION = 1.0;

// Bullet copies these into each new wheel. addWheel then overwrites stiffness, both dampings and
// friction slip with its own arguments, so only the travel and force limits last.
btRaycastVehicle::btVehicleTuning defaultTuning()
{
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = 5.88f;
    tuning.m_suspensionCompression = 0.83f;
    tuning.m_suspensionDamping = 0.88f;
    // In hundredths of a world unit: 500 lets the suspension travel 5 units.
    tuning.m_maxSuspensionTravelCm = 500.0f;
    tuning.m_frictionSlip = 10.5f;
    tuning.m_maxSuspensionForce = 6000.0f;
    return tuning;
}

} // namespace

// The raycaster belongs to this object from here on; the destructor deletes it.
PhysicsVehicle::PhysicsVehicle(SceneEntity* entity, double mass, double friction, btDefaultVehicleRaycaster* raycaster)
    : PhysicsSceneEntity(entity, SHAPE_BOX, mass, friction, CHASSIS_RESTITUTION, false)
    , tuning(defaultTuning())
    , vehicleRaycaster(raycaster)
{
}

PhysicsVehicle::~PhysicsVehicle()
{
    announceEnd();
    delete vehicleRaycaster;
    delete vehicle;
    std::vector<PhysicsVehicleWheelInfo> owned;
    // Listeners run during the loop below. With wheels already empty, hasWheel turns down every
    // index, so none of them can reach the deleted vehicle through the controls.
    owned.swap(wheels);
    for (PhysicsVehicleWheelInfo& wheel : owned) {
        // A wheel entity's listeners may delete the one after.
        if (SceneEntity* entity = wheel.wheelEntity) {
            entity->announceEnd();
            delete entity;
        }
    }
}

void PhysicsVehicle::removeFromWorld(btDiscreteDynamicsWorld* world)
{
    // The vehicle acts on the chassis body during a step, so it leaves the world before that body
    // does.
    if (vehicle)
        world->removeVehicle(vehicle);
    PhysicsSceneEntity::removeFromWorld(world);
}

bool PhysicsVehicle::hasWheel(unsigned int wheel) const
{
    // The index is unsigned, so a caller's -1 arrives as a huge number and fails the same test.
    return vehicle && wheel < wheels.size();
}

void PhysicsVehicle::addWheel(Adopted<SceneEntity> wheelEntity, Vector3 connectionPoint, Vector3 wheelDirection,
    Vector3 wheelAxle, double suspensionRestLength, double wheelRadius, bool isFrontWheel, double suspensionStiffness,
    double dampingRelaxation, double dampingCompression, double frictionSlip, double rollInfluence)
{
    if (!vehicle) {
        Logger::log("A vehicle takes wheels once a physics scene has added it\n");
        return;
    }
    // Equals the index Bullet is about to give, as long as wheels are added nowhere else.
    const int index = static_cast<int>(wheels.size());
    vehicle->addWheel(toBullet(connectionPoint), toBullet(wheelDirection), toBullet(wheelAxle),
        toScalar(suspensionRestLength), toScalar(wheelRadius), tuning, isFrontWheel);
    // Valid only until the next wheel is added, which may move Bullet's array.
    btWheelInfo& wheel = vehicle->getWheelInfo(index);
    wheel.m_suspensionStiffness = toScalar(suspensionStiffness);
    wheel.m_wheelsDampingRelaxation = toScalar(dampingRelaxation);
    wheel.m_wheelsDampingCompression = toScalar(dampingCompression);
    wheel.m_frictionSlip = toScalar(frictionSlip);
    wheel.m_rollInfluence = toScalar(rollInfluence);
    wheels.push_back({index, wheelEntity.get()});
}

void PhysicsVehicle::applyEngineForce(double force, unsigned int wheel)
{
    // Bullet keeps the force on the wheel until another call changes it; 0 lets the wheel roll
    // freely again.
    if (hasWheel(wheel))
        vehicle->applyEngineForce(toScalar(force), static_cast<int>(wheel));
}

void PhysicsVehicle::setSteeringValue(double value, unsigned int wheel)
{
    if (hasWheel(wheel))
        vehicle->setSteeringValue(toScalar(value), static_cast<int>(wheel));
}

void PhysicsVehicle::setBrake(double brake, unsigned int wheel)
{
    // Bullet applies the brake only while the wheel's engine force is 0.
    if (hasWheel(wheel))
        vehicle->setBrake(toScalar(brake), static_cast<int>(wheel));
}

void PhysicsVehicle::warpVehicle(Vector3 position)
{
    // The identity rotation also sets the chassis upright, and clearing both velocities keeps it
    // from carrying its old motion to the new place.
    rigidBody->setCenterOfMassTransform(btTransform(btQuaternion::getIdentity(), toBullet(position)));
    rigidBody->setLinearVelocity(btVector3(0, 0, 0));
    rigidBody->setAngularVelocity(btVector3(0, 0, 0));
}

void PhysicsVehicle::Update()
{
    if (vehicle) {
        for (size_t i = 0; i < wheels.size(); ++i) {
            // Must come before the transform is read. True asks for the chassis pose from its
            // motion state, which Bullet interpolates between steps, so that the wheels do not
            // jitter against the chassis.
            vehicle->updateWheelTransform(static_cast<int>(i), true);
            if (SceneEntity* entity = wheels[i].wheelEntity)
                entity->setTransformByMatrixPure(
                    toMatrix4(vehicle->getWheelInfo(static_cast<int>(i)).m_worldTransform));
        }
    }
    PhysicsSceneEntity::Update();
}

} // namespace Korvid
