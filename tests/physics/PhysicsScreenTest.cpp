/*
 * Runs Box2D through a screen with ten units to a world unit and y pointing down, and checks
 * falling, contact events, point queries, joints and changes asked for during a step. The fixture
 * subscribes a log to contact events; step calls Update, which advances the world, reports
 * contacts and moves the entities. Requests made inside a contact handler find the world locked,
 * so they are queued and carried out after the step. Joint handles belong to the caller and are
 * cleared when their joint goes.
 */
#include "KorvMesh.h"
#include "KorvPhysicsJoint.h"
#include "KorvPhysicsScreen.h"
#include "KorvPhysicsScreenEntity.h"
#include "KorvPhysicsScreenEvent.h"
#include "KorvPolygon.h"
#include "KorvScreenMesh.h"
#include "KorvTestCore.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace Korvid;

namespace {

struct Contact {
    int code;
    ScreenEntity* first;
    ScreenEntity* second;
    double impact;
};

// Notes every contact event and runs an optional reaction from inside the dispatch.
class ContactLog : public EventHandler {
public:
    void handleEvent(Event* event) override
    {
        // The cast is unchecked, so this log may be subscribed to physics screen events and
        // nothing else.
        auto* contact = static_cast<PhysicsScreenEvent*>(event);
        events.push_back(
            {event->getEventCode(), contact->getFirstEntity(), contact->getSecondEntity(), contact->impactStrength});
        if (react)
            react(*contact);
    }

    int count(int code) const
    {
        int n = 0;
        for (const Contact& c : events)
            n += c.code == code;
        return n;
    }

    bool joins(const Contact& c, ScreenEntity* a, ScreenEntity* b) const
    {
        return (c.first == a && c.second == b) || (c.first == b && c.second == a);
    }

    std::vector<Contact> events;
    std::function<void(PhysicsScreenEvent&)> react;
};

class PhysicsScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        screen.addEventListener(&log, EVENT_NEW_SHAPE_COLLISION);
        screen.addEventListener(&log, EVENT_END_SHAPE_COLLISION);
    }

    // A w × h entity centred on (x, y) in screen units.
    ScreenEntity* entity(double x, double y, double w, double h)
    {
        // Held by pointer, so the addresses handed out stay valid while the vector grows.
        entities.push_back(std::make_unique<ScreenEntity>());
        ScreenEntity* e = entities.back().get();
        e->setWidth(w);
        e->setHeight(h);
        e->setPosition(x, y);
        return e;
    }

    // A ground box whose top edge is at y = 200.
    ScreenEntity* ground()
    {
        ScreenEntity* g = entity(0, 210, 1000, 20);
        screen.addPhysicsChild(g, PHYSICS_SHAPE_BOX, true);
        return g;
    }

    void step(int frames)
    {
        for (int i = 0; i < frames; ++i)
            screen.Update();
    }

    KorvTest::TestCore core{60, 640, 480};
    std::vector<std::unique_ptr<ScreenEntity>> entities;
    PhysicsScreen screen;
    ContactLog log;
};

