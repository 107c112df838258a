#pragma once

#include "KorvPhysicsJoint.h"
#include "KorvScreen.h"
#include "KorvVector2.h"

#include <box2d/b2_world_callbacks.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class b2Body;
class b2Contact;
class b2Joint;
class b2Fixture;
class b2MouseJoint;
class b2Shape;
class b2World;
struct b2ContactImpulse;
struct b2Vec2;

namespace Korvid {

class PhysicsScreenEntity;
class PhysicsScreenEvent;

// A 2D screen whose tracked entities are bodies of a Box2D world. Every Update syncs the
// entities with their bodies, then advances the world one fixed step. Contact events
// (PhysicsScreenEventCode) are dispatched from inside the step and from inside body
// destruction; what a listener asks for there that would change the world (tracking or
// removing a body, moving one, creating or destroying a joint) is queued and applied as
// soon as the step or destruction returns. An entity that is deleted while tracked loses
// its bodies the same way: its children stop following it at once.
class PhysicsScreen : public Screen, public b2ContactListener, public b2DestructionListener {
public:
    // Scale 10 screen units per world unit, 1/60 s steps, gravity (0, 10) world units.
    PhysicsScreen();
    PhysicsScreen(double worldScale, double frequency);
    // Deletes the children, then the world with its remaining joints; joint handles are cleared.
    ~PhysicsScreen() override;

    // Replaces the world (and every body and joint in it) with a new one.
    void init(double worldScale, double timeStep, int iterations, Vector2 gravity);

    // Makes the entity a body of the world without adding it to the screen. Returns the new
    // child, or null when it is queued because the world is busy.
    PhysicsScreenEntity* trackPhysicsChild(ScreenEntity* entity, int shapeKind, bool isStatic = false,
        double friction = 0.1, double density = 1, double restitution = 0, bool isSensor = false,
        bool fixedRotation = false, int groupIndex = 0);
    PhysicsScreenEntity* addPhysicsChild(ScreenEntity* entity, int shapeKind, bool isStatic = false,
        double friction = 0.1, double density = 1, double restitution = 0, bool isSensor = false,
        bool fixedRotation = false, int groupIndex = 0);
    // A sensor body that follows its entity.
    PhysicsScreenEntity* trackCollisionChild(ScreenEntity* entity, int shapeKind, int fixedRotation = 0);
    PhysicsScreenEntity* addCollisionChild(ScreenEntity* entity, int shapeKind, int fixedRotation = 0);
    // Destroys the entity's body and child, then takes the entity off the screen; an
    // untracked entity stays where it is.
    void removePhysicsChild(ScreenEntity* entity);
    void removeChild(ScreenEntity* entity) override;

    PhysicsScreenEntity* getPhysicsByScreenEntity(ScreenEntity* entity) const;
    // The child whose fixture this is (read from the fixture's user data).
    PhysicsScreenEntity* getPhysicsEntityByFixture(b2Fixture* fixture) const;
    PhysicsScreenEntity* getPhysicsEntityByShape(b2Shape* shape) const;

    void applyForce(ScreenEntity* entity, double fx, double fy);
    void applyImpulse(ScreenEntity* entity, double ix, double iy);
    void setVelocity(ScreenEntity* entity, double vx, double vy);
    void setVelocityX(ScreenEntity* entity, double vx);
    void setVelocityY(ScreenEntity* entity, double vy);
    // World units per second; (0, 0) for an untracked entity.
    Vector2 getVelocity(ScreenEntity* entity) const;
    void setSpin(ScreenEntity* entity, double spin);
    void wakeUp(ScreenEntity* entity);
    // Screen position, degrees.
    void setTransform(ScreenEntity* entity, Vector2 position, double angle);
    void setGravity(Vector2 gravity);

    // Screen coordinates.
    ScreenEntity* getEntityAtPosition(double x, double y) const;
    bool testEntityAtPosition(ScreenEntity* entity, double x, double y) const;
    // Whether a current contact joins the two entities, in either order.
    bool testEntityCollision(ScreenEntity* a, ScreenEntity* b) const;

    // Joints need both entities tracked (else null); the caller owns the handle. While the
    // world is busy the handle comes back empty and gets its joint when the step ends.
    PhysicsJoint* createDistanceJoint(ScreenEntity* a, ScreenEntity* b, bool collideConnected);
    PhysicsJoint* createRevoluteJoint(ScreenEntity* a, ScreenEntity* b, double anchorX, double anchorY,
        bool collideConnected, bool enableLimit, double lowerAngle, double upperAngle, bool enableMotor,
        double motorSpeed, double maxMotorTorque);
    PhysicsJoint* createPrismaticJoint(ScreenEntity* a, ScreenEntity* b, Vector2 worldAxis, double anchorX,
        double anchorY, bool collideConnected, double lowerTranslation, double upperTranslation, bool enableLimit,
        double motorSpeed, double maxMotorForce, bool enableMotor);
    // Harmless on an empty handle, twice, or after a body of the joint went.
    void destroyJoint(PhysicsJoint* joint);
    // Ignores a joint that is not in the world.
    void destroyMouseJoint(b2MouseJoint* joint);

    void Update() override;
    b2World* getWorld() const { return world.get(); }
    double getWorldScale() const { return worldScale; }
    double getTimeStep() const { return timeStep; }

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture*) override {}
    // Forgets a tracked entity that is being deleted.
    void handleEvent(Event* event) override;

private:
    friend class PhysicsJoint;

    // Runs the operation now, or after the world's current step or body destruction.
    void whenWorldIsFree(std::function<void()> operation);
    // Runs an operation that locks the world for its duration, then what it queued.
    template <typename Operation>
    void withWorldBusy(Operation operation);
    // A handle for the joint that create makes between the entities' bodies, now or once the
    // world is free; null when either entity is not tracked.
    PhysicsJoint* attachJoint(ScreenEntity* a, ScreenEntity* b, std::function<b2Joint*(b2Body*, b2Body*)> create);
    void forgetPendingJoint(PhysicsJoint* handle);
    // Destroys the child's body and takes it off the list; the world is busy meanwhile.
    void destroyChild(PhysicsScreenEntity* child);
    // Destroys the children whose entity was deleted.
    void destroyOrphans();
    void deleteChildren();
    void clearJointHandles();
    // A contact event naming the entities of the contact's two fixtures.
    PhysicsScreenEvent* makeContactEvent(b2Contact* contact) const;
    // The contact's normals and first point, with the given local point, in screen units.
    void addContactGeometry(PhysicsScreenEvent& event, b2Contact* contact, const b2Vec2& localPoint) const;
    Vector2 toWorld(const Vector3& screenPosition) const;

    double worldScale = 10;
    std::vector<std::unique_ptr<PhysicsScreenEntity>> physicsChildren;
    std::vector<b2Contact*> contacts;
    std::unique_ptr<b2World> world;
    double timeStep = 1.0f / 60.0f;
    int iterations = 10;
    int busyDepth = 0;
    std::deque<std::function<void()>> pendingOperations;
    std::vector<PhysicsJoint*> pendingJoints;
    // Joints whose destruction waits for the world; a body's destruction may take them first.
    std::vector<b2Joint*> doomedJoints;
};

} // namespace Korvid
