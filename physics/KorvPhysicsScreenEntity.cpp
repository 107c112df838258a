#include "KorvPhysicsScreenEntity.h"

#include "KorvConvexOutline.h"
#include "KorvLogger.h"
#include "KorvMesh.h"
#include "KorvPolygon.h"
#include "KorvScreenMesh.h"

#include <box2d/box2d.h>

#include <cmath>

namespace Korvid {

namespace {

constexpr double degreesToRadians = 0.0174532925;
constexpr double radiansToDegrees = 57.29577957855229;

} // namespace

PhysicsScreenEntity::PhysicsScreenEntity(ScreenEntity* entity, b2World* world, double worldScale, int shapeKind,
    bool isStatic, double friction, double density, double restitution, bool isSensor, bool fixedRotation,
    int groupIndex)
    : worldScale(worldScale)
    , screenEntity(entity)
{
    const Vector3 compoundScale = entity->getCompoundScale();
    const Matrix4 matrix = entity->getConcatenatedMatrix();

    b2BodyDef bodyDef;
    bodyDef.type = isStatic ? b2_staticBody : b2_dynamicBody;
    bodyDef.position.Set(
        static_cast<float>(matrix.m[3][0] / worldScale), static_cast<float>(matrix.m[3][1] / worldScale));
    bodyDef.angle = static_cast<float>(entity->getRotation() * degreesToRadians);
    bodyDef.fixedRotation = fixedRotation;
    bodyDef.bullet = isSensor;
    body = world->CreateBody(&bodyDef);

    shape = makeShape(shapeKind, compoundScale.x, compoundScale.y);
    if (!shape)
        return;
    b2FixtureDef fixtureDef;
    fixtureDef.shape = shape.get();
    fixtureDef.friction = static_cast<float>(friction);
    fixtureDef.restitution = static_cast<float>(restitution);
    fixtureDef.density = static_cast<float>(density);
    fixtureDef.isSensor = isSensor;
    fixtureDef.filter.groupIndex = static_cast<int16>(groupIndex);
    fixtureDef.userData.pointer = reinterpret_cast<uintptr_t>(this);
    fixture = body->CreateFixture(&fixtureDef);
}

PhysicsScreenEntity::~PhysicsScreenEntity()
{
    b2World* world = body->GetWorld();
    if (fixture)
        body->DestroyFixture(fixture);
    world->DestroyBody(body);
}

PhysicsScreenEntity* PhysicsScreenEntity::fromFixture(b2Fixture* fixture)
{
    return fixture ? reinterpret_cast<PhysicsScreenEntity*>(fixture->GetUserData().pointer) : nullptr;
}

std::unique_ptr<b2Shape> PhysicsScreenEntity::makeShape(int shapeKind, double scaleX, double scaleY) const
{
    const double width = screenEntity->getWidth();
    const double height = screenEntity->getHeight();
    switch (shapeKind) {
    case PHYSICS_SHAPE_BOX: {
        auto box = std::make_unique<b2PolygonShape>();
        box->SetAsBox(static_cast<float>(width / (2 * worldScale) * scaleX),
            static_cast<float>(height / (2 * worldScale) * scaleY));
        return box;
    }
    case PHYSICS_SHAPE_CIRCLE: {
        auto circle = std::make_unique<b2CircleShape>();
        circle->m_radius = static_cast<float>(width / (2 * worldScale));
        return circle;
    }
    case PHYSICS_SHAPE_MESH: {
        auto* screenMesh = dynamic_cast<ScreenMesh*>(screenEntity);
        if (screenMesh && screenMesh->getMesh())
            return makeMeshShape(*screenMesh->getMesh());
        Logger::log("Tried to make a mesh collision object from a non-mesh; it gets a box\n");
        return makeShape(PHYSICS_SHAPE_BOX, scaleX, scaleY);
    }
    default:
        return nullptr;
    }
}

std::unique_ptr<b2Shape> PhysicsScreenEntity::makeMeshShape(const Mesh& mesh) const
{
    std::vector<Vector2> points;
    for (unsigned int p = 0; p < mesh.getPolygonCount(); ++p) {
        const Polygon* polygon = mesh.getPolygon(p);
        for (unsigned int v = 0; v < polygon->getVertexCount(); ++v) {
            const Vertex* vertex = polygon->getVertex(v);
            points.emplace_back(vertex->x / worldScale, vertex->y / worldScale);
        }
    }
    const std::vector<Vector2> outline = convexOutline(std::move(points), b2_maxPolygonVertices, b2_linearSlop);
    if (outline.empty()) {
        Logger::log("A mesh collision object needs at least 3 points that span an area; it gets no fixture\n");
        return nullptr;
    }
    b2Vec2 vertices[b2_maxPolygonVertices];
    for (std::size_t i = 0; i < outline.size(); ++i)
        vertices[i].Set(static_cast<float>(outline[i].x), static_cast<float>(outline[i].y));
    auto polygon = std::make_unique<b2PolygonShape>();
    polygon->Set(vertices, static_cast<int32>(outline.size()));
    return polygon;
}

void PhysicsScreenEntity::Update()
{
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
    const b2Vec2 position(
        static_cast<float>(matrix.m[3][0] / worldScale), static_cast<float>(matrix.m[3][1] / worldScale));
    const float tilt = std::asin(static_cast<float>(matrix.m[0][2]));
    const float k = std::cos(tilt);
    const float theta = std::fabs(k) > 0.005f
        ? std::atan2(static_cast<float>(-matrix.m[0][1] / k), static_cast<float>(matrix.m[0][0] / k))
        : std::atan2(static_cast<float>(matrix.m[1][0]), static_cast<float>(matrix.m[1][1]));
    double degrees = theta * 57.2957795;
    if (degrees < 0)
        degrees += 360;
    body->SetAwake(true);
    body->SetTransform(position, static_cast<float>(std::fabs(degrees) * degreesToRadians));
}

void PhysicsScreenEntity::setTransform(Vector2 position, double angle)
{
    body->SetTransform(b2Vec2(static_cast<float>(position.x / worldScale), static_cast<float>(position.y / worldScale)),
        static_cast<float>(angle * degreesToRadians));
}

void PhysicsScreenEntity::setVelocity(double vx, double vy)
{
    body->SetAwake(true);
    if (body->GetType() == b2_staticBody)
        return;
    const b2Vec2 current = body->GetLinearVelocity();
    body->SetLinearVelocity(
        b2Vec2(vx != 0 ? static_cast<float>(vx) : current.x, vy != 0 ? static_cast<float>(vy) : current.y));
}

void PhysicsScreenEntity::setVelocityX(double vx)
{
    body->SetAwake(true);
    if (body->GetType() != b2_staticBody)
        body->SetLinearVelocity(b2Vec2(static_cast<float>(vx), body->GetLinearVelocity().y));
}

void PhysicsScreenEntity::setVelocityY(double vy)
{
    body->SetAwake(true);
    if (body->GetType() != b2_staticBody)
        body->SetLinearVelocity(b2Vec2(body->GetLinearVelocity().x, static_cast<float>(vy)));
}

void PhysicsScreenEntity::applyForce(Vector2 force)
{
    body->SetAwake(true);
    body->ApplyForce(b2Vec2(static_cast<float>(force.x), static_cast<float>(force.y)), body->GetPosition(), true);
}

void PhysicsScreenEntity::applyImpulse(double ix, double iy)
{
    body->SetAwake(true);
    body->ApplyLinearImpulse(b2Vec2(static_cast<float>(ix), static_cast<float>(iy)), body->GetPosition(), true);
}

void PhysicsScreenEntity::applyTorque(double torque)
{
    if (body->GetType() == b2_dynamicBody)
        body->ApplyTorque(static_cast<float>(torque), true);
}

} // namespace Korvid
