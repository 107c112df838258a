#pragma once

#include "KorvFollowed.h"
#include "KorvMade.h"
#include "KorvPhysicsJoint.h"
#include "KorvScreen.h"
#include "KorvScreenEntity.h"
#include "KorvVector2.h"
#include "KorvWorldBusy.h"

#include <box2d/b2_world_callbacks.h>

#include <functional>
#include <memory>
#include <optional>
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
// removing a body, moving one, creating or destroying a joint) waits (WorldBusy) and is
// applied as soon as the step or destruction returns. An entity that is deleted while
// tracked loses its bodies the same way: its children stop following it at once. A screen
// whose end is announced (a script deleted it) neither steps nor dispatches any more.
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
    // untracked entity stays where it is. An entity the script let go of while the screen
    // held it (deletedWithHolder) and that no parent lists any more is deleted: nothing
    // else could reach it.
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
    // Settings that are not finite, and a prismatic lower limit above the upper one, give
    // no joint (null) and a log line.
    Made<PhysicsJoint> createDistanceJoint(ScreenEntity* a, ScreenEntity* b, bool collideConnected);
    Made<PhysicsJoint> createRevoluteJoint(ScreenEntity* a, ScreenEntity* b, double anchorX, double anchorY,
        bool collideConnected, bool enableLimit, double lowerAngle, double upperAngle, bool enableMotor,
        double motorSpeed, double maxMotorTorque);
    Made<PhysicsJoint> createPrismaticJoint(ScreenEntity* a, ScreenEntity* b, Vector2 worldAxis, double anchorX,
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

private:
    // Makes a joint between the two children's bodies; null (with a log line) when a setting
    // that depends on where their entities are is refused.
    using MakeJoint = std::function<b2Joint*(PhysicsScreenEntity&, PhysicsScreenEntity&)>;
    // A handle for the joint that make makes between the entities' children, now or once the
    // world is free; null when either entity is not tracked or make refuses.
    PhysicsJoint* attachJoint(ScreenEntity* a, ScreenEntity* b, const MakeJoint& make);
    // Makes the handle's joint once the world is free, unless the handle or an entity went
    // or destroyJoint cancelled it.
    void attachWaitingJoint(const Watched<PhysicsJoint>& handle, const Watched<ScreenEntity>& a,
        const Watched<ScreenEntity>& b, const MakeJoint& make);
    // The world point at the offset (screen units) from the child's entity; none, with a log
    // line, when it lies beyond what the world takes.
    // Whether a joint may join the two: both are physics entities, and not one body twice (said
    // in the log).
    static bool joinable(const PhysicsScreenEntity* first, const PhysicsScreenEntity* second);
    std::optional<b2Vec2> anchorOf(const PhysicsScreenEntity& child, double offsetX, double offsetY) const;
    // Destroys the child's body and takes it off the list; the world is busy meanwhile.
    void destroyChild(PhysicsScreenEntity* child);
    // Runs once a tracked entity's end is announced; must not read it.
    void entityEnded(ScreenEntity* entity);
    // Destroys the children whose entity was deleted.
    void destroyOrphans();
    // Stops watching an entity that no child tracks any more.
    void unwatchUntracked(ScreenEntity* entity);
    // Deletes an entity that the script let go of and that nothing lists (removePhysicsChild).
    static void deleteIfUnheld(ScreenEntity* entity);
    void deleteChildren();
    void clearJointHandles();
    // Whether a contact event of the code reaches anyone: none is made for nobody.
    bool isHeard(int eventCode) const;
    // A contact event naming the entities of the contact's two fixtures.
    PhysicsScreenEvent* makeContactEvent(b2Contact* contact) const;
    // The contact's normals and first point, with the given local point, in screen units.
    void addContactGeometry(PhysicsScreenEvent& event, b2Contact* contact, const b2Vec2& localPoint) const;
    Vector2 toWorld(const Vector3& screenPosition) const;

    double worldScale = 10;
    std::vector<std::unique_ptr<PhysicsScreenEntity>> physicsChildren;
    // The tracked entities, whose end reaches entityEnded.
    Followed<&PhysicsScreen::entityEnded> trackedEntities{this};
    std::vector<b2Contact*> contacts;
    std::unique_ptr<b2World> world;
    double timeStep = 1.0f / 60.0f;
    int iterations = 10;
    WorldBusy busy;
    // Joints whose destruction waits for the world; a body's destruction may take them first.
    std::vector<b2Joint*> doomedJoints;
};

} // namespace Korvid
