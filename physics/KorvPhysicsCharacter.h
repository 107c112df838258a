#pragma once

#include "KorvPhysicsSceneEntity.h"

class btKinematicCharacterController;
class btPairCachingGhostObject;

namespace Korvid {

class PhysicsScene;

// A walking character of a PhysicsScene: Bullet's kinematic character controller moving a
// ghost object with the capsule of kind 4 (radius bx / 2, height by / 2), +y up. It has no
// rigid body; its entity follows the ghost's position, not its rotation.
class PhysicsCharacter : public PhysicsSceneEntity {
public:
    // The ghost starts at the entity's own position and rotation (not its world transform).
    PhysicsCharacter(SceneEntity* entity, double mass, double friction, double stepSize);
    // Deletes the controller, then the ghost object; the scene has taken both out of the world.
    ~PhysicsCharacter() override;

    // The displacement applied at each simulation step.
    void setWalkDirection(Vector3 direction);
    // Jumps at the controller's jump speed.
    void jump();
    bool onGround() const;
    // Moves the ghost and the entity at once.
    void warpCharacter(Vector3 position);
    void setMaxJumpHeight(double height);
    void setFallSpeed(double speed);
    void setJumpSpeed(double speed);

    void Update() override;
    void removeFromWorld(btDiscreteDynamicsWorld* world) override;

    btKinematicCharacterController* controller;
    btPairCachingGhostObject* ghostObject;
    // The scene whose world the character leaves once that world is free (it was taken out
    // during a contact report); null otherwise.
    Watched<PhysicsScene> leavingScene;
};

} // namespace Korvid
