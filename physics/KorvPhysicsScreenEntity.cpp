/*
 * Gives a screen entity a Box2D body, shapes the body's fixture from the entity's size or mesh,
 * and keeps the two in the same place. The constructor builds through makeShape, whose helpers
 * turn away sizes that span no area; a refused shape leaves a body without a fixture. From then on
 * Update copies place and angle in one direction, picked by collisionOnly. The setters check their
 * numbers as doubles, convert them to float and act on the body alone, so a followed entity shows
 * the effect only at a later Update.
 */
#include "KorvPhysicsScreenEntity.h"

#include "KorvBox2DInput.h"
#include "KorvConvexOutline.h"
#include "KorvLogger.h"
#include "KorvMesh.h"
#include "KorvPolygon.h"
#include "KorvScreenMesh.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace Korvid {

namespace {

constexpr double degreesToRadians = 0.0174532925;
// The reciprocal of the rounded constant above, not of the exact one, so an angle turned into
// radians and back loses no more than float rounding.
constexpr double radiansToDegrees = 57.29577957855229;

// The area of a counter-clockwise outline.
double outlineArea(const std::vector<Vector2>& outline)
{
    // Shoelace sum: the unit square (0,0), (1,0), (1,1), (0,1) adds 0 + 1 + 1 + 0 = 2, so its area
    // is 1. A clockwise outline would come out negative.
    double twiceArea = 0;
    for (std::size_t i = 0; i < outline.size(); ++i)
        twiceArea += outline[i].crossProduct(outline[(i + 1) % outline.size()]);
    return twiceArea / 2;
}

// Returns the null as a shape pointer so that a shape maker can log and give up in one statement.
std::unique_ptr<b2Shape> refuseArealess(const char* shapeName)
{
    Logger::log("A %s collision object needs finite points that span an area; it gets no fixture\n", shapeName);
    return nullptr;
}

// The density, where it leaves the shape's mass and rotational inertia finite floats (Box2D
// asserts on the mass it would make of an infinite one), else 0 with one log line.
float usableDensity(const b2Shape& shape, double density)
{
    // A negative density counts as 0.
    const auto usable = static_cast<float>(std::max(finiteOr(density, 0, "density"), 0.0));
    b2MassData mass;
    // A trial run on the bare shape, before a fixture exists. Inertia grows with the fourth power
    // of size and overflows long before mass: a circle of radius 1e10 at density 1 has a mass near
    // 3e20, but an inertia near 1.6e40, past float's 3.4e38.
    shape.ComputeMass(&mass, usable);
    if (std::isfinite(mass.mass) && std::isfinite(mass.I))
        return usable;
    Logger::log("A physics density of %g makes a mass beyond float range; it uses 0\n", density);
    return 0;
}

} // namespace

// The entity must not be null and the world must not be stepping: Box2D makes no body in a locked
// world, and body is used without a check.
PhysicsScreenEntity::PhysicsScreenEntity(ScreenEntity* entity, b2World* world, double worldScale, int shapeKind,
    bool isStatic, double friction, double density, double restitution, bool isSensor, bool fixedRotation,
    int groupIndex)
    : worldScale(worldScale)
    , screenEntity(entity)
{
    const Vector3 compoundScale = entity->getCompoundScale();
    const Matrix4 matrix = entity->getConcatenatedMatrix();

    // Row 3 of the matrix holds the translation. With a world scale of 10, an entity at x = 250
    // gets a body at 25.
    const double x = matrix.m[3][0] / worldScale;
    const double y = matrix.m[3][1] / worldScale;
    b2BodyDef bodyDef;
    bodyDef.type = isStatic ? b2_staticBody : b2_dynamicBody;
    // A refused place leaves the definition's default, the world origin; the body is made all the
    // same.
    if (finiteOrRefused("body position", {x, y}))
        bodyDef.position.Set(static_cast<float>(x), static_cast<float>(y));
    bodyDef.angle = static_cast<float>(finiteOr(entity->getRotation(), 0, "body angle") * degreesToRadians);
    bodyDef.fixedRotation = fixedRotation;
    bodyDef.bullet = isSensor;
    body = world->CreateBody(&bodyDef);

    // The destructor and getFixture rely on fixture staying null when no shape comes back.
    shape = makeShape(shapeKind, compoundScale.x, compoundScale.y);
    if (!shape)
        return;
    b2FixtureDef fixtureDef;
    // CreateFixture clones the shape, so the one kept here is a separate object from the fixture's
    // own.
    fixtureDef.shape = shape.get();
    fixtureDef.friction = static_cast<float>(finiteOr(friction, 0, "friction"));
    fixtureDef.restitution = static_cast<float>(finiteOr(restitution, 0, "restitution"));
    fixtureDef.density = usableDensity(*shape, density);
    fixtureDef.isSensor = isSensor;
    // Fixtures that share a positive group always collide, those that share a negative one never
    // do; otherwise the category and mask bits decide, which keep their defaults here.
    fixtureDef.filter.groupIndex = static_cast<int16>(groupIndex);
    // fromFixture casts this back, so the object must stay at its address for as long as the
    // fixture lives.
    fixtureDef.userData.pointer = reinterpret_cast<uintptr_t>(this);
    fixture = body->CreateFixture(&fixtureDef);
}

