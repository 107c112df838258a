#pragma once

#include "KorvObjectLife.h"
#include "KorvScreenEntity.h"
#include "KorvVector2.h"
#include "KorvWatched.h"

#include <memory>

class b2Body;
class b2Fixture;
class b2Shape;
class b2World;

namespace Korvid {

class Mesh;

// The body shapes of the 2D physics screen; any other value gives a body without a fixture.
enum PhysicsScreenShapeType : int { PHYSICS_SHAPE_BOX = 1, PHYSICS_SHAPE_CIRCLE = 2, PHYSICS_SHAPE_MESH = 3 };

// Ties one screen entity to one body of a Box2D world with at most one fixture. Positions
// cross the world divided by the world scale (screen units per world unit); velocities,
// forces and impulses are in world units; entity angles are degrees, body angles radians.
// The fixture's user data holds this object.
class PhysicsScreenEntity : public ObjectLife {
public:
    // Builds the body at the entity's place and one fixture of the given shape kind. A mesh
    // kind takes the convex hull of the ScreenMesh's vertices, reduced to Box2D's 8 points;
    // fewer than 3 distinct points give no fixture and a log line, a non-mesh entity a box.
    PhysicsScreenEntity(ScreenEntity* entity, b2World* world, double worldScale, int shapeKind, bool isStatic,
        double friction, double density, double restitution, bool isSensor, bool fixedRotation, int groupIndex);
    // Announces its end, then destroys the fixture and the body, which ends the body's
    // touching contacts (their listeners run meanwhile).
    virtual ~PhysicsScreenEntity();

    PhysicsScreenEntity(const PhysicsScreenEntity&) = delete;
    PhysicsScreenEntity& operator=(const PhysicsScreenEntity&) = delete;

    // The entity that a fixture's user data names, or null.
    static PhysicsScreenEntity* fromFixture(b2Fixture* fixture);

    // Null once the entity was deleted: the screen then destroys this child.
    ScreenEntity* getScreenEntity() const { return screenEntity; }
    void forgetScreenEntity() { screenEntity.reset(); }
    b2Body* getBody() const { return body; }
    b2Fixture* getFixture() const { return fixture; }
    b2Shape* getShape() const { return shape.get(); }

    // A normal body moves its entity to the body; a collision-only body moves to its entity;
    // without its entity nothing moves.
    void Update();
    // Screen position, degrees. The world must not be stepping.
    void setTransform(Vector2 position, double angle);
    // A zero component keeps the body's current one; static bodies are only woken.
    void setVelocity(double vx, double vy);
    void setVelocityX(double vx);
    void setVelocityY(double vy);
    // At the body's origin, which adds the matching torque about the centre of mass.
    void applyForce(Vector2 force);
    void applyImpulse(double ix, double iy);
    void applyTorque(double torque);

    bool collisionOnly = false;

private:
    std::unique_ptr<b2Shape> makeShape(int shapeKind, double scaleX, double scaleY) const;
    std::unique_ptr<b2Shape> makeMeshShape(const Mesh& mesh) const;
    void followBody();
    void followEntity();

    b2Fixture* fixture = nullptr;
    b2Body* body = nullptr;
    std::unique_ptr<b2Shape> shape;
    double worldScale;
    Watched<ScreenEntity> screenEntity;
};

} // namespace Korvid
