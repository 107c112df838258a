/*
 * Gives a tracked scene entity its Bullet body and carries the body's motion back to the entity.
 * The constructor starts the body at the entity's world matrix and marks it, so that ofBody can
 * get from a Bullet object to its entry; Update then writes the body's transform to the entity.
 * When no body was made, the methods that act on it do nothing.
 */
#include "KorvPhysicsSceneEntity.h"

#include "KorvBulletConversions.h"
#include "KorvSceneEntity.h"

#include <btBulletDynamicsCommon.h>

namespace Korvid {

namespace {

// Marks the bodies whose user pointer is their PhysicsSceneEntity.
constexpr int BODY_OF_ENTRY = 0x4b525642;

} // namespace

PhysicsSceneEntity::PhysicsSceneEntity(
    SceneEntity* entity, int type, double mass, double friction, double restitution, bool compound)
    : CollisionSceneEntity(entity, type, compound)
{
    if (type == CHARACTER_CONTROLLER || !shape)
        return;
    entity->rebuildTransformMatrix();
    const btTransform start = toBullet(entity->getConcatenatedMatrix());
    btVector3 inertia(0, 0, 0);
    // Mass 0 means a static body to Bullet, so its inertia stays zero.
    if (mass != 0)
        shape->calculateLocalInertia(toScalar(mass), inertia);
    motionState = new btDefaultMotionState(start);
    rigidBody = new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(toScalar(mass), motionState, shape, inertia));
    rigidBody->setFriction(toScalar(friction));
    rigidBody->setRestitution(toScalar(restitution));
    rigidBody->setUserPointer(this);
    // ofBody casts the user pointer only when it finds this mark; Bullet's default index is -1, so
    // unmarked objects give null.
    rigidBody->setUserIndex(BODY_OF_ENTRY);
}

PhysicsSceneEntity::~PhysicsSceneEntity()
{
    // The body goes first because it still points to the motion state.
    delete rigidBody;
    delete motionState;
}

PhysicsSceneEntity* PhysicsSceneEntity::ofBody(const btCollisionObject* object)
{
    if (!object || object->getUserIndex() != BODY_OF_ENTRY)
        return nullptr;
    return static_cast<PhysicsSceneEntity*>(object->getUserPointer());
}

void PhysicsSceneEntity::Update()
{
    if (rigidBody && sceneEntity)
        sceneEntity->setTransformByMatrixPure(toMatrix4(rigidBody->getWorldTransform()));
}

void PhysicsSceneEntity::removeFromWorld(btDiscreteDynamicsWorld* world)
{
    if (rigidBody)
        world->removeRigidBody(rigidBody);
}

void PhysicsSceneEntity::setFriction(double friction)
{
    if (rigidBody)
        rigidBody->setFriction(toScalar(friction));
}

void PhysicsSceneEntity::setVelocity(Vector3 velocity)
{
    if (rigidBody)
        rigidBody->setLinearVelocity(toBullet(velocity));
}

void PhysicsSceneEntity::setSpin(Vector3 spin)
{
    if (rigidBody)
        rigidBody->setAngularVelocity(toBullet(spin));
}

void PhysicsSceneEntity::applyImpulse(Vector3 impulse, Vector3 point)
{
    if (rigidBody)
        rigidBody->applyImpulse(toBullet(impulse), toBullet(point));
}

void PhysicsSceneEntity::warpTo(Vector3 position, bool resetRotation)
{
    if (!rigidBody)
        return;
    btTransform transform = btTransform::getIdentity();
    if (!resetRotation && sceneEntity)
        transform = toBullet(sceneEntity->getConcatenatedMatrix());
    // The origin is replaced in both cases, so only the rotation is taken from the entity's
    // matrix.
    transform.setOrigin(toBullet(position));
    // The velocities are left alone: a moving body goes on moving from its new place.
    rigidBody->setCenterOfMassTransform(transform);
}

void PhysicsSceneEntity::setMass(double mass)
{
    if (!rigidBody)
        return;
    rigidBody->setMassProps(toScalar(mass), btVector3(0, 0, 0));
    // The world-space inertia follows now rather than at the next step.
    rigidBody->updateInertiaTensor();
}

} // namespace Korvid
