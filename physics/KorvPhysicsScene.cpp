/*
 * Runs a Bullet dynamics world for scene entities and reports its contacts as events. An entry is
 * put into the world and into two lists, physicsChildren and the collision list of the base class.
 * Update refreshes the entries and steps the world, and Bullet calls back after each sub-step to
 * deliver contacts to listeners. Those listeners may remove entities in the middle of a step, so
 * the shared busy guard postpones world changes: an entry leaves the lists at once, waits in
 * leavingEntries, and is taken out and perhaps deleted when the world is free. Constraints belong
 * to the scene and go before the bodies they join.
 */
#include "KorvPhysicsScene.h"

#include "KorvBulletConversions.h"
#include "KorvCore.h"
#include "KorvCoreServices.h"
#include "KorvDeferredDeletion.h"
#include "KorvEventSeries.h"
#include "KorvLogger.h"
#include "KorvPhysicsCharacter.h"
#include "KorvPhysicsGenericConstraint.h"
#include "KorvPhysicsHingeConstraint.h"
#include "KorvPhysicsSceneEntity.h"
#include "KorvPhysicsSceneEvent.h"
#include "KorvPhysicsVehicle.h"
#include "KorvSceneEntity.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace Korvid {

namespace {

constexpr btScalar FIXED_SUB_STEP = 1.0f / 60.0f;
// Mask for characters and vehicles. Bullet's default filter tests both sides, so objects in other
// groups do not collide with them.
constexpr int DEFAULT_AND_STATIC = btBroadphaseProxy::DefaultFilter | btBroadphaseProxy::StaticFilter;

// Bullet calls this after each fixed sub-step, so a frame may report several times or not at all.
// The cast relies on the scene pointer given to setInternalTickCallback.
void reportContactsAfterStep(btDynamicsWorld* world, btScalar)
{
    static_cast<PhysicsScene*>(world->getWorldUserInfo())->processWorldCollisions();
}

double lastFrameSeconds()
{
    Core* core = CoreServices::getInstance()->getCore();
    return core ? core->getElapsed() : 0;
}

// The object that stands for the entry in the dynamics world.
const btCollisionObject* worldObjectOf(const CollisionSceneEntity* entry)
{
    // Tested first because a character is in the world as its ghost and has no rigid body to
    // compare.
    if (const auto* character = dynamic_cast<const PhysicsCharacter*>(entry))
        return character->ghostObject;
    const auto* physicsEntry = dynamic_cast<const PhysicsSceneEntity*>(entry);
    return physicsEntry && physicsEntry->rigidBody ? physicsEntry->rigidBody : entry->collisionObject;
}

// Removes the newest listing of the entry. The reverse iterator is advanced by one before base()
// because base() points one past its element: for a match at index 2, std::next(found).base() is
// index 2.
template <typename T>
void eraseLast(std::vector<T*>& list, const T* entry)
{
    auto found = std::find(list.rbegin(), list.rend(), entry);
    if (found != list.rend())
        list.erase(std::next(found).base());
}

} // namespace

PhysicsScene::PhysicsScene(int maxSubSteps, Vector3 size, bool virtualScene)
    : CollisionScene(size, virtualScene, true)
    , maxSubSteps(maxSubSteps)
{
    initPhysicsScene(size);
}

PhysicsScene::~PhysicsScene()
{
    // Constraints refer to bodies and must be removed through a live world, so they go first, then
    // the entries, then the world itself.
    deleteConstraints(nullptr);
    discardEntries();
    physicsWorld.reset();
    // This pointer is a plain alias of physicsWorld and would dangle when the base destructor
    // runs.
    world = nullptr;
    solver.reset();
    // The pair cache holds a raw pointer to the callback, so it is cleared before either object is
    // destroyed.
    broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(nullptr);
    broadphase.reset();
    ghostPairCallback.reset();
}

