#pragma once

#include "KorvCollisionResult.h"
#include "KorvFollowed.h"
#include "KorvRayTestResult.h"
#include "KorvScene.h"
#include "KorvSceneEntity.h"

#include <memory>
#include <vector>

class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionWorld;
class btDefaultCollisionConfiguration;

namespace Korvid {

class CollisionSceneEntity;

// A scene with a Bullet collision world beside its entities. Tracked entities get collision
// objects that follow them every Update; the scene answers ray and contact queries from what
// the last collision detection found, and moves nothing by itself. Entries are owned; the
// entries of an entity that is deleted are discarded (the scene watches the entities' life).
class CollisionScene : public Scene {
public:
    // Builds the world at once unless deferInitCollision (a derived scene builds its own);
    // until a world exists, tracking is refused with a log line and queries find nothing.
    CollisionScene(Vector3 size, bool virtualScene = false, bool deferInitCollision = false);
    // Every entry leaves the world and is deleted, then the world and what it stands on.
    ~CollisionScene() override;

    // A world over an axis-sweep broadphase spanning size, centred on the origin; a rebuild
    // discards the entries. A physics scene's world is never replaced (log line).
    void initCollisionScene(Vector3 size);

    // Moves the enabled entries' objects to their entities, runs collision detection and
    // records the entities' positions.
    void Update() override;

    // Tracks the entity (not adding it to the scene) in the 16-bit filter group; null, with
    // a log line, when the kind makes no shape.
    CollisionSceneEntity* trackCollision(SceneEntity* entity, int type = 0, int group = 1);
    // Adds the entity to the scene, then tracks it; on failure neither happens.
    virtual CollisionSceneEntity* addCollisionChild(SceneEntity* entity, int type = 0, int group = 1);
    // Drops and deletes the first entry tracking the entity.
    void removeCollision(SceneEntity* entity);
    void removeEntity(SceneEntity* entity) override;
    void enableCollision(SceneEntity* entity, bool enabled);

    // First entry tracking the scene entity, or null.
    CollisionSceneEntity* getCollisionByScreenEntity(SceneEntity* entity) const;
    CollisionSceneEntity* getCollisionEntityByObject(const btCollisionObject* object) const;

    // The first tracked entity on the segment; queries in collision group 1 against all.
    RayTestResult getFirstEntityInRay(const Vector3& from, const Vector3& to) const;
    CollisionResult testCollision(SceneEntity* a, SceneEntity* b) const;
    CollisionResult testCollisionOnCollisionChild(CollisionSceneEntity* a, CollisionSceneEntity* b) const;
    // Reads the contact manifolds the last detection (or simulation step) left; never
    // detects by itself. The normal is seen on a and points towards b in either order.
    CollisionResult testCollisionOnCollisionChild_Convex(CollisionSceneEntity* a, CollisionSceneEntity* b) const;
    // Pushes the entry's entity out of every other entry it touches.
    void adjustForCollision(CollisionSceneEntity* entry);

    btCollisionWorld* getWorld() const { return world; }

protected:
    // Builds the world's configuration and dispatcher as both scene kinds want them.
    void initCollisionDispatch();
    // Adds the entry's object to the world and the list; refuses (deletes) an entry
    // without shape.
    CollisionSceneEntity* attachCollisionEntry(CollisionSceneEntity* entry, int group);
    // The entry leaves the world and the lists and is deleted.
    virtual void discardEntry(CollisionSceneEntity* entry);
    // Appends the entry to collisionChildren; the scene learns when its entity is deleted.
    void listEntry(CollisionSceneEntity* entry);
    // Takes the entry off collisionChildren.
    void forgetCollisionEntry(CollisionSceneEntity* entry);
    // Runs once a tracked entity's end is announced (must not read it): its entries follow
    // nothing from then on and are discarded.
    void entityEnded(SceneEntity* entity);
    // Discards every entry, last first; the world stays.
    void discardEntries();
    // Moves the enabled entries' objects to their entities.
    void synchroniseEntries();
    void recordLastPositions();

    // Owned.
    std::vector<CollisionSceneEntity*> collisionChildren;
    Followed<&CollisionScene::entityEnded> trackedEntities{this};
    // Owned by ownWorld or by the derived scene.
    btCollisionWorld* world = nullptr;
    std::unique_ptr<btDefaultCollisionConfiguration> collisionConfiguration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;

private:
    // The world this scene built itself, deleted with it; a derived scene owns its own.
    std::unique_ptr<btCollisionWorld> ownWorld;
};

} // namespace Korvid