TEST_F(PhysicsScreenTest, DefaultsScaleByTenAndFallAtTenWorldUnitsPerSecondSquared)
{
    ScreenEntity* ball = entity(100, 50, 10, 10);
    PhysicsScreenEntity* child = screen.addPhysicsChild(ball, PHYSICS_SHAPE_CIRCLE);
    EXPECT_FLOAT_EQ(child->getBody()->GetPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(child->getBody()->GetPosition().y, 5.0f);
    EXPECT_DOUBLE_EQ(screen.getTimeStep(), static_cast<double>(1.0f / 60.0f));

    step(60);
    // Velocities are in world units: one second at 10 gives 10, while the fall of about 5 world
    // units shows as some 50 on the screen.
    const Vector2 velocity = screen.getVelocity(ball);
    EXPECT_NEAR(velocity.x, 0, 1e-6);
    EXPECT_NEAR(velocity.y, 10, 0.05);
    EXPECT_GT(ball->getPosition().y, 50 + 40);
    EXPECT_EQ(screen.getVelocity(entity(0, 0, 1, 1)).y, 0);
}

TEST_F(PhysicsScreenTest, ScaleAndFrequencySetTheStep)
{
    PhysicsScreen custom(32, 30);
    EXPECT_DOUBLE_EQ(custom.getWorldScale(), 32);
    // A frequency that is passed in gives the double quotient, whereas the default step above is
    // the float 1/60 widened.
    EXPECT_DOUBLE_EQ(custom.getTimeStep(), 1.0 / 30);
}

TEST_F(PhysicsScreenTest, BoxFallsOntoGroundAndComesToRest)
{
    ground();
    ScreenEntity* box = entity(0, 100, 20, 20);
    PhysicsScreenEntity* child = screen.addPhysicsChild(box, PHYSICS_SHAPE_BOX);
    step(600);
    EXPECT_FALSE(child->getBody()->IsAwake());
    EXPECT_NEAR(box->getPosition().y, 190, 0.2);
    EXPECT_NEAR(box->getRotation(), 0, 0.1);
}

TEST_F(PhysicsScreenTest, LandingReportsBeginSolvedAndEndEventsWithTheRightEntities)
{
    ScreenEntity* floor = ground();
    ScreenEntity* box = entity(0, 150, 20, 20);
    screen.addPhysicsChild(box, PHYSICS_SHAPE_BOX);
    while (log.events.empty())
        screen.Update();
    // Copied, because the vector may move its elements as more events arrive.
    const Contact begin = log.events.front();
    EXPECT_EQ(begin.code, EVENT_NEW_SHAPE_COLLISION);
    EXPECT_TRUE(log.joins(begin, floor, box));
    // The begin event comes before the solver has run, so it has no impact yet; the event after it
    // in the same step carries the solved strength.
    EXPECT_EQ(begin.impact, 0);
    ASSERT_GE(log.events.size(), 2u);
    EXPECT_GT(log.events[1].impact, 0);
    EXPECT_TRUE(screen.testEntityCollision(floor, box));
    EXPECT_TRUE(screen.testEntityCollision(box, floor));

    // Going up at 20 world units per second, the box needs four seconds to come back, so the 30
    // frames see the contact end once and no second landing.
    screen.setVelocityY(box, -20);
    step(30);
    EXPECT_EQ(log.count(EVENT_END_SHAPE_COLLISION), 1);
    const Contact& end = log.events.back().code == EVENT_END_SHAPE_COLLISION ? log.events.back() : log.events.front();
    EXPECT_TRUE(log.joins(end, floor, box));
    EXPECT_FALSE(screen.testEntityCollision(floor, box));
    EXPECT_FALSE(screen.testEntityCollision(box, floor));
}

TEST_F(PhysicsScreenTest, SensorContactReportsOnlyBeginAndEnd)
{
    ScreenEntity* floor = ground();
    ScreenEntity* sensor = entity(0, 205, 20, 20);
    // The sensor spans y 195 to 215 and overlaps the ground from the start. Sensor contacts are
    // not solved, so nothing arrives between begin and end.
    PhysicsScreenEntity* child = screen.addCollisionChild(sensor, PHYSICS_SHAPE_BOX, 5);
    EXPECT_TRUE(child->getFixture()->IsSensor());
    EXPECT_TRUE(child->getBody()->IsFixedRotation());
    EXPECT_EQ(child->getFixture()->GetFilterData().groupIndex, 0);
    step(3);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_TRUE(log.joins(log.events[0], floor, sensor));
    EXPECT_EQ(log.events[0].impact, 0);

    // The body follows its entity, not gravity.
    sensor->setPosition(0, 100);
    step(3);
    EXPECT_NEAR(child->getBody()->GetPosition().y, 10, 0.1);
    EXPECT_EQ(log.count(EVENT_END_SHAPE_COLLISION), 1);
    EXPECT_EQ(log.count(EVENT_NEW_SHAPE_COLLISION), 1);
}

TEST_F(PhysicsScreenTest, RemovingATouchingBodyReportsTheEndWithItsEntity)
{
    ScreenEntity* floor = ground();
    ScreenEntity* box = entity(0, 191, 20, 20);
    screen.addPhysicsChild(box, PHYSICS_SHAPE_BOX);
    step(5);
    ASSERT_TRUE(screen.testEntityCollision(floor, box));
    // Destroying a touching body ends its contact, and that event must still name the entity, so
    // the link from body to entity has to last until the event is out.
    screen.removeChild(box);
    EXPECT_EQ(log.count(EVENT_END_SHAPE_COLLISION), 1);
    EXPECT_TRUE(log.joins(log.events.back(), floor, box));
    EXPECT_EQ(screen.getPhysicsByScreenEntity(box), nullptr);
    EXPECT_EQ(box->getParentEntity(), nullptr);
    EXPECT_FALSE(screen.testEntityCollision(floor, box));
}

TEST_F(PhysicsScreenTest, RemovingAnUntrackedEntityLeavesItOnTheScreenButRemoveChildTakesItOff)
{
    ScreenEntity* plain = entity(0, 0, 10, 10);
    screen.addChild(plain);
    // Without an entry this does nothing, while removeChild also takes off an entity that has no
    // body.
    screen.removePhysicsChild(plain);
    EXPECT_EQ(plain->getParentEntity(), &screen.rootEntity);
    screen.removeChild(plain);
    EXPECT_EQ(plain->getParentEntity(), nullptr);
}

TEST_F(PhysicsScreenTest, QueriesFindTheEntityUnderAPoint)
{
    EXPECT_EQ(screen.getEntityAtPosition(0, 0), nullptr);
    ScreenEntity* a = entity(100, 100, 40, 40);
    ScreenEntity* b = entity(300, 100, 40, 40);
    screen.addPhysicsChild(a, PHYSICS_SHAPE_BOX, true);
    screen.addPhysicsChild(b, PHYSICS_SHAPE_CIRCLE, true);
    // No step has run: the queries use the places the bodies were created at. (110, 90) lies in
    // the box from 80 to 120, and (315, 100) is 15 from the centre of a circle of radius 20.
    EXPECT_EQ(screen.getEntityAtPosition(110, 90), a);
    EXPECT_EQ(screen.getEntityAtPosition(315, 100), b);
    EXPECT_EQ(screen.getEntityAtPosition(200, 100), nullptr);
    EXPECT_TRUE(screen.testEntityAtPosition(b, 300, 85));
    EXPECT_FALSE(screen.testEntityAtPosition(b, 100, 100));
    EXPECT_FALSE(screen.testEntityAtPosition(entity(0, 0, 1, 1), 0, 0));
    EXPECT_FALSE(screen.testEntityCollision(a, b));
}

TEST_F(PhysicsScreenTest, DistanceJointHoldsItsLength)
{
    ScreenEntity* anchor = entity(100, 100, 10, 10);
    ScreenEntity* weight = entity(160, 100, 10, 10);
    screen.addPhysicsChild(anchor, PHYSICS_SHAPE_BOX, true);
    screen.addPhysicsChild(weight, PHYSICS_SHAPE_CIRCLE);
    // The length is taken from the places at creation, 160 - 100 = 60.
    std::unique_ptr<PhysicsJoint> rod(screen.createDistanceJoint(anchor, weight, false));
    ASSERT_NE(rod->joint, nullptr);
    step(120);
    const Vector3 offset = weight->getPosition() - anchor->getPosition();
    EXPECT_NEAR(std::hypot(offset.x, offset.y), 60, 0.5);
    EXPECT_GT(offset.y, 5); // it swung down

    screen.destroyJoint(rod.get());
    EXPECT_EQ(rod->joint, nullptr);
    // A second call on a cleared handle does nothing, so destroying twice is allowed.
    screen.destroyJoint(rod.get());
    EXPECT_EQ(screen.getWorld()->GetJointCount(), 0);
    EXPECT_EQ(screen.createDistanceJoint(anchor, entity(0, 0, 1, 1), false), nullptr);
    EXPECT_EQ(screen.createRevoluteJoint(nullptr, anchor, 0, 0, false, false, 0, 0, false, 0, 0), nullptr);
}

TEST_F(PhysicsScreenTest, RevoluteJointLimitsTheAngleAndGoesWithItsBody)
{
    ScreenEntity* a = entity(100, 100, 10, 10);
    ScreenEntity* b = entity(120, 100, 30, 10);
    screen.addPhysicsChild(a, PHYSICS_SHAPE_BOX, true);
    screen.addPhysicsChild(b, PHYSICS_SHAPE_BOX);
    std::unique_ptr<PhysicsJoint> hinge(screen.createRevoluteJoint(a, b, 0, 0, false, true, -45, 45, false, 0, 0));
    auto* revolute = static_cast<b2RevoluteJoint*>(hinge->joint);
    EXPECT_NEAR(revolute->GetLowerLimit(), -0.785398, 1e-6);
    EXPECT_NEAR(revolute->GetUpperLimit(), 0.785398, 1e-6);
    step(120);
    // The limits are given in degrees and kept in radians, 45 * pi / 180 = 0.7854. The solver may
    // overshoot a little, hence the 0.02.
    EXPECT_LE(revolute->GetJointAngle(), 0.785398 + 0.02);

    // Box2D destroys a body's joints along with the body, so the handle has to be cleared or it
    // would point at freed memory.
    screen.removePhysicsChild(b);
    EXPECT_EQ(hinge->joint, nullptr);
    screen.destroyJoint(hinge.get());
    EXPECT_EQ(screen.getWorld()->GetJointCount(), 0);
}

TEST_F(PhysicsScreenTest, PrismaticJointKeepsTheBodyOnItsAxis)
{
    ScreenEntity* a = entity(100, 100, 10, 10);
    ScreenEntity* b = entity(100, 100, 10, 10);
    screen.addPhysicsChild(a, PHYSICS_SHAPE_BOX, true);
    screen.addPhysicsChild(b, PHYSICS_SHAPE_BOX);
    std::unique_ptr<PhysicsJoint> slide(
        screen.createPrismaticJoint(a, b, Vector2(1, 0), 0, 0, false, -50, 50, true, 0, 0, false));
    ASSERT_NE(slide->joint, nullptr);
    screen.setVelocity(b, 30, 0);
    step(60);
    EXPECT_NEAR(b->getPosition().y, 100, 0.1);
    // At 30 world units per second the body covers the 50 screen units to the upper limit in a
    // sixth of a second and stays there, at 100 + 50.
    EXPECT_NEAR(b->getPosition().x, 150, 1);
}

TEST_F(PhysicsScreenTest, WorldChangesAskedForDuringAStepAreAppliedAfterIt)
{
    ScreenEntity* floor = ground();
    ScreenEntity* box = entity(0, 150, 20, 20);
    ScreenEntity* other = entity(300, 0, 10, 10);
    screen.addPhysicsChild(box, PHYSICS_SHAPE_BOX);
    screen.addPhysicsChild(other, PHYSICS_SHAPE_BOX);
    ScreenEntity* spawned = entity(-300, 0, 10, 10);
    std::unique_ptr<PhysicsJoint> joint;
    // A marker that is not null, so the null checked below must come from the call in the
    // reaction. It is not dereferenced.
    PhysicsScreenEntity* spawnedChild = reinterpret_cast<PhysicsScreenEntity*>(1);
    log.react = [&](PhysicsScreenEvent& event) {
        if (event.getEventCode() != EVENT_NEW_SHAPE_COLLISION || joint)
            return;
        EXPECT_TRUE(screen.getWorld()->IsLocked());
        // Box2D does not create or destroy bodies and joints while the world is locked, so this
        // and the calls after it wait until the step is over.
        joint.reset(screen.createDistanceJoint(floor, other, false));
        screen.setTransform(other, Vector2(400, 0), 0);
        // There is no entry to return yet, so the caller gets null and has to look the entry up
        // after the step.
        spawnedChild = screen.trackPhysicsChild(spawned, PHYSICS_SHAPE_BOX);
        screen.removeChild(box);
        // Cancels a joint that is still queued. The second handle then gets its own, which is why
        // one joint exists at the end.
        screen.destroyJoint(joint.get());
        joint.reset(screen.createDistanceJoint(floor, other, false));
    };
    step(60);
    ASSERT_TRUE(joint);
    EXPECT_EQ(spawnedChild, nullptr);
    EXPECT_NE(screen.getPhysicsByScreenEntity(spawned), nullptr);
    EXPECT_EQ(screen.getPhysicsByScreenEntity(box), nullptr);
    EXPECT_EQ(box->getParentEntity(), nullptr);
    EXPECT_EQ(log.count(EVENT_END_SHAPE_COLLISION), 1);
    EXPECT_NE(joint->joint, nullptr);
    EXPECT_EQ(screen.getWorld()->GetJointCount(), 1);
    EXPECT_NEAR(screen.getPhysicsByScreenEntity(other)->getBody()->GetPosition().x, 40, 0.5);
}

TEST_F(PhysicsScreenTest, AHandleDeletedBeforeItsQueuedJointIsMadeIsForgotten)
{
    ScreenEntity* floor = ground();
    ScreenEntity* box = entity(0, 150, 20, 20);
    screen.addPhysicsChild(box, PHYSICS_SHAPE_BOX);
    bool done = false;
    log.react = [&](PhysicsScreenEvent&) {
        if (done)
            return;
        done = true;
        // The joint is still queued when its handle is deleted, so the request has to be dropped
        // too; otherwise the new joint would be written into freed memory.
        delete screen.createDistanceJoint(floor, box, false);
    };
    step(90);
    EXPECT_TRUE(done);
    EXPECT_EQ(screen.getWorld()->GetJointCount(), 0);
}

TEST_F(PhysicsScreenTest, JointHandlesOutliveTheScreen)
{
    std::unique_ptr<PhysicsJoint> handle;
    {
        PhysicsScreen local;
        ScreenEntity* a = entity(0, 0, 10, 10);
        ScreenEntity* b = entity(20, 0, 10, 10);
        local.trackPhysicsChild(a, PHYSICS_SHAPE_BOX, true);
        local.trackPhysicsChild(b, PHYSICS_SHAPE_BOX);
        handle.reset(local.createDistanceJoint(a, b, false));
        ASSERT_NE(handle->joint, nullptr);
    }
    // The screen and its world are gone here, so the handle must have been cleared on the way.
    // Deleting it afterwards must not reach back to the screen.
    EXPECT_EQ(handle->joint, nullptr);
}

} // namespace