void PhysicsScene::initPhysicsScene(Vector3)
{
    if (physicsWorld) {
        Logger::log("A physics scene builds its dynamics world once\n");
        return;
    }
    // Must come first: the world constructor below takes the dispatcher and the collision
    // configuration.
    initCollisionDispatch();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    broadphase = std::make_unique<btDbvtBroadphase>();
    physicsWorld = std::make_unique<btDiscreteDynamicsWorld>(
        dispatcher.get(), broadphase.get(), solver.get(), collisionConfiguration.get());
    physicsWorld->setGravity(btVector3(0, -10, 0));
    ghostPairCallback = std::make_unique<btGhostPairCallback>();
    // Without this callback Bullet does not tell ghost objects about overlapping pairs, and
    // characters would find nothing to collide with.
    broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(ghostPairCallback.get());
    world = physicsWorld.get();
    physicsWorld->setInternalTickCallback(reportContactsAfterStep, this);
}

void PhysicsScene::Update()
{
    // A listener called during the step could call Update again; Bullet must not be stepped from
    // inside its own step.
    if (busy.isBusy() || isEnding())
        return;
    for (PhysicsSceneEntity* entry : physicsChildren)
        entry->Update();
    // Bullet switches to a variable time step when given zero sub-steps, so at least one is
    // passed. A frame of 0.04 s holds two sub-steps of 1/60 s and the remainder carries over; with
    // a limit of 1, one is simulated and the time of the other is lost.
    const int steps = maxSubSteps > 0 ? maxSubSteps : 1;
    // Marks the world busy for the whole step, so that entries removed by contact listeners wait
    // until Bullet has finished with them.
    busy.run([this, steps] {
        physicsWorld->stepSimulation(static_cast<btScalar>(lastFrameSeconds()), steps, FIXED_SUB_STEP);
    });
    if (hasCollisionOnlyEntries()) {
        CollisionScene::Update();
        return;
    }
    // Only plain collision entries can show in contact queries, and the step has just
    // detected the bodies' contacts, so a scene of bodies skips a second detection pass.
    synchroniseEntries();
    recordLastPositions();
}

// Physics entries are in both lists, so a surplus in collisionChildren means plain entries: 3
// listed against 2 physics entries leaves one. Adding to or removing from one list alone would
// break this test.
bool PhysicsScene::hasCollisionOnlyEntries() const
{
    return collisionChildren.size() > physicsChildren.size();
}

void PhysicsScene::setGravity(Vector3 gravity)
{
    physicsWorld->setGravity(toBullet(gravity));
}

// Takes over the entry. One without a body, as when its kind makes no shape, is deleted here and
// null is returned, so the caller must use the result and not the pointer it passed in.
PhysicsSceneEntity* PhysicsScene::attachBody(PhysicsSceneEntity* entry, int group, int mask)
{
    if (!entry->rigidBody) {
        delete entry;
        return nullptr;
    }
    physicsWorld->addRigidBody(entry->rigidBody, toCollisionGroup(group), mask);
    physicsChildren.push_back(entry);
    listEntry(entry);
    return entry;
}

PhysicsSceneEntity* PhysicsScene::trackPhysicsChild(
    SceneEntity* entity, int type, double mass, double friction, double restitution, int group, bool compound)
{
    if (type == CHARACTER_CONTROLLER) {
        // Kind 4 makes no rigid body: characters come from addCharacterChild.
        Logger::log("A physics child of kind %d has no rigid body; use addCharacterChild\n", type);
        return nullptr;
    }
    auto* entry = new PhysicsSceneEntity(entity, type, mass, friction, restitution, compound);
    return attachBody(entry, group, btBroadphaseProxy::AllFilter);
}

PhysicsSceneEntity* PhysicsScene::addPhysicsChild(
    SceneEntity* entity, int type, double mass, double friction, double restitution, int group, bool compound)
{
    // Tracking comes first so that a refused kind leaves the entity out of the scene.
    PhysicsSceneEntity* entry = trackPhysicsChild(entity, type, mass, friction, restitution, group, compound);
    if (entry)
        Scene::addEntity(entity);
    return entry;
}

