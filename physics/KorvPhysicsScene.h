#pragma once

#include "KorvCollisionScene.h"
#include "KorvMade.h"
#include "KorvWorldBusy.h"

#include <memory>
#include <vector>

class btDiscreteDynamicsWorld;
class btDynamicsWorld;
class btGhostPairCallback;
class btHingeConstraint;
class btRigidBody;
class btSequentialImpulseConstraintSolver;
class btTypedConstraint;

namespace Korvid {

class PhysicsCharacter;
class PhysicsConstraint;
class PhysicsGenericConstraint;
class PhysicsHingeConstraint;
class PhysicsSceneEntity;
class PhysicsVehicle;

// A collision scene over a Bullet dynamics world: tracked entities are rigid bodies (or
// characters, or vehicles) that the world moves, and the entities follow them. Update steps
// the world by the core's last frame time in fixed 1/60 s sub-steps and dispatches every
// penetrating contact point after each sub-step as a PhysicsSceneEvent. The scene owns its
// entries and its constraints; constraint handles belong to the caller. An entry discarded
// or a character taken out while the world steps or reports contacts (a listener deleting
// what it hit) leaves the lists and the reports at once and the world when it is free again
// (WorldBusy). A scene whose end is announced (a script deleted it) neither steps nor
// reports any more.
class PhysicsScene : public CollisionScene {
public:
    // maxSubSteps of 0 or less allows one sub-step a frame; size has no effect.
    PhysicsScene(int maxSubSteps, Vector3 size, bool virtualScene = false);
    // Every entry and constraint leaves the world and is deleted, then the world.
    ~PhysicsScene() override;

    // Builds the dynamics world with gravity (0, -10, 0); only once (the constructor does).
    void initPhysicsScene(Vector3 size);
    void Update() override;
    void setGravity(Vector3 gravity);
    btDiscreteDynamicsWorld* getPhysicsWorld() const { return physicsWorld.get(); }

    // Makes the entity a rigid body in the 16-bit filter group, colliding with all (the entity
    // is not added to the scene); null, with a log line, when the kind makes no shape.
    PhysicsSceneEntity* trackPhysicsChild(SceneEntity* entity, int type = 0, double mass = 0, double friction = 1,
        double restitution = 0, int group = 1, bool compound = false);
    // Adds the entity to the scene, then tracks it; on failure neither happens.
    PhysicsSceneEntity* addPhysicsChild(SceneEntity* entity, int type = 0, double mass = 0, double friction = 1,
        double restitution = 0, int group = 1, bool compound = false);
    // Adds the entity and a kinematic character on it (capsule from its bBox, +y up).
    PhysicsCharacter* addCharacterChild(
        SceneEntity* entity, double mass, double friction, double stepSize, int group = 1);
    // The character leaves the world and the lists and is given back: the caller owns it from
    // then on (null for a character the scene did not hold). While the world is busy it leaves
    // the world once the world is free, and deleting it waits for that (disposeCharacter).
    Made<PhysicsCharacter> removeCharacterChild(PhysicsCharacter* character);
    // Adds the entity and a raycast vehicle whose chassis is a box from the entity.
    PhysicsVehicle* addVehicleChild(SceneEntity* entity, double mass, double friction, int group = 1);
    // Deletes the entity's last physics entry (and the constraints on its body), then
    // removes the entity as the collision scene does. An entity the script let go of while a
    // scene listed it (deletedWithHolder) and that no scene or parent lists any more is
    // deleted: nothing else could reach it.
    void removePhysicsChild(SceneEntity* entity);
    void removeEntity(SceneEntity* entity) override;

    // The last entry tracking the entity, or null.
    PhysicsSceneEntity* getPhysicsEntityBySceneEntity(SceneEntity* entity) const;
    // The entry whose rigid body is the object, or null.
    PhysicsSceneEntity* getPhysicsEntityByCollisionObject(const btCollisionObject* object) const;

