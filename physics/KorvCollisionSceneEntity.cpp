/*
 * Gives a scene entity a Bullet collision object and shape, and moves the object after the entity.
 * The constructor sizes the shape from the entity's bounding box or mesh, or builds a compound
 * from its children; later changes to the box do not reach it. If no shape results, shape is null
 * and the entry must not enter a world. Update then copies the entity's concatenated matrix to the
 * object, and does nothing once the entity has been forgotten.
 */
#include "KorvCollisionSceneEntity.h"

#include "KorvBulletConversions.h"
#include "KorvLogger.h"
#include "KorvMesh.h"
#include "KorvPolygon.h"
#include "KorvSceneEntity.h"
#include "KorvSceneMesh.h"
#include "KorvVertex.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConeShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>

namespace Korvid {

namespace {

// Planes become boxes 0.1 units thick, whatever the height of their bounding box.
constexpr btScalar PLANE_HALF_THICKNESS = 0.05f;

// Bullet's box and cylinder take half extents, while bBox holds full sizes: (2,4,6) gives (1,2,3).
btVector3 halfOf(const Vector3& size)
{
    return btVector3(toScalar(size.x / 2), toScalar(size.y / 2), toScalar(size.z / 2));
}

btVector3 scaledHalfOf(const Vector3& size, const Vector3& scale)
{
    return btVector3(toScalar(size.x * scale.x / 2), toScalar(size.y * scale.y / 2), toScalar(size.z * scale.z / 2));
}

// Every vertex of every polygon as stored; the bounds are computed once at the end.
btCollisionShape* convexHullOf(const Mesh& mesh)
{
    auto* hull = new btConvexHullShape();
    for (unsigned int p = 0; p < mesh.getPolygonCount(); ++p) {
        const Polygon* polygon = mesh.getPolygon(p);
        for (unsigned int v = 0; v < polygon->getVertexCount(); ++v)
            hull->addPoint(toBullet(*polygon->getVertex(v)), false);
    }
    hull->recalcLocalAabb();
    return hull;
}

btCollisionShape* meshHullOrBox(SceneEntity* entity)
{
    if (auto* sceneMesh = dynamic_cast<SceneMesh*>(entity)) {
        // Bullet reads undefined bounds from a hull without points.
        if (sceneMesh->getMesh()->getVertexCount() == 0) {
            Logger::log("Tried to make a mesh collision object from a mesh without vertices\n");
            return nullptr;
        }
        return convexHullOf(*sceneMesh->getMesh());
    }
    // A non-mesh still gets a shape, its unscaled bounding box, whereas a mesh without vertices
    // gets none.
    Logger::log("Tried to make a mesh collision object from a non-mesh\n");
    return new btBoxShape(halfOf(entity->bBox));
}

} // namespace

CollisionSceneEntity::CollisionSceneEntity(SceneEntity* entity, int type, bool compound)
    : collisionObject(new btCollisionObject())
    , lastPosition(entity->getPosition())
    , type(type)
    , sceneEntity(entity)
{
    collisionObject->setWorldTransform(btTransform::getIdentity());
    shape = compound ? createCompoundShape(entity) : createCollisionShape(entity, type).get();
    if (shape) {
        collisionObject->setCollisionShape(shape);
        // The check makes the cast valid; a compound is not convex in Bullet, so it leaves
        // convexShape unset.
        if (shape->isConvex())
            convexShape = static_cast<btConvexShape*>(shape);
    }
}

CollisionSceneEntity::~CollisionSceneEntity()
{
    // The end is announced while object and shape still exist. The object goes before the shape it
    // points to, and the childShapes member is freed after this body, so the children outlast
    // their compound.
    announceEnd();
    delete collisionObject;
    delete shape;
}

Made<btCollisionShape> CollisionSceneEntity::createCollisionShape(SceneEntity* entity, int type)
{
    const Vector3& box = entity->bBox;
    const Vector3 scale = entity->getScale();
    switch (type) {
    case SHAPE_BOX:
        return new btBoxShape(scaledHalfOf(box, scale));
    case SHAPE_SPHERE:
        // A sphere has one radius, so the largest scale wins: width 2 with scale (1,3,1) gives
        // radius 3.
        return new btSphereShape(toScalar(box.x / 2 * std::max({scale.x, scale.y, scale.z})));
    case SHAPE_MESH:
        return meshHullOrBox(entity);
    case CHARACTER_CONTROLLER:
    case SHAPE_CAPSULE:
        // Bullet's capsule height leaves out the round caps: a box 1 wide and 4 high gives radius
        // 0.5 and height 2, so 3 units overall.
        return new btCapsuleShape(toScalar(box.x / 2), toScalar(box.y / 2));
    case SHAPE_PLANE:
        return new btBoxShape(btVector3(toScalar(box.x / 2), PLANE_HALF_THICKNESS, toScalar(box.z / 2)));
    case SHAPE_CONE:
        // Unlike the box and cylinder, the cone takes its full height.
        return new btConeShape(toScalar(std::max(box.x, box.z) / 2), toScalar(box.y));
    case SHAPE_CYLINDER:
        return new btCylinderShape(halfOf(box));
    default:
        Logger::log("Collision shape kind %d makes no shape\n", type);
        return nullptr;
    }
}

btCollisionShape* CollisionSceneEntity::createCompoundShape(SceneEntity* entity)
{
    auto compound = std::make_unique<btCompoundShape>(true);
    for (unsigned int i = 0; i < entity->getNumChildren(); ++i) {
        auto* child = dynamic_cast<SceneEntity*>(entity->getChildAtIndex(i));
        if (!child)
            continue;
        std::unique_ptr<btCollisionShape> childShape(createCollisionShape(child, child->collisionShapeType));
        // A child whose kind makes no shape is passed over; the others still form the compound.
        if (!childShape)
            continue;
        child->rebuildTransformMatrix();
        // The compound stores only a pointer and does not own its children, so childShapes keeps
        // them alive.
        compound->addChildShape(toBullet(child->getTransformMatrix()), childShape.get());
        childShapes.push_back(std::move(childShape));
    }
    if (childShapes.empty()) {
        Logger::log("Compound collision shape has no child with a shape\n");
        return nullptr;
    }
    return compound.release();
}

void CollisionSceneEntity::Update()
{
    if (!sceneEntity)
        return;
    // Rebuilt first so that the matrix read next reflects the entity's current position.
    sceneEntity->rebuildTransformMatrix();
    collisionObject->setWorldTransform(toBullet(sceneEntity->getConcatenatedMatrix()));
}

} // namespace Korvid