PhysicsCharacter* PhysicsScene::addCharacterChild(
    SceneEntity* entity, double mass, double friction, double stepSize, int group)
{
    Scene::addEntity(entity);
    auto* character = new PhysicsCharacter(entity, mass, friction, stepSize);
    // The ghost has no broadphase handle until it is in the world, and the pair cleanup below
    // needs that handle.
    physicsWorld->addCollisionObject(character->ghostObject, toCollisionGroup(group), DEFAULT_AND_STATIC);
    physicsWorld->addAction(character->controller);
    broadphase->getOverlappingPairCache()->cleanProxyFromPairs(
        character->ghostObject->getBroadphaseHandle(), dispatcher.get());
    // Clears any fall velocity, jump state and walk direction, so the character starts at rest.
    character->controller->reset(physicsWorld.get());
    // Makes the controller sweep its shape through the whole collision world instead of the
    // ghost's own pair list.
    character->controller->setUseGhostSweepTest(false);
    physicsChildren.push_back(character);
    listEntry(character);
    return character;
}

Made<PhysicsCharacter> PhysicsScene::removeCharacterChild(PhysicsCharacter* character)
{
    // Compares the pointer without following it, so a character already removed, or one from
    // another scene, gives null.
    if (std::find(physicsChildren.begin(), physicsChildren.end(), character) == physicsChildren.end())
        return nullptr;
    forgetPhysicsEntry(character);
    // The caller receives the character, but during a step it is still in the world;
    // disposeCharacter handles a deletion in that interval.
    leave(character, false);
    return character;
}

// Deletes a character the caller got from removeCharacterChild. If it is still waiting to leave a
// world, deleting it now would leave Bullet with dangling pointers, so its waiting record is
// marked and the deletion happens after it is out.
void PhysicsScene::disposeCharacter(PhysicsCharacter* character)
{
    if (PhysicsScene* scene = character->leavingScene) {
        for (Leaving& leaving : scene->leavingEntries) {
            if (leaving.entry == character) {
                leaving.deleteOnceOut = true;
                return;
            }
        }
    }
    delete character;
}

PhysicsVehicle* PhysicsScene::addVehicleChild(SceneEntity* entity, double mass, double friction, int group)
{
    Scene::addEntity(entity);
    auto* raycaster = new btDefaultVehicleRaycaster(physicsWorld.get());
    auto* vehicle = new PhysicsVehicle(entity, mass, friction, raycaster);
    physicsWorld->addRigidBody(vehicle->rigidBody, toCollisionGroup(group), DEFAULT_AND_STATIC);
    vehicle->vehicle = new btRaycastVehicle(vehicle->tuning, vehicle->rigidBody, raycaster);
    // A sleeping body would ignore engine force, so the chassis is kept active.
    vehicle->rigidBody->setActivationState(DISABLE_DEACTIVATION);
    physicsWorld->addVehicle(vehicle->vehicle);
    // Axis indices for right, up and forward: x, y and z.
    vehicle->vehicle->setCoordinateSystem(0, 1, 2);
    vehicle->vehicle->resetSuspension();
    physicsChildren.push_back(vehicle);
    listEntry(vehicle);
    return vehicle;
}

// Touches the lists alone; the Bullet objects stay in the world until leave has run its course.
void PhysicsScene::forgetPhysicsEntry(PhysicsSceneEntity* entry)
{
    eraseLast(physicsChildren, entry);
    forgetCollisionEntry(entry);
}