    // These act on the entity's last entry and do nothing for an entity without rigid body.
    // applyImpulse, warpEntity and wakeUp keep the body from ever sleeping again.
    void applyImpulse(SceneEntity* entity, Vector3 impulse, Vector3 point);
    void warpEntity(SceneEntity* entity, Vector3 position, bool resetRotation = false);
    void setVelocity(SceneEntity* entity, Vector3 velocity);
    void setSpin(SceneEntity* entity, Vector3 spin);
    void wakeUp(SceneEntity* entity);

    // Constraints between bodies keep the bodies colliding; null when an entity has no
    // rigid body. Pivots and axes are in each body's own frame, limits in radians.
    Made<PhysicsHingeConstraint> createHingeJoint(SceneEntity* a, SceneEntity* b, Vector3 pivotA, Vector3 axisA,
        Vector3 pivotB, Vector3 axisB, double low, double high);
    Made<PhysicsHingeConstraint> createHingeConstraint(
        SceneEntity* entity, Vector3 pivot, Vector3 axis, double low, double high);
    Made<PhysicsGenericConstraint> createGenericConstraint(SceneEntity* entity);

    // Dispatches every penetrating contact point of the world's manifolds; the world runs it
    // after each internal step.
    void processWorldCollisions();

    // Deletes a character whose end was announced: at once, or once it is out of the world
    // of the scene it is leaving.
    static void disposeCharacter(PhysicsCharacter* character);

protected:
    // A physics entry also leaves physicsChildren, its constraints go with its body, and a
    // vehicle's wheel entities leave the scene's entity list before the vehicle deletes them.
    // While the world is busy the entry waits in leavingEntries.
    void discardEntry(CollisionSceneEntity* entry) override;

private:
    // The body of the entity's last entry, or null.
    btRigidBody* bodyOf(SceneEntity* entity) const;
    // Keeps the body awake for good; null when there is none.
    btRigidBody* awakeBodyOf(SceneEntity* entity) const;
    // Appends the entry to both lists; null (entry deleted) when it has no body.
    PhysicsSceneEntity* attachBody(PhysicsSceneEntity* entry, int group, int mask);
    void addConstraint(btTypedConstraint* constraint);
    // Limits the hinge, adds it and hands out its handle.
    PhysicsHingeConstraint* addHinge(btHingeConstraint* hinge, double low, double high);
    // Removes and deletes the constraints on the body, or all when body is null.
    void deleteConstraints(const btRigidBody* body);
    // Takes the entry off physicsChildren and collisionChildren.
    void forgetPhysicsEntry(PhysicsSceneEntity* entry);
    // Deletes an entity that the script let go of and that nothing lists (removePhysicsChild).
    static void deleteIfUnheld(SceneEntity* entity);
    // Lists the entry as leaving (the contact reports skip it) until it leaves the world once
    // the world is free; then it is deleted, or (a character taken out) left to its owner.
    void leave(CollisionSceneEntity* entry, bool deleteOnceOut);
    // Takes the leaving entry's objects and constraints out of the world.
    void leaveWorld(CollisionSceneEntity* entry);
    bool isLeaving(const btCollisionObject* object) const { return !leavingEntries.empty() && listsAsLeaving(object); }
    bool listsAsLeaving(const btCollisionObject* object) const;
    // Dispatches the penetrating points whose objects are both staying in the world.
    void reportContacts();
    // Whether anything of the world is tracked as a plain collision entry.
    bool hasCollisionOnlyEntries() const;

    int maxSubSteps;
    std::unique_ptr<btDiscreteDynamicsWorld> physicsWorld;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btGhostPairCallback> ghostPairCallback;
    // Owned (a character taken out is its caller's).
    std::vector<PhysicsSceneEntity*> physicsChildren;
    std::vector<std::unique_ptr<btTypedConstraint>> constraints;
    WorldBusy busy;
    struct Leaving {
        CollisionSceneEntity* entry;
        bool deleteOnceOut;
    };
    // Entries off the lists whose objects wait to leave the world; owned until then.
    std::vector<Leaving> leavingEntries;
};

} // namespace Korvid
