/*
 * Runs a Box2D world for a 2D screen: entities get bodies, Update steps the world, and Box2D's
 * contact callbacks become events. Box2D locks its world during a step, so tracking, removal,
 * setTransform and joint changes go through busy, which holds them back until the world is free.
 * Work that waits looks its entities, children and joints up again, as they may be gone by then. A
 * joint handle is an object apart from its b2Joint, and the two are cut loose from each other when
 * either side lets go. Screen positions are divided by worldScale on the way in and multiplied on
 * the way out.
 */
#include "KorvPhysicsScreen.h"

#include "KorvBox2DInput.h"
#include "KorvDeferredDeletion.h"
#include "KorvEvent.h"
#include "KorvLogger.h"
#include "KorvPhysicsScreenEntity.h"
#include "KorvPhysicsScreenEvent.h"

#include <box2d/box2d.h>

#include <algorithm>

namespace Korvid {

namespace {

constexpr double degreesToRadians = 0.0174532925;
constexpr double defaultWorldScale = 10;
constexpr double defaultTimeStep = 1.0 / 60.0;
const b2Vec2 defaultGravity(0, 10);

b2Vec2 toVec(const Vector2& v)
{
    return b2Vec2(static_cast<float>(v.x), static_cast<float>(v.y));
}

Vector2 fromVec(const b2Vec2& v)
{
    return Vector2(v.x, v.y);
}

// User data of 0 comes back as null and means that no handle belongs to the joint, so callers test
// the result.
PhysicsJoint* handleOf(b2Joint* joint)
{
    return reinterpret_cast<PhysicsJoint*>(joint->GetUserData().pointer);
}

} // namespace

PhysicsScreen::PhysicsScreen()
    : PhysicsScreen(10, 1.0 / static_cast<double>(1.0f / 60.0f))
{
}

PhysicsScreen::PhysicsScreen(double worldScale, double frequency)
{
    init(worldScale, 1.0 / frequency, 10, Vector2(0, 10));
}

// With the contact listener off, destroying the bodies dispatches no end events. The children go
// while the world still exists, and the handles are cleared last because the world frees its
// remaining joints without calling SayGoodbye.
PhysicsScreen::~PhysicsScreen()
{
    world->SetContactListener(nullptr);
    deleteChildren();
    clearJointHandles();
}

void PhysicsScreen::init(double worldScale, double timeStep, int iterations, Vector2 gravity)
{
    // A second init tears the old world down in the destructor's order before replacing it.
    if (world) {
        world->SetContactListener(nullptr);
        deleteChildren();
        clearJointHandles();
        // Both lists hold pointers into the old world, and with the listener off no EndContact has
        // emptied the first.
        contacts.clear();
        doomedJoints.clear();
    }
    this->worldScale = positiveOr(worldScale, defaultWorldScale, "world scale");
    this->timeStep = positiveOr(timeStep, defaultTimeStep, "time step");
    this->iterations = iterations;
    world = std::make_unique<b2World>(defaultGravity);
    // setGravity refuses values that are not finite; the world then keeps the default gravity it
    // was built with.
    setGravity(gravity);
    world->SetAllowSleeping(true);
    world->SetContactListener(this);
    world->SetDestructionListener(this);
}

void PhysicsScreen::deleteChildren()
{
    trackedEntities.clear();
    // Children go one at a time, the last tracked first, so the list stays usable while each body
    // is destroyed.
    while (!physicsChildren.empty())
        physicsChildren.pop_back();
}

// Handles can outlive the world. Each loses its joint pointer here, and the joint's user data is
// zeroed so that nothing reaches the handle through it later.
void PhysicsScreen::clearJointHandles()
{
    for (b2Joint* joint = world->GetJointList(); joint; joint = joint->GetNext()) {
        if (PhysicsJoint* handle = handleOf(joint))
            handle->joint = nullptr;
        joint->GetUserData().pointer = 0;
    }
}

PhysicsScreenEntity* PhysicsScreen::trackPhysicsChild(ScreenEntity* entity, int shapeKind, bool isStatic,
    double friction, double density, double restitution, bool isSensor, bool fixedRotation, int groupIndex)
{
    if (!entity)
        return nullptr;
    // The entity may be deleted before a waiting track runs.
    auto track = [=, watched = Watched<ScreenEntity>(entity)]() -> PhysicsScreenEntity* {
        if (!watched)
            return nullptr;
        watched->setPositionMode(POSITION_CENTER);
        trackedEntities.watch(watched);
        physicsChildren.push_back(std::make_unique<PhysicsScreenEntity>(watched, world.get(), worldScale, shapeKind,
            isStatic, friction, density, restitution, isSensor, fixedRotation, groupIndex));
        physicsChildren.back()->getBody()->SetAwake(true);
        return physicsChildren.back().get();
    };
    if (!busy.isBusy())
        return track();
    // The world is locked, so the body is made later and the caller gets null although nothing
    // failed. Once the world is free, getPhysicsByScreenEntity finds the child.
    busy.whenFree(track);
    return nullptr;
}

// The entity joins the screen at once, but its body may follow later: a null result while the
// world is busy does not mean that the entity was left out.
PhysicsScreenEntity* PhysicsScreen::addPhysicsChild(ScreenEntity* entity, int shapeKind, bool isStatic, double friction,
    double density, double restitution, bool isSensor, bool fixedRotation, int groupIndex)
{
    addChild(entity);
    return trackPhysicsChild(
        entity, shapeKind, isStatic, friction, density, restitution, isSensor, fixedRotation, groupIndex);
}

PhysicsScreenEntity* PhysicsScreen::trackCollisionChild(ScreenEntity* entity, int shapeKind, int fixedRotation)
{
    // The child is a non-static sensor without friction, density or restitution. This method
    // queues its own work instead of leaving that to trackPhysicsChild, which would return null
    // while busy, and collisionOnly would then never be set.
    auto track = [=, watched = Watched<ScreenEntity>(entity)] {
        PhysicsScreenEntity* child = trackPhysicsChild(watched, shapeKind, false, 0, 0, 0, true, fixedRotation != 0, 0);
        if (child)
            child->collisionOnly = true;
        return child;
    };
    if (!busy.isBusy())
        return track();
    busy.whenFree(track);
    return nullptr;
}

PhysicsScreenEntity* PhysicsScreen::addCollisionChild(ScreenEntity* entity, int shapeKind, int fixedRotation)
{
    addChild(entity);
    return trackCollisionChild(entity, shapeKind, fixedRotation);
}

void PhysicsScreen::removePhysicsChild(ScreenEntity* entity)
{
    // The child is looked up only when the work runs; an entity deleted by then reads as null and
    // matches no child.
    busy.whenFree([this, watched = Watched<ScreenEntity>(entity)] {
        PhysicsScreenEntity* child = getPhysicsByScreenEntity(watched);
        if (!child)
            return;
        // Listeners of the contacts that end may delete the entity.
        busy.run([&] {
            // Running under busy makes changes that listeners ask for in the meantime wait until
            // this removal is done.
            destroyChild(child);
            if (!watched)
                return;
            // An entity may be tracked more than once, and only its first child has gone. It stays
            // watched as long as another child follows it.
            unwatchUntracked(watched);
            // The base method is named outright because this class's removeChild would lead back
            // here for an entity that still has a child.
            Screen::removeChild(watched);
            deleteIfUnheld(watched);
        });
    });
}

void PhysicsScreen::unwatchUntracked(ScreenEntity* entity)
{
    if (!getPhysicsByScreenEntity(entity))
        trackedEntities.unwatch(entity);
}

// An entity that the script let go of has no other owner left once it has no parent. Without that
// mark, or with a parent, it is left alone.
void PhysicsScreen::deleteIfUnheld(ScreenEntity* entity)
{
    if (!entity->deletedWithHolder || entity->getParentEntity())
        return;
    DeferredDeletion::deleteNowOrLater(entity);
}

// Callers wrap this in busy.run, so tracking or removal requested by a listener waits and does not
// change physicsChildren during the delete.
void PhysicsScreen::destroyChild(PhysicsScreenEntity* child)
{
    // The child stays listed while its body goes, so the contact-end events find it.
    delete child;
    // The child is already deleted, so its unique_ptr has to let go without deleting it again; the
    // emptied slot is erased below.
    for (auto& listed : physicsChildren) {
        if (listed.get() == child)
            listed.release();
    }
    physicsChildren.erase(std::remove(physicsChildren.begin(), physicsChildren.end(), nullptr), physicsChildren.end());
}

void PhysicsScreen::entityEnded(ScreenEntity* entity)
{
    // Its children follow nothing from now on, and their bodies go as soon as the world is free.
    for (auto& child : physicsChildren) {
        if (child->getScreenEntity() == entity)
            child->forgetScreenEntity();
    }
    // whenFree waits for the current step to end, and the inner run marks the world busy again,
    // because destroying bodies can dispatch contact-end events.
    busy.whenFree([this] { busy.run([this] { destroyOrphans(); }); });
}

void PhysicsScreen::destroyOrphans()
{
    // The search starts afresh each time: destroyChild erases from the list, which invalidates
    // iterators, and a listener may end further entities and so leave new orphans.
    for (;;) {
        auto orphan = std::find_if(physicsChildren.begin(), physicsChildren.end(),
            [](const auto& child) { return !child->getScreenEntity(); });
        if (orphan == physicsChildren.end())
            return;
        destroyChild(orphan->get());
    }
}

void PhysicsScreen::removeChild(ScreenEntity* entity)
{
    // For a tracked entity the base removal happens inside removePhysicsChild, after its body has
    // gone; while the world is busy the entity therefore stays on the screen.
    if (getPhysicsByScreenEntity(entity))
        removePhysicsChild(entity);
    else
        Screen::removeChild(entity);
}

PhysicsScreenEntity* PhysicsScreen::getPhysicsByScreenEntity(ScreenEntity* entity) const
{
    for (const auto& child : physicsChildren) {
        // The null test matters: children whose entity has ended hold null until they are
        // destroyed, and a null argument would otherwise match them. With several children on one
        // entity, the first tracked is returned.
        if (entity && child->getScreenEntity() == entity)
            return child.get();
    }
    return nullptr;
}

PhysicsScreenEntity* PhysicsScreen::getPhysicsEntityByFixture(b2Fixture* fixture) const
{
    // A fixture from another screen's world is refused, so that screen's children are not returned
    // here.
    if (!fixture || fixture->GetBody()->GetWorld() != world.get())
        return nullptr;
    return PhysicsScreenEntity::fromFixture(fixture);
}

PhysicsScreenEntity* PhysicsScreen::getPhysicsEntityByShape(b2Shape* shape) const
{
    for (const auto& child : physicsChildren) {
        if (shape && child->getShape() == shape)
            return child.get();
    }
    return nullptr;
}

// This and the velocity setters below act on the entity's first child, do nothing for an untracked
// entity, and do not wait for a busy world: Box2D's lock covers creating, destroying and placing
// bodies, not forces or velocities.
void PhysicsScreen::applyForce(ScreenEntity* entity, double fx, double fy)
{
    if (PhysicsScreenEntity* child = getPhysicsByScreenEntity(entity))
        child->applyForce(Vector2(fx, fy));
}

void PhysicsScreen::applyImpulse(ScreenEntity* entity, double ix, double iy)
{
    if (PhysicsScreenEntity* child = getPhysicsByScreenEntity(entity))
        child->applyImpulse(ix, iy);
}

void PhysicsScreen::setVelocity(ScreenEntity* entity, double vx, double vy)
{
    if (PhysicsScreenEntity* child = getPhysicsByScreenEntity(entity))
        child->setVelocity(vx, vy);
}

void PhysicsScreen::setVelocityX(ScreenEntity* entity, double vx)
{
    if (PhysicsScreenEntity* child = getPhysicsByScreenEntity(entity))
        child->setVelocityX(vx);
}

void PhysicsScreen::setVelocityY(ScreenEntity* entity, double vy)
{
    if (PhysicsScreenEntity* child = getPhysicsByScreenEntity(entity))
        child->setVelocityY(vy);
}

Vector2 PhysicsScreen::getVelocity(ScreenEntity* entity) const
{
    const PhysicsScreenEntity* child = getPhysicsByScreenEntity(entity);
    // The velocity is in world units, not multiplied by worldScale: at a scale of 10, a result of
    // 3 means 30 screen units a second.
    return child ? fromVec(child->getBody()->GetLinearVelocity()) : Vector2();
}

void PhysicsScreen::setSpin(ScreenEntity* entity, double spin)
{
    PhysicsScreenEntity* child = getPhysicsByScreenEntity(entity);
    // Box2D takes the spin in radians a second, whereas the joint limits below are given in
    // degrees.
    if (!child || child->getBody()->GetType() == b2_staticBody || !finiteOrRefused("spin", {spin}))
        return;
    // The square is positive for either direction, so any turn wakes the body, while a spin of 0
    // lets a sleeping one sleep on.
    if (spin * spin > 0)
        child->getBody()->SetAwake(true);
    child->getBody()->SetAngularVelocity(static_cast<float>(spin));
}

void PhysicsScreen::wakeUp(ScreenEntity* entity)
{
    if (PhysicsScreenEntity* child = getPhysicsByScreenEntity(entity))
        child->getBody()->SetAwake(true);
}

void PhysicsScreen::setTransform(ScreenEntity* entity, Vector2 position, double angle)
{
    // Box2D does not allow a body to be placed while its world is locked, so a call from a contact
    // listener takes effect only after the step.
    busy.whenFree([=, watched = Watched<ScreenEntity>(entity)] {
        if (PhysicsScreenEntity* child = getPhysicsByScreenEntity(watched))
            child->setTransform(position, angle);
    });
}

void PhysicsScreen::setGravity(Vector2 gravity)
{
    if (finiteOrRefused("gravity", {gravity.x, gravity.y}))
        world->SetGravity(toVec(gravity));
}

ScreenEntity* PhysicsScreen::getEntityAtPosition(double x, double y) const
{
    // At a scale of 10, the screen point (200, 50) is tested as (20, 5).
    const b2Vec2 point(static_cast<float>(x / worldScale), static_cast<float>(y / worldScale));
    // Where shapes overlap, the child tracked first wins, whatever the drawing order.
    for (const auto& child : physicsChildren) {
        // Children that have lost their entity and await destruction are passed over, as are those
        // without a fixture, which have no shape to test.
        if (child->getScreenEntity() && child->getFixture()
            && child->getShape()->TestPoint(child->getBody()->GetTransform(), point))
            return child->getScreenEntity();
    }
    return nullptr;
}

bool PhysicsScreen::testEntityAtPosition(ScreenEntity* entity, double x, double y) const
{
    const PhysicsScreenEntity* child = getPhysicsByScreenEntity(entity);
    if (!child || !child->getFixture())
        return false;
    const b2Vec2 point(static_cast<float>(x / worldScale), static_cast<float>(y / worldScale));
    return child->getShape()->TestPoint(child->getBody()->GetTransform(), point);
}

// The answer comes from the contacts that BeginContact and EndContact keep, not from current
// positions, so moving an entity changes it only once Box2D has updated its contacts.
bool PhysicsScreen::testEntityCollision(ScreenEntity* a, ScreenEntity* b) const
{
    if (!getPhysicsByScreenEntity(a) || !getPhysicsByScreenEntity(b))
        return false;
    for (b2Contact* contact : contacts) {
        const PhysicsScreenEntity* first = PhysicsScreenEntity::fromFixture(contact->GetFixtureA());
        const PhysicsScreenEntity* second = PhysicsScreenEntity::fromFixture(contact->GetFixtureB());
        const ScreenEntity* firstEntity = first ? first->getScreenEntity() : nullptr;
        const ScreenEntity* secondEntity = second ? second->getScreenEntity() : nullptr;
        // Box2D decides which fixture is A and which is B, so both orders count.
        if ((firstEntity == a && secondEntity == b) || (firstEntity == b && secondEntity == a))
            return true;
    }
    return false;
}

Vector2 PhysicsScreen::toWorld(const Vector3& screenPosition) const
{
    return Vector2(screenPosition.x / worldScale, screenPosition.y / worldScale);
}

// While the world is free, null means that no joint was made. While it is busy, the caller gets a
// handle without a joint, which stays empty if the joint turns out to be impossible later.
PhysicsJoint* PhysicsScreen::attachJoint(ScreenEntity* a, ScreenEntity* b, const MakeJoint& make)
{
    PhysicsScreenEntity* first = getPhysicsByScreenEntity(a);
    PhysicsScreenEntity* second = getPhysicsByScreenEntity(b);
    if (!joinable(first, second))
        return nullptr;
    if (!busy.isBusy()) {
        b2Joint* joint = make(*first, *second);
        return joint ? new PhysicsJoint(joint) : nullptr;
    }
    // The handle and the entities are looked up again once the world is free: any may have
    // gone by then.
    auto* handle = new PhysicsJoint();
    // This marks the handle as waiting; destroyJoint clears the mark to call the joint off.
    handle->pendingScreen = this;
    busy.whenFree([this, waiting = Watched<PhysicsJoint>(handle), firstEntity = Watched<ScreenEntity>(a),
                      secondEntity = Watched<ScreenEntity>(b),
                      make] { attachWaitingJoint(waiting, firstEntity, secondEntity, make); });
    return handle;
}

void PhysicsScreen::attachWaitingJoint(const Watched<PhysicsJoint>& handle, const Watched<ScreenEntity>& a,
    const Watched<ScreenEntity>& b, const MakeJoint& make)
{
    // A handle deleted or called off in the meantime gets no joint.
    if (!handle || handle->pendingScreen != this)
        return;
    // The wait ends here even if an entity has lost its body and the handle stays empty.
    handle->pendingScreen = nullptr;
    PhysicsScreenEntity* first = getPhysicsByScreenEntity(a);
    PhysicsScreenEntity* second = getPhysicsByScreenEntity(b);
    if (joinable(first, second))
        handle->attach(make(*first, *second));
}

bool PhysicsScreen::joinable(const PhysicsScreenEntity* first, const PhysicsScreenEntity* second)
{
    if (!first || !second)
        return false;
    // Box2D requires two different bodies for a joint. Passing the same entity twice leads here,
    // since both lookups give the same child.
    if (first != second)
        return true;
    Logger::log("A physics joint would join a body to itself; it is not made\n");
    return false;
}

std::optional<b2Vec2> PhysicsScreen::anchorOf(const PhysicsScreenEntity& child, double offsetX, double offsetY) const
{
    // The offset is in screen units along the screen's axes; the entity's rotation does not turn
    // it. At a scale of 10, an entity at (100, 50) with offset (20, 0) gives the anchor (12, 5).
    // The child must still have its entity, which holds for joints because their children are
    // looked up by entity.
    const Vector2 anchor = toWorld(child.getScreenEntity()->getPosition() + Vector3(offsetX, offsetY, 0));
    if (!finiteOrRefused("joint anchor", {anchor.x, anchor.y}))
        return std::nullopt;
    return toVec(anchor);
}

Made<PhysicsJoint> PhysicsScreen::createDistanceJoint(ScreenEntity* a, ScreenEntity* b, bool collideConnected)
{
    return attachJoint(a, b, [this, collideConnected](PhysicsScreenEntity& first, PhysicsScreenEntity& second) {
        const std::optional<b2Vec2> anchorA = anchorOf(first, 0, 0);
        const std::optional<b2Vec2> anchorB = anchorOf(second, 0, 0);
        // The cast gives both returns of the lambda the same type, which its deduced return type
        // needs.
        if (!anchorA || !anchorB)
            return static_cast<b2Joint*>(nullptr);
        b2DistanceJointDef def;
        // Initialize sets the rest, minimum and maximum lengths to the anchors' distance;
        // zero stiffness and damping keep it a rigid rod.
        def.Initialize(first.getBody(), second.getBody(), *anchorA, *anchorB);
        def.collideConnected = collideConnected;
        return world->CreateJoint(&def);
    });
}

Made<PhysicsJoint> PhysicsScreen::createRevoluteJoint(ScreenEntity* a, ScreenEntity* b, double anchorX, double anchorY,
    bool collideConnected, bool enableLimit, double lowerAngle, double upperAngle, bool enableMotor, double motorSpeed,
    double maxMotorTorque)
{
    // Checked before attachJoint so that a bad setting gives null at once, even while the world is
    // busy, rather than a handle that stays empty.
    if (!finiteOrRefused("revolute joint setting",
            {anchorX, anchorY, lowerAngle * degreesToRadians, upperAngle * degreesToRadians, motorSpeed,
                maxMotorTorque}))
        return nullptr;
    // The settings are captured by value because the lambda may run after this call has returned.
    return attachJoint(a, b, [=](PhysicsScreenEntity& first, PhysicsScreenEntity& second) {
        // Both bodies share one anchor, measured from the first entity.
        const std::optional<b2Vec2> anchor = anchorOf(first, anchorX, anchorY);
        if (!anchor)
            return static_cast<b2Joint*>(nullptr);
        b2RevoluteJointDef def;
        def.Initialize(first.getBody(), second.getBody(), *anchor);
        def.collideConnected = collideConnected;
        def.enableLimit = enableLimit;
        // Limits arrive in degrees: 90 becomes about 1.5708. The motor speed is passed on
        // unconverted, in radians a second.
        def.lowerAngle = static_cast<float>(lowerAngle * degreesToRadians);
        def.upperAngle = static_cast<float>(upperAngle * degreesToRadians);
        def.enableMotor = enableMotor;
        def.motorSpeed = static_cast<float>(motorSpeed);
        def.maxMotorTorque = static_cast<float>(maxMotorTorque);
        return world->CreateJoint(&def);
    });
}

Made<PhysicsJoint> PhysicsScreen::createPrismaticJoint(ScreenEntity* a, ScreenEntity* b, Vector2 worldAxis,
    double anchorX, double anchorY, bool collideConnected, double lowerTranslation, double upperTranslation,
    bool enableLimit, double motorSpeed, double maxMotorForce, bool enableMotor)
{
    // Limits are distances on the screen: at a scale of 10, -50 to 50 becomes -5 to 5 in the
    // world.
    const double lower = lowerTranslation / worldScale;
    const double upper = upperTranslation / worldScale;
    if (!finiteOrRefused("prismatic joint setting",
            {worldAxis.x, worldAxis.y, anchorX, anchorY, lower, upper, motorSpeed, maxMotorForce}))
        return nullptr;
    // Box2D expects the limits in order. Equal limits pass, and the test applies even when
    // enableLimit is false.
    if (lower > upper) {
        Logger::log("A prismatic joint's lower limit %g lies above its upper limit %g; no joint is made\n",
            lowerTranslation, upperTranslation);
        return nullptr;
    }
    return attachJoint(a, b, [=](PhysicsScreenEntity& first, PhysicsScreenEntity& second) {
        const std::optional<b2Vec2> anchor = anchorOf(first, anchorX, anchorY);
        if (!anchor)
            return static_cast<b2Joint*>(nullptr);
        b2PrismaticJointDef def;
        // Only the direction of the axis counts, as Box2D normalises it when it makes the joint.
        def.Initialize(first.getBody(), second.getBody(), *anchor, toVec(worldAxis));
        def.collideConnected = collideConnected;
        def.lowerTranslation = static_cast<float>(lower);
        def.upperTranslation = static_cast<float>(upper);
        def.enableLimit = enableLimit;
        def.motorSpeed = static_cast<float>(motorSpeed);
        def.maxMotorForce = static_cast<float>(maxMotorForce);
        def.enableMotor = enableMotor;
        return world->CreateJoint(&def);
    });
}

void PhysicsScreen::destroyJoint(PhysicsJoint* handle)
{
    if (!handle)
        return;
    // Calls off a joint that is still waiting to be made; attachWaitingJoint then finds that the
    // mark no longer matches.
    if (handle->pendingScreen == this)
        handle->pendingScreen = nullptr;
    b2Joint* joint = handle->joint;
    // A joint that belongs to another screen's world is left alone.
    if (!joint || joint->GetBodyA()->GetWorld() != world.get())
        return;
    // The handle lets go now, so its owner may delete it before a queued destruction runs.
    handle->joint = nullptr;
    // The link is cut from this side too, otherwise SayGoodbye could write to a handle that its
    // owner has deleted.
    joint->GetUserData().pointer = 0;
    // A body destroyed before the queued work runs takes the joint with it. SayGoodbye then
    // strikes the joint off this list, which tells the queued work that its pointer is dead.
    doomedJoints.push_back(joint);
    busy.whenFree([this, joint] {
        auto doomed = std::find(doomedJoints.begin(), doomedJoints.end(), joint);
        if (doomed == doomedJoints.end())
            return; // went with one of its bodies meanwhile
        doomedJoints.erase(doomed);
        world->DestroyJoint(joint);
    });
}

void PhysicsScreen::destroyMouseJoint(b2MouseJoint* joint)
{
    busy.whenFree([this, joint] {
        // The joint may have gone with a body while this waited, so its address is only compared
        // with the world's living joints and used once it is found among them.
        for (b2Joint* listed = world->GetJointList(); listed; listed = listed->GetNext()) {
            if (listed != joint)
                continue;
            if (PhysicsJoint* handle = handleOf(listed))
                handle->joint = nullptr;
            world->DestroyJoint(listed);
            return;
        }
    });
}

// Box2D calls this when destroying a body takes a joint along, but not for DestroyJoint; the
// methods that call that clear the handle themselves.
void PhysicsScreen::SayGoodbye(b2Joint* joint)
{
    doomedJoints.erase(std::remove(doomedJoints.begin(), doomedJoints.end(), joint), doomedJoints.end());
    if (PhysicsJoint* handle = handleOf(joint))
        handle->joint = nullptr;
}

void PhysicsScreen::Update()
{
    // A listener may call Update during a step; Box2D cannot step a locked world, so the nested
    // call does nothing.
    if (busy.isBusy() || isEnding())
        return;
    // Children are updated before the step, so a body's state read here is the result of the
    // previous one. The index is checked against the current size on each turn, so the list may
    // change length meanwhile.
    for (std::size_t i = 0; i < physicsChildren.size(); ++i)
        physicsChildren[i]->Update();
    // Each call advances the world by one fixed timeStep, however long the frame took, with the
    // same iteration count for velocities and positions. The contact callbacks below run inside
    // this call.
    busy.run([this] { world->Step(static_cast<float>(timeStep), iterations, iterations); });
}

PhysicsScreenEvent* PhysicsScreen::makeContactEvent(b2Contact* contact) const
{
    auto* event = new PhysicsScreenEvent();
    const PhysicsScreenEntity* first = PhysicsScreenEntity::fromFixture(contact->GetFixtureA());
    const PhysicsScreenEntity* second = PhysicsScreenEntity::fromFixture(contact->GetFixtureB());
    // Either entity is null when the fixture has no child or the child has already lost its
    // entity.
    event->firstEntity = first ? first->getScreenEntity() : nullptr;
    event->secondEntity = second ? second->getScreenEntity() : nullptr;
    return event;
}

void PhysicsScreen::addContactGeometry(PhysicsScreenEvent& event, b2Contact* contact, const b2Vec2& localPoint) const
{
    b2WorldManifold worldManifold;
    contact->GetWorldManifold(&worldManifold);
    // Normals are directions and stay unscaled, while points return to screen units: at a scale of
    // 10, a world x of 12.5 becomes 125. Only the first contact point is reported.
    event.localCollisionNormal = fromVec(contact->GetManifold()->localNormal);
    event.worldCollisionNormal = fromVec(worldManifold.normal);
    event.localCollisionPoint = fromVec(localPoint) * worldScale;
    event.worldCollisionPoint = fromVec(worldManifold.points[0]) * worldScale;
}

// Events are built only if someone listens, and none go out once the screen is ending.
bool PhysicsScreen::isHeard(int eventCode) const
{
    return !isEnding() && hasListenersFor(eventCode);
}

void PhysicsScreen::BeginContact(b2Contact* contact)
{
    if (isHeard(EVENT_NEW_SHAPE_COLLISION)) {
        PhysicsScreenEvent* event = makeContactEvent(contact);
        addContactGeometry(*event, contact, contact->GetManifold()->localPoint);
        dispatchEvent(event, EVENT_NEW_SHAPE_COLLISION);
    }
    // The contact is listed after the event, so a listener that asks testEntityCollision does not
    // find this contact yet.
    contacts.push_back(contact);
}

// Box2D calls this after each solve of a contact, so two touching bodies can send this event step
// after step, under the same code as BeginContact but with strengths filled in.
void PhysicsScreen::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse)
{
    if (!isHeard(EVENT_NEW_SHAPE_COLLISION))
        return;
    PhysicsScreenEvent* event = makeContactEvent(contact);
    addContactGeometry(*event, contact, contact->GetManifold()->points[0].localPoint);
    for (int32 i = 0; i < impulse->count; ++i) {
        // The strongest contact point counts, not the sum: normal impulses of 3 and 5 give 5.
        event->impactStrength = std::max(event->impactStrength, static_cast<double>(impulse->normalImpulses[i]));
        event->frictionStrength = std::max(event->frictionStrength, static_cast<double>(impulse->tangentImpulses[i]));
    }
    dispatchEvent(event, EVENT_NEW_SHAPE_COLLISION);
}

void PhysicsScreen::EndContact(b2Contact* contact)
{
    // The contact leaves the list before listeners hear of its end, so testEntityCollision no
    // longer counts it. Destroying a body also leads here, outside any step, and the contact
    // pointer must not be kept afterwards because Box2D may free it.
    auto found = std::find(contacts.begin(), contacts.end(), contact);
    if (found != contacts.end())
        contacts.erase(found);
    if (isHeard(EVENT_END_SHAPE_COLLISION))
        dispatchEvent(makeContactEvent(contact), EVENT_END_SHAPE_COLLISION);
}

} // namespace Korvid