void PhysicsScene::discardEntry(CollisionSceneEntity* entry)
{
    if (auto* physicsEntry = dynamic_cast<PhysicsSceneEntity*>(entry)) {
        forgetPhysicsEntry(physicsEntry);
        if (auto* vehicle = dynamic_cast<PhysicsVehicle*>(physicsEntry)) {
            // The wheels are entities with entries of their own. They are dropped while the
            // vehicle still exists, since the leave call at the end may delete it and its wheel
            // list.
            for (const PhysicsVehicleWheelInfo& wheel : vehicle->wheels) {
                if (wheel.wheelEntity)
                    removeEntityEntries(wheel.wheelEntity);
            }
        }
    } else {
        forgetCollisionEntry(entry);
    }
    leave(entry, true);
}

// Takes an unlisted entry out of the world as soon as the world is free. It is recorded first, so
// that listsAsLeaving can recognise its object during the rest of the current contact report.
void PhysicsScene::leave(CollisionSceneEntity* entry, bool deleteOnceOut)
{
    leavingEntries.push_back({entry, deleteOnceOut});
    if (auto* character = dynamic_cast<PhysicsCharacter*>(entry))
        character->leavingScene = this;
    busy.whenFree([this, entry] {
        // Looked up again here because the list may have changed during the wait, and
        // disposeCharacter may have set the delete flag.
        auto leaving = std::find_if(leavingEntries.begin(), leavingEntries.end(),
            [entry](const Leaving& listed) { return listed.entry == entry; });
        if (leaving == leavingEntries.end())
            return;
        // Copied out before the erase destroys the record.
        const bool deleteNow = leaving->deleteOnceOut;
        leavingEntries.erase(leaving);
        // Deleting a vehicle deletes its wheel entities, whose listeners may run scripts.
        busy.run([&] {
            leaveWorld(entry);
            if (deleteNow)
                delete entry;
        });
    });
}

void PhysicsScene::leaveWorld(CollisionSceneEntity* entry)
{
    auto* physicsEntry = dynamic_cast<PhysicsSceneEntity*>(entry);
    if (!physicsEntry) {
        physicsWorld->removeCollisionObject(entry->collisionObject);
        return;
    }
    // The test matters beyond skipping work: a null body passed to deleteConstraints would delete
    // the constraints of the whole scene.
    if (physicsEntry->rigidBody)
        deleteConstraints(physicsEntry->rigidBody);
    physicsEntry->removeFromWorld(physicsWorld.get());
    if (auto* character = dynamic_cast<PhysicsCharacter*>(entry))
        character->leavingScene = nullptr;
}

bool PhysicsScene::listsAsLeaving(const btCollisionObject* object) const
{
    return std::any_of(leavingEntries.begin(), leavingEntries.end(),
        [object](const Leaving& leaving) { return worldObjectOf(leaving.entry) == object; });
}

void PhysicsScene::removePhysicsChild(SceneEntity* entity)
{
    // Discarding the entry can run scripts that delete the entity, so it is watched and checked
    // again before further use.
    const Watched<SceneEntity> removed(entity);
    if (PhysicsSceneEntity* entry = getPhysicsEntityBySceneEntity(entity))
        discardEntry(entry);
    if (!removed)
        return;
    // Called by its qualified name because removeEntity of this class leads back here while the
    // entity has another physics entry.
    CollisionScene::removeEntity(entity);
    // Its listeners may run scripts.
    busy.run([&] { deleteIfUnheld(entity); });
}

// Deletes an entity that was marked to go with its holder, provided no scene lists it and no
// parent has it.
void PhysicsScene::deleteIfUnheld(SceneEntity* entity)
{
    if (!entity->deletedWithHolder || entity->isListedByScene() || entity->getParentEntity())
        return;
    DeferredDeletion::deleteNowOrLater(entity);
}

void PhysicsScene::removeEntity(SceneEntity* entity)
{
    if (getPhysicsEntityBySceneEntity(entity))
        removePhysicsChild(entity);
    else
        CollisionScene::removeEntity(entity);
}

