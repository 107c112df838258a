#pragma once

#include "KorvMade.h"
#include "KorvObjectLife.h"
#include "KorvSceneEntity.h"
#include "KorvVector3.h"
#include "KorvWatched.h"

#include <memory>
#include <vector>

class btCollisionObject;
class btCollisionShape;
class btConvexShape;

namespace Korvid {

// Shape kinds a collision scene builds from an entity's bounding box (bBox) and scale.
enum CollisionShapeType : int {
    SHAPE_BOX = 0,
    SHAPE_TERRAIN = 1,
    SHAPE_SPHERE = 2,
    SHAPE_MESH = 3,
    CHARACTER_CONTROLLER = 4,
    SHAPE_CAPSULE = 5,
    SHAPE_PLANE = 6,
    SHAPE_CONE = 7,
    SHAPE_CYLINDER = 8
};

// One entity tracked by a CollisionScene: a collision object whose shape is built from the
// entity and whose transform follows the entity's world matrix. The shape is null for a kind
// that makes none (1, below 0, above 8) and for a compound none of whose children makes one;
// scenes refuse such entries. Without its entity (deleted, or forgetSceneEntity) it follows
// nothing.
class CollisionSceneEntity : public ObjectLife {
public:
    CollisionSceneEntity(SceneEntity* entity, int type, bool compound);
    // Deletes the shape, the shapes inside a compound, and the collision object; the caller
    // has taken the object out of its world.
    virtual ~CollisionSceneEntity();

    CollisionSceneEntity(const CollisionSceneEntity&) = delete;
    CollisionSceneEntity& operator=(const CollisionSceneEntity&) = delete;

    // A new shape by kind, or null with a log line when the kind makes none.
    static Made<btCollisionShape> createCollisionShape(SceneEntity* entity, int type);

    // The collision object takes the entity's world transform (scale stays in the basis).
    virtual void Update();

    SceneEntity* getSceneEntity() const { return sceneEntity; }
    // Drops the link to an entity that is being deleted, before the scene discards the entry.
    void forgetSceneEntity() { sceneEntity.reset(); }
    btConvexShape* getConvexShape() const { return convexShape; }
    int getType() const { return type; }

    btCollisionObject* collisionObject;
    Vector3 lastPosition;
    bool enabled = true;
    btCollisionShape* shape = nullptr;

protected:
    btConvexShape* convexShape = nullptr;
    int type;
    Watched<SceneEntity> sceneEntity;

private:
    // A compound of the children's shapes at their local transforms; null when no child
    // makes a shape.
    btCollisionShape* createCompoundShape(SceneEntity* entity);

    std::vector<std::unique_ptr<btCollisionShape>> childShapes;
};

} // namespace Korvid