PhysicsScreenEntity::~PhysicsScreenEntity()
{
    announceEnd();
    // Taken from the body, so the world has to outlive this object.
    b2World* world = body->GetWorld();
    // EndContact runs inside this call. The members are still alive then, so a listener that gets
    // here through fromFixture can use the getters.
    if (fixture)
        body->DestroyFixture(fixture);
    world->DestroyBody(body);
}

PhysicsScreenEntity* PhysicsScreenEntity::fromFixture(b2Fixture* fixture)
{
    // The cast is unchecked: a non-zero pointer in the user data must have been put there by the
    // constructor.
    return fixture ? reinterpret_cast<PhysicsScreenEntity*>(fixture->GetUserData().pointer) : nullptr;
}

std::unique_ptr<b2Shape> PhysicsScreenEntity::makeShape(int shapeKind, double scaleX, double scaleY) const
{
    const double width = screenEntity->getWidth();
    const double height = screenEntity->getHeight();
    switch (shapeKind) {
    case PHYSICS_SHAPE_BOX: {
        // A mirrored entity has a negative scale; its box is the same.
        const double halfWidth = std::fabs(width / (2 * worldScale) * scaleX);
        // Box2D wants half sizes: a height of 50 at scale 2 and world scale 10 gives 50 / 20 * 2 =
        // 5, a box 10 units high.
        const double halfHeight = std::fabs(height / (2 * worldScale) * scaleY);
        // The product is the full area. Each side is also tested alone, because a huge width times
        // a tiny height can still look like an ordinary area.
        if (!fitsFloat(halfWidth) || !fitsFloat(halfHeight) || !spansArea(4 * halfWidth * halfHeight))
            return refuseArealess("box");
        auto box = std::make_unique<b2PolygonShape>();
        box->SetAsBox(static_cast<float>(halfWidth), static_cast<float>(halfHeight));
        return box;
    }
    case PHYSICS_SHAPE_CIRCLE: {
        // The width is the diameter: 40 at world scale 10 gives radius 2.
        const double radius = std::fabs(width / (2 * worldScale));
        if (!spansArea(radius * radius))
            return refuseArealess("circle");
        auto circle = std::make_unique<b2CircleShape>();
        circle->m_radius = static_cast<float>(radius);
        return circle;
    }
    case PHYSICS_SHAPE_MESH: {
        auto* screenMesh = dynamic_cast<ScreenMesh*>(screenEntity.get());
        if (screenMesh && screenMesh->getMesh())
            return makeMeshShape(*screenMesh->getMesh());
        Logger::log("Tried to make a mesh collision object from a non-mesh; it gets a box\n");
        // Recurses once at most, since the box case never comes back here.
        return makeShape(PHYSICS_SHAPE_BOX, scaleX, scaleY);
    }
    default:
        return nullptr;
    }
}

std::unique_ptr<b2Shape> PhysicsScreenEntity::makeMeshShape(const Mesh& mesh) const
{
    std::vector<Vector2> points;
    // Only x and y are read, which flattens the mesh onto the screen plane. A point outside float
    // range is dropped and the others still form the outline.
    for (unsigned int p = 0; p < mesh.getPolygonCount(); ++p) {
        const Polygon* polygon = mesh.getPolygon(p);
        for (unsigned int v = 0; v < polygon->getVertexCount(); ++v) {
            const Vertex* vertex = polygon->getVertex(v);
            const Vector2 point(vertex->x / worldScale, vertex->y / worldScale);
            if (fitsFloat(point.x) && fitsFloat(point.y))
                points.push_back(point);
        }
    }
    // The point limit passed here is also the size of the vertices array below, which the copy
    // loop relies on.
    const std::vector<Vector2> outline = convexOutline(std::move(points), b2_maxPolygonVertices, b2_linearSlop);
    // b2PolygonShape::Set asserts on a degenerate outline, so flat ones must stop here.
    if (outline.empty() || !spansArea(outlineArea(outline)))
        return refuseArealess("mesh");
    b2Vec2 vertices[b2_maxPolygonVertices];
    for (std::size_t i = 0; i < outline.size(); ++i)
        vertices[i].Set(static_cast<float>(outline[i].x), static_cast<float>(outline[i].y));
    auto polygon = std::make_unique<b2PolygonShape>();
    polygon->Set(vertices, static_cast<int32>(outline.size()));
    return polygon;
}

void PhysicsScreenEntity::Update()
{
    if (!screenEntity)
        return;
    if (collisionOnly)
        followEntity();
    else
        followBody();
}