// Searches from the newest entry, the same end eraseLast removes from, so an entity added twice is
// handled latest first.
PhysicsSceneEntity* PhysicsScene::getPhysicsEntityBySceneEntity(SceneEntity* entity) const
{
    auto found = std::find_if(physicsChildren.rbegin(), physicsChildren.rend(),
        [entity](PhysicsSceneEntity* e) { return e->getSceneEntity() == entity; });
    return found != physicsChildren.rend() ? *found : nullptr;
}

PhysicsSceneEntity* PhysicsScene::getPhysicsEntityByCollisionObject(const btCollisionObject* object) const
{
    // The entry found through the object may belong to another scene or have been unlisted
    // already, so membership is checked before it is returned.
    PhysicsSceneEntity* entry = PhysicsSceneEntity::ofBody(object);
    if (!entry || std::find(physicsChildren.begin(), physicsChildren.end(), entry) == physicsChildren.end())
        return nullptr;
    return entry;
}

btRigidBody* PhysicsScene::bodyOf(SceneEntity* entity) const
{
    PhysicsSceneEntity* entry = getPhysicsEntityBySceneEntity(entity);
    return entry ? entry->rigidBody : nullptr;
}

// Does more than wake the body: with this state Bullet no longer lets it fall asleep. setVelocity
// and setSpin do not pass through here.
btRigidBody* PhysicsScene::awakeBodyOf(SceneEntity* entity) const
{
    btRigidBody* body = bodyOf(entity);
    if (body)
        body->setActivationState(DISABLE_DEACTIVATION);
    return body;
}

void PhysicsScene::applyImpulse(SceneEntity* entity, Vector3 impulse, Vector3 point)
{
    // A body was found, so the second lookup of the same entity yields an entry.
    if (awakeBodyOf(entity))
        getPhysicsEntityBySceneEntity(entity)->applyImpulse(impulse, point);
}

void PhysicsScene::warpEntity(SceneEntity* entity, Vector3 position, bool resetRotation)
{
    if (awakeBodyOf(entity))
        getPhysicsEntityBySceneEntity(entity)->warpTo(position, resetRotation);
}

void PhysicsScene::setVelocity(SceneEntity* entity, Vector3 velocity)
{
    if (PhysicsSceneEntity* entry = getPhysicsEntityBySceneEntity(entity))
        entry->setVelocity(velocity);
}

void PhysicsScene::setSpin(SceneEntity* entity, Vector3 spin)
{
    if (PhysicsSceneEntity* entry = getPhysicsEntityBySceneEntity(entity))
        entry->setSpin(spin);
}

void PhysicsScene::wakeUp(SceneEntity* entity)
{
    awakeBodyOf(entity);
}

void PhysicsScene::addConstraint(btTypedConstraint* constraint)
{
    // The false keeps collisions between the two linked bodies enabled.
    physicsWorld->addConstraint(constraint, false);
    constraints.emplace_back(constraint);
}

// Deletes the constraints that involve the body on either side, or all of them when body is null.
void PhysicsScene::deleteConstraints(const btRigidBody* body)
{
    // Runs backwards so that an erase shifts no index still to be visited: removing index 2 of 4
    // leaves 1 and 0 in place.
    for (size_t i = constraints.size(); i-- > 0;) {
        btTypedConstraint* constraint = constraints[i].get();
        if (body && &constraint->getRigidBodyA() != body && &constraint->getRigidBodyB() != body)
            continue;
        physicsWorld->removeConstraint(constraint);
        // The handle belongs to the caller and may outlive the constraint, so it is cleared before
        // the erase below frees the constraint. It is null if the caller deleted it earlier.
        if (PhysicsConstraint* handle = PhysicsConstraint::ofConstraint(constraint))
            handle->constraintDeleted();
        constraints.erase(constraints.begin() + static_cast<long>(i));
    }
}

