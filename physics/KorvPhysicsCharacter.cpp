/*
 * Joins a ghost object, which holds the character's place in the world, to a Bullet controller
 * that moves it. Setters pass values to the controller, the simulation step moves the ghost, and
 * Update copies the ghost's position back to the entity. Both Bullet objects borrow the shape
 * built by the base class, so they must be gone before the base destructor runs.
 */
#include "KorvPhysicsCharacter.h"

#include "KorvBulletConversions.h"
#include "KorvSceneEntity.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <btBulletDynamicsCommon.h>

namespace Korvid {

namespace {

constexpr double CHARACTER_RESTITUTION = 1.0;

} // namespace

PhysicsCharacter::PhysicsCharacter(SceneEntity* entity, double mass, double friction, double stepSize)
    : PhysicsSceneEntity(entity, CHARACTER_CONTROLLER, mass, friction, CHARACTER_RESTITUTION, false)
    , ghostObject(new btPairCachingGhostObject())
{
    ghostObject->setCollisionShape(shape);
    ghostObject->setFriction(static_cast<btScalar>(friction));
    ghostObject->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
    controller = new btKinematicCharacterController(
        ghostObject, convexShape, static_cast<btScalar>(stepSize), btVector3(0, 1, 0));
    // Placed after the controller, which turns the ghost as it moves its up axis from +z to +y.
    ghostObject->setWorldTransform(btTransform(toBullet(entity->getRotationQuat()), toBullet(entity->getPosition())));
}

PhysicsCharacter::~PhysicsCharacter()
{
    // The controller keeps a pointer to the ghost, so it goes first.
    delete controller;
    delete ghostObject;
}

void PhysicsCharacter::removeFromWorld(btDiscreteDynamicsWorld* world)
{
    world->removeAction(controller);
    world->removeCollisionObject(ghostObject);
}

void PhysicsCharacter::setWalkDirection(Vector3 direction)
{
    controller->setWalkDirection(toBullet(direction));
}

void PhysicsCharacter::jump()
{
    // Bullet takes a zero vector to mean the configured jump speed along the up axis.
    controller->jump(btVector3(0, 0, 0));
}

bool PhysicsCharacter::onGround() const
{
    return controller->onGround();
}

void PhysicsCharacter::warpCharacter(Vector3 position)
{
    controller->warp(toBullet(position));
    // Copies the new position to the entity now instead of at the next scene update.
    Update();
}

void PhysicsCharacter::setMaxJumpHeight(double height)
{
    controller->setMaxJumpHeight(static_cast<btScalar>(height));
}

void PhysicsCharacter::setFallSpeed(double speed)
{
    controller->setFallSpeed(static_cast<btScalar>(speed));
}

void PhysicsCharacter::setJumpSpeed(double speed)
{
    controller->setJumpSpeed(static_cast<btScalar>(speed));
}

void PhysicsCharacter::Update()
{
    // The entity may have been deleted or forgotten while the ghost is still in the world.
    if (!sceneEntity)
        return;
    sceneEntity->setPosition(toVector3(ghostObject->getWorldTransform().getOrigin()));
    sceneEntity->rebuildTransformMatrix();
    sceneEntity->dirtyMatrix(true);
}

} // namespace Korvid