void PhysicsScreenEntity::followBody()
{
    const b2Vec2& position = body->GetPosition();
    screenEntity->setRotation(body->GetAngle() * radiansToDegrees);
    screenEntity->setPosition(position.x * worldScale, position.y * worldScale);
    screenEntity->rebuildTransformMatrix();
}

void PhysicsScreenEntity::followEntity()
{
    const Matrix4 matrix = screenEntity->getConcatenatedMatrix();
    const double x = matrix.m[3][0] / worldScale;
    const double y = matrix.m[3][1] / worldScale;
    // The script set the entity an unusable place; the body stays where it was.
    if (!fitsFloat(x) || !fitsFloat(y))
        return;
    const b2Vec2 position(static_cast<float>(x), static_cast<float>(y));
    // Recovers the turn about z from a matrix that may also be tilted: the sine of the tilt is in
    // m[0][2], and dividing by its cosine k takes it out of the first row. Within about 0.3
    // degrees of a right-angle tilt k nears 0 and that row says nothing, so the second row serves.
    // It also serves when m[0][2] is beyond 1, as asin then gives NaN and the comparison is false.
    const float tilt = std::asin(static_cast<float>(matrix.m[0][2]));
    const float k = std::cos(tilt);
    const float theta = std::fabs(k) > 0.005f
        ? std::atan2(static_cast<float>(-matrix.m[0][1] / k), static_cast<float>(matrix.m[0][0] / k))
        : std::atan2(static_cast<float>(matrix.m[1][0]), static_cast<float>(matrix.m[1][1]));
    double degrees = theta * 57.2957795;
    // Brings the angle into 0 to 360: -90 becomes 270.
    if (degrees < 0)
        degrees += 360;
    // atan2 gives NaN only for a NaN matrix entry; the body then keeps its last transform.
    if (!std::isfinite(degrees))
        return;
    // SetTransform does not wake a body, and Box2D skips contacts in which neither body is awake.
    body->SetAwake(true);
    body->SetTransform(position, static_cast<float>(std::fabs(degrees) * degreesToRadians));
}

void PhysicsScreenEntity::setTransform(Vector2 position, double angle)
{
    // One bad number refuses the whole move. The quotients are tested because they are what
    // becomes float.
    if (!finiteOrRefused("transform", {position.x / worldScale, position.y / worldScale, angle}))
        return;
    body->SetTransform(b2Vec2(static_cast<float>(position.x / worldScale), static_cast<float>(position.y / worldScale)),
        static_cast<float>(angle * degreesToRadians));
}

void PhysicsScreenEntity::setVelocity(double vx, double vy)
{
    if (!finiteOrRefused("velocity", {vx, vy}))
        return;
    body->SetAwake(true);
    if (body->GetType() == b2_staticBody)
        return;
    // Setting (3, 0) on a body moving at (1, 5) gives (3, 5); stopping one axis takes setVelocityX
    // or setVelocityY, which do write a 0.
    const b2Vec2 current = body->GetLinearVelocity();
    body->SetLinearVelocity(
        b2Vec2(vx != 0 ? static_cast<float>(vx) : current.x, vy != 0 ? static_cast<float>(vy) : current.y));
}

void PhysicsScreenEntity::setVelocityX(double vx)
{
    if (!finiteOrRefused("velocity", {vx}))
        return;
    body->SetAwake(true);
    if (body->GetType() != b2_staticBody)
        body->SetLinearVelocity(b2Vec2(static_cast<float>(vx), body->GetLinearVelocity().y));
}

void PhysicsScreenEntity::setVelocityY(double vy)
{
    if (!finiteOrRefused("velocity", {vy}))
        return;
    body->SetAwake(true);
    if (body->GetType() != b2_staticBody)
        body->SetLinearVelocity(b2Vec2(body->GetLinearVelocity().x, static_cast<float>(vy)));
}

void PhysicsScreenEntity::applyForce(Vector2 force)
{
    if (!finiteOrRefused("force", {force.x, force.y}))
        return;
    body->SetAwake(true);
    // A force acts through the next step, whereas applyImpulse changes the velocity at once.
    body->ApplyForce(b2Vec2(static_cast<float>(force.x), static_cast<float>(force.y)), body->GetPosition(), true);
}

void PhysicsScreenEntity::applyImpulse(double ix, double iy)
{
    if (!finiteOrRefused("impulse", {ix, iy}))
        return;
    body->SetAwake(true);
    body->ApplyLinearImpulse(b2Vec2(static_cast<float>(ix), static_cast<float>(iy)), body->GetPosition(), true);
}

void PhysicsScreenEntity::applyTorque(double torque)
{
    if (!finiteOrRefused("torque", {torque}))
        return;
    if (body->GetType() == b2_dynamicBody)
        body->ApplyTorque(static_cast<float>(torque), true);
}

} // namespace Korvid