Made<PhysicsHingeConstraint> PhysicsScene::createHingeJoint(SceneEntity* a, SceneEntity* b, Vector3 pivotA,
    Vector3 axisA, Vector3 pivotB, Vector3 axisB, double low, double high)
{
    btRigidBody* bodyA = bodyOf(a);
    btRigidBody* bodyB = bodyOf(b);
    if (!bodyA || !bodyB)
        return nullptr;
    // Bullet wants both pivots before both axes, unlike the parameters here; each pair is in the
    // local frame of its own body.
    return addHinge(new btHingeConstraint(
                        *bodyA, *bodyB, toBullet(pivotA), toBullet(pivotB), toBullet(axisA), toBullet(axisB), false),
        low, high);
}

Made<PhysicsHingeConstraint> PhysicsScene::createHingeConstraint(
    SceneEntity* entity, Vector3 pivot, Vector3 axis, double low, double high)
{
    btRigidBody* body = bodyOf(entity);
    if (!body)
        return nullptr;
    // With one body, Bullet fixes the other side of the hinge to the world at the body's present
    // pose, so the entity must be in place before this call.
    return addHinge(new btHingeConstraint(*body, toBullet(pivot), toBullet(axis), false), low, high);
}

PhysicsHingeConstraint* PhysicsScene::addHinge(btHingeConstraint* hinge, double low, double high)
{
    auto* handle = new PhysicsHingeConstraint(hinge);
    handle->setLimits(low, high);
    addConstraint(hinge);
    return handle;
}

Made<PhysicsGenericConstraint> PhysicsScene::createGenericConstraint(SceneEntity* entity)
{
    btRigidBody* body = bodyOf(entity);
    if (!body)
        return nullptr;
    // The identity frame puts the joint at the body's centre of mass, anchored to the world where
    // the body is now.
    auto* constraint = new btGeneric6DofConstraint(*body, btTransform::getIdentity(), true);
    addConstraint(constraint);
    return new PhysicsGenericConstraint(constraint);
}

void PhysicsScene::processWorldCollisions()
{
    // Keeps the world busy during delivery, so bodies removed by listeners stay valid while the
    // manifolds are walked.
    busy.run([this] { reportContacts(); });
}

void PhysicsScene::reportContacts()
{
    if (isEnding() || !hasListenersFor(EVENT_PHYSICS_SCENE_COLLISION))
        return;
    // One event serves every point of this report: listeners see each point during its
    // delivery, as they would a fresh event, and no point allocates. The series ends the
    // report once a listener ends the scene or the event.
    PhysicsSceneEvent event;
    EventSeries report(this, &event, EVENT_PHYSICS_SCENE_COLLISION);
    btDispatcher* contacts = physicsWorld->getDispatcher();
    const int manifoldCount = contacts->getNumManifolds();
    for (int i = 0; i < manifoldCount; ++i) {
        const btPersistentManifold* manifold = contacts->getManifoldByIndexInternal(i);
        const btCollisionObject* first = manifold->getBody0();
        const btCollisionObject* second = manifold->getBody1();
        PhysicsSceneEntity* firstEntry = PhysicsSceneEntity::ofBody(first);
        PhysicsSceneEntity* secondEntry = PhysicsSceneEntity::ofBody(second);
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            // Negative distance means penetration: -0.01 is reported, while 0 or 0.02 is not. The
            // negated test also skips a NaN distance. Leaving is checked for each point because a
            // listener may have removed either side during the previous one.
            if (!(point.getDistance() < 0) || isLeaving(first) || isLeaving(second))
                continue;
            event.positionOnA = toVector3(point.getPositionWorldOnA());
            event.positionOnB = toVector3(point.getPositionWorldOnB());
            event.worldNormalOnB = toVector3(point.m_normalWorldOnB);
            event.appliedImpulse = point.getAppliedImpulse();
            event.entityA = firstEntry;
            event.entityB = secondEntry;
            if (!report.deliver())
                return;
        }
    }
}

} // namespace Korvid
