#pragma once

#include "KorvCollisionSceneEntity.h"

#include <memory>

class btDefaultMotionState;
class btDiscreteDynamicsWorld;
class btRigidBody;

namespace Korvid {

// A tracked entity of a PhysicsScene: a rigid body with the shape of its collision-entity
// part (whose own collision object never enters the world); the entity follows the body.
// A character (kind 4) has no body. A body's mass of 0 makes it static.
class PhysicsSceneEntity : public CollisionSceneEntity {
public:
    PhysicsSceneEntity(SceneEntity* entity, int type, double mass, double friction, double restitution, bool compound);
    // Deletes the body and its motion state, then the collision-entity part.
    ~PhysicsSceneEntity() override;

    // The entity's local matrix becomes the body's world transform; its position, rotation
    // and scale fields stay as they were.
    void Update() override;

    void setFriction(double friction);
    void setVelocity(Vector3 velocity);
    void setSpin(Vector3 spin);
    // The impulse acts at point, relative to the centre of mass.
    void applyImpulse(Vector3 impulse, Vector3 point);
    // Identity rotation when resetRotation, else the rotation of the entity's world matrix.
    void warpTo(Vector3 position, bool resetRotation);
    // The mass with zero local inertia: the body no longer turns from impulses.
    void setMass(double mass);

    // Takes the entry's objects out of the world (the body; characters and vehicles more).
    virtual void removeFromWorld(btDiscreteDynamicsWorld* world);

    // The entry that owns the body, read from the body itself; null for any other object.
    static PhysicsSceneEntity* ofBody(const btCollisionObject* object);

    btRigidBody* rigidBody = nullptr;
    btDefaultMotionState* motionState = nullptr;
};

} // namespace Korvid
