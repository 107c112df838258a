/*
 * Keeps a Bullet collision world in step with scene entities and answers ray and contact queries
 * from it. Each tracked entity has an entry in collisionChildren whose object stands in the world,
 * and trackedEntities tells the scene when the entity ends. Update moves the objects to their
 * entities, detects, then records positions, so an entity moved since then is still found at its
 * old place. Discarding an entry takes it out of the world, the list and the watch together, which
 * keeps the three in agreement.
 */
#include "KorvCollisionScene.h"

#include "KorvBulletConversions.h"
#include "KorvCollisionSceneEntity.h"
#include "KorvEvent.h"
#include "KorvLogger.h"
#include "KorvSceneEntity.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>

namespace Korvid {

namespace {

constexpr int POOL_SIZE = 4096;
// The axis sweep allocates its handles once and cannot grow, so this bounds how many objects one
// world can hold.
constexpr unsigned short MAX_SWEEP_HANDLES = 16384;

// Scans in tracking order, so where several entries match, the one tracked earliest is returned.
template <typename Match>
CollisionSceneEntity* firstEntry(const std::vector<CollisionSceneEntity*>& entries, Match match)
{
    auto found = std::find_if(entries.begin(), entries.end(), match);
    return found != entries.end() ? *found : nullptr;
}

} // namespace

CollisionScene::CollisionScene(Vector3 size, bool virtualScene, bool deferInitCollision)
    : Scene(virtualScene)
{
    if (!deferInitCollision)
        initCollisionScene(size);
}

CollisionScene::~CollisionScene()
{
    // Entries go first because discarding them uses the world, then the world before the
    // broadphase and dispatcher it points to, and the configuration last. A derived scene that
    // owns the world must empty the list before freeing it. The virtual discardEntry resolves to
    // this class's version here, as the derived part is already gone.
    discardEntries();
    ownWorld.reset();
    broadphase.reset();
    dispatcher.reset();
    collisionConfiguration.reset();
}

void CollisionScene::initCollisionDispatch()
{
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = POOL_SIZE;
    info.m_defaultMaxCollisionAlgorithmPoolSize = POOL_SIZE;
    collisionConfiguration = std::make_unique<btDefaultCollisionConfiguration>(info);
    dispatcher = std::make_unique<btCollisionDispatcher>(collisionConfiguration.get());
}

void CollisionScene::initCollisionScene(Vector3 size)
{
    // A world without ownWorld belongs to a derived scene.
    if (world && !ownWorld) {
        Logger::log("A physics scene keeps its dynamics world\n");
        return;
    }
    // The entries need the old world to leave it, and the old world needs its dispatcher and
    // configuration, so both go before initCollisionDispatch replaces those.
    discardEntries();
    ownWorld.reset();
    initCollisionDispatch();
    const btVector3 half = toBullet(size) / 2;
    // Bounds reach half the size either way: a size of 1000 spans -500 to 500 on each axis. The
    // null lets the sweep make its own pair cache, and false keeps Bullet's ray cast accelerator
    // on.
    broadphase = std::make_unique<btAxisSweep3>(-half, half, MAX_SWEEP_HANDLES, nullptr, false);
    ownWorld = std::make_unique<btCollisionWorld>(dispatcher.get(), broadphase.get(), collisionConfiguration.get());
    world = ownWorld.get();
}

void CollisionScene::Update()
{
    if (!world)
        return;
    // Objects must move before detection, or the contacts would describe the previous positions.
    synchroniseEntries();
    world->performDiscreteCollisionDetection();
    recordLastPositions();
}

void CollisionScene::synchroniseEntries()
{
    for (CollisionSceneEntity* entry : collisionChildren) {
        if (entry->enabled)
            entry->Update();
    }
}

void CollisionScene::recordLastPositions()
{
    for (CollisionSceneEntity* entry : collisionChildren) {
        if (entry->enabled)
            entry->lastPosition = entry->getSceneEntity()->getPosition();
    }
}

CollisionSceneEntity* CollisionScene::trackCollision(SceneEntity* entity, int type, int group)
{
    if (!world) {
        Logger::log("Collision scene has no world yet; call initCollisionScene first\n");
        return nullptr;
    }
    // Ownership passes to attachCollisionEntry, which either lists the entry or deletes it.
    return attachCollisionEntry(new CollisionSceneEntity(entity, type, false), group);
}

CollisionSceneEntity* CollisionScene::attachCollisionEntry(CollisionSceneEntity* entry, int group)
{
    if (!entry->shape) {
        delete entry;
        return nullptr;
    }
    // Only the low 16 bits of the group count: 65537 becomes group 1.
    world->addCollisionObject(entry->collisionObject, toCollisionGroup(group), btBroadphaseProxy::AllFilter);
    listEntry(entry);
    return entry;
}

void CollisionScene::listEntry(CollisionSceneEntity* entry)
{
    trackedEntities.watch(entry->getSceneEntity());
    collisionChildren.push_back(entry);
}

CollisionSceneEntity* CollisionScene::addCollisionChild(SceneEntity* entity, int type, int group)
{
    // Tracking comes first, so that a missing world or a refused shape leaves the entity out of
    // the scene too.
    CollisionSceneEntity* entry = trackCollision(entity, type, group);
    if (entry)
        Scene::addEntity(entity);
    return entry;
}

void CollisionScene::discardEntry(CollisionSceneEntity* entry)
{
    // The object leaves the world before it is deleted, since the world holds a bare pointer to
    // it.
    world->removeCollisionObject(entry->collisionObject);
    forgetCollisionEntry(entry);
    delete entry;
}

void CollisionScene::forgetCollisionEntry(CollisionSceneEntity* entry)
{
    // From the back: scenes discard their entries last first.
    auto found = std::find(collisionChildren.rbegin(), collisionChildren.rend(), entry);
    // A reverse iterator's base lies one past its element, hence the step: in a, b, c with b
    // found, found.base() is at c and the next one's base at b. The entry must be in the list.
    collisionChildren.erase(std::next(found).base());
    SceneEntity* entity = entry->getSceneEntity();
    // An entity can have several entries, so its watch ends only with the last. The erase above
    // has to come first, or this search would find the entry being dropped.
    if (entity && !getCollisionByScreenEntity(entity))
        trackedEntities.unwatch(entity);
}

void CollisionScene::entityEnded(SceneEntity* entity)
{
    // Every entry lets go before any is discarded, so that forgetCollisionEntry sees null and
    // leaves the ending entity alone.
    for (CollisionSceneEntity* entry : collisionChildren) {
        if (entry->getSceneEntity() == entity)
            entry->forgetSceneEntity();
    }
    // One at a time: discarding an entry (a vehicle deletes its wheels) may discard others.
    auto orphaned = [](const CollisionSceneEntity* entry) { return !entry->getSceneEntity(); };
    while (CollisionSceneEntity* entry = firstEntry(collisionChildren, orphaned))
        discardEntry(entry);
}

void CollisionScene::discardEntries()
{
    // The last entry is looked up afresh each time because one discard may remove several.
    while (!collisionChildren.empty())
        discardEntry(collisionChildren.back());
}

void CollisionScene::removeCollision(SceneEntity* entity)
{
    CollisionSceneEntity* entry = getCollisionByScreenEntity(entity);
    if (entry)
        discardEntry(entry);
}

void CollisionScene::removeEntity(SceneEntity* entity)
{
    removeCollision(entity);
    Scene::removeEntity(entity);
}

void CollisionScene::enableCollision(SceneEntity* entity, bool enabled)
{
    // A disabled entry stops following its entity, but its object stays in the world at its last
    // transform.
    if (CollisionSceneEntity* entry = getCollisionByScreenEntity(entity))
        entry->enabled = enabled;
}

CollisionSceneEntity* CollisionScene::getCollisionByScreenEntity(SceneEntity* entity) const
{
    return firstEntry(collisionChildren, [entity](CollisionSceneEntity* e) { return e->getSceneEntity() == entity; });
}

CollisionSceneEntity* CollisionScene::getCollisionEntityByObject(const btCollisionObject* object) const
{
    return firstEntry(collisionChildren, [object](CollisionSceneEntity* e) { return e->collisionObject == object; });
}

RayTestResult CollisionScene::getFirstEntityInRay(const Vector3& from, const Vector3& to) const
{
    if (!world)
        return RayTestResult();
    const btVector3 start = toBullet(from);
    const btVector3 end = toBullet(to);
    btCollisionWorld::ClosestRayResultCallback callback(start, end);
    callback.m_collisionFilterGroup = btBroadphaseProxy::DefaultFilter;
    callback.m_collisionFilterMask = btBroadphaseProxy::AllFilter;
    world->rayTest(start, end, callback);

    RayTestResult result;
    if (!callback.hasHit())
        return result;
    // A nearest hit on an object without an entry here returns the same empty result as a miss,
    // even if a tracked entity lies behind it.
    if (CollisionSceneEntity* entry = getCollisionEntityByObject(callback.m_collisionObject)) {
        result.entity = entry->getSceneEntity();
        result.normal = toVector3(callback.m_hitNormalWorld);
        result.position = toVector3(callback.m_hitPointWorld);
    }
    return result;
}

CollisionResult CollisionScene::testCollision(SceneEntity* a, SceneEntity* b) const
{
    CollisionSceneEntity* first = getCollisionByScreenEntity(a);
    CollisionSceneEntity* second = getCollisionByScreenEntity(b);
    if (!first || !second)
        return CollisionResult();
    return testCollisionOnCollisionChild_Convex(first, second);
}

CollisionResult CollisionScene::testCollisionOnCollisionChild(CollisionSceneEntity* a, CollisionSceneEntity* b) const
{
    return testCollisionOnCollisionChild_Convex(a, b);
}

CollisionResult CollisionScene::testCollisionOnCollisionChild_Convex(
    CollisionSceneEntity* a, CollisionSceneEntity* b) const
{
    CollisionResult result;
    if (!world)
        return result;
    int count = 0;
    btDispatcher* manifolds = world->getDispatcher();
    // The scan goes on after a match because one pair can have several manifolds, as with compound
    // shapes; their points share one mean.
    for (int i = 0; i < manifolds->getNumManifolds(); ++i) {
        const btPersistentManifold* manifold = manifolds->getManifoldByIndexInternal(i);
        const bool aFirst = manifold->getBody0() == a->collisionObject && manifold->getBody1() == b->collisionObject;
        const bool bFirst = manifold->getBody0() == b->collisionObject && manifold->getBody1() == a->collisionObject;
        if ((!aFirst && !bFirst) || manifold->getNumContacts() == 0)
            continue;
        // Bullet's normal lies on the second object and points towards the first.
        const double towardsB = aFirst ? -1 : 1;
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            // Bullet also keeps points that are close but still apart, with a positive distance;
            // they stay out of the mean.
            if (point.getDistance() > 0)
                continue;
            result.normal += toVector3(point.m_normalWorldOnB) * towardsB;
            result.distance += point.getDistance();
            ++count;
        }
        result.collided = true;
    }
    if (count > 0) {
        // Distances -0.1 and -0.3 average to -0.2. The mean normal is not rescaled: (1,0,0) and
        // (0,1,0) give (0.5,0.5,0), which is shorter than 1.
        result.normal = result.normal * (1.0 / count);
        result.distance /= count;
    }
    return result;
}

void CollisionScene::adjustForCollision(CollisionSceneEntity* entry)
{
    if (!entry->getSceneEntity())
        return;
    for (CollisionSceneEntity* other : collisionChildren) {
        if (other == entry)
            continue;
        // Contacts are not detected again between pushes, so each one is worked out from the
        // positions of the last detection and they add up. The normal points towards the other
        // entry and the distance is 0 or negative, so normal (1,0,0) with distance -0.2 translates
        // by (-0.2,0,0), away from it.
        const CollisionResult r = testCollisionOnCollisionChild_Convex(entry, other);
        if (!r.collided)
            continue;
        if (r.setOldPosition)
            entry->getSceneEntity()->setPosition(r.newPosition);
        else
            entry->getSceneEntity()->Translate(r.normal * r.distance);
    }
}

} // namespace Korvid
