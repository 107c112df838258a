/*
 * Lua scripts drive Box2D through the Physics2D module, and the outcome is checked from both
 * sides: in Lua through the bindings, and in C++ by looking into the Box2D world. The fixture
 * defines script helpers that make boxes, step the screen and record each contact event, and a
 * test sets `onContact` to act inside a step. Changes asked for there wait until the step ends,
 * and a screen deleted there waits for the core's next update. Tests that need a new world for
 * each case prefix their script with `kFreshScreen`. The remaining tests cover refused arguments,
 * numbers out of range, and who owns entities, joints and handles.
 */
#include "KorvCoreServices.h"
#include "KorvDeferredDeletion.h"
#include "KorvLuaTestState.h"
#include "KorvModuleNames.h"
#include "KorvPhysicsJoint.h"
#include "KorvPhysicsScreen.h"
#include "KorvPhysicsScreenEntity.h"
#include "KorvScreenManager.h"
#include "KorvTestCore.h"
#include "Physics2DClasses.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace Korvid;
using KorvTest::LuaTestState;

namespace {

// No physics screen is needed for this check, so it stands outside the fixture and uses a Lua
// state of its own.
TEST(Physics2DModule, HoldsExactlyTheListedEntriesAndHandleTables)
{
    LuaTestState lua;
    KorvTest::expectModuleAsListed(lua.L, "Physics2D");
}

// A script-made physics screen (10 screen units per world unit, 60 steps a second) whose root
// owns the entities added to it; `box(x, y, w, h)` makes an entity, `steps(n)` steps, and every
// contact event lands in `contacts` (with the reaction `onContact`, when set, run inside).
class Physics2DScript : public testing::Test {
protected:
    // Positions are centres and y grows downwards: the floor at 210 with height 20 has its top at
    // 200. A crate at 150 with height 20 has its bottom at 160, so it falls 40 units, 4 in the
    // world, which takes about 54 steps under a gravity of 10. Tests that run 60 steps rely on
    // this.
    void SetUp() override
    {
        // The handler copies what it needs out of the event into a plain table, so tests can read
        // it after the event is over. `joins` accepts the pair in either order, so no test depends
        // on which entity comes first. `name` passes nil through for a missing entity; inside
        // `box` the parameter of the same name hides it.
        ASSERT_EQ(lua.run("P = Physics2D\n"
                          "screen = P.PhysicsScreen(10, 60)\n"
                          "K.Entity_set_ownsChildren(K.Screen_get_rootEntity(screen), true)\n"
                          "function box(x, y, w, h, name)\n"
                          "  local e = K.ScreenEntity(); K.Entity_set_id(e, name or '')\n"
                          "  K.ScreenEntity_setWidth(e, w); K.ScreenEntity_setHeight(e, h)\n"
                          "  K.ScreenEntity_setPosition(e, x, y)\n"
                          "  return e\n"
                          "end\n"
                          "function ground()\n"
                          "  floor = box(0, 210, 1000, 20, 'floor')\n"
                          "  P.PhysicsScreen_addPhysicsChild(screen, floor, 1, true)\n"
                          "end\n"
                          "function steps(n) for i = 1, n do P.PhysicsScreen_Update(screen) end end\n"
                          "contacts = {}\n"
                          "function __handleEvent(listener, event)\n"
                          "  contacts[#contacts + 1] = {\n"
                          "    code = K.Event_getEventCode(event),\n"
                          "    first = P.PhysicsScreenEvent_getFirstEntity(event),\n"
                          "    second = P.PhysicsScreenEvent_getSecondEntity(event),\n"
                          "    impact = P.PhysicsScreenEvent_get_impactStrength(event),\n"
                          "    pointY = K.Vector2_get_y(P.PhysicsScreenEvent_get_worldCollisionPoint(event)),\n"
                          "    normalY = K.Vector2_get_y(P.PhysicsScreenEvent_get_worldCollisionNormal(event)),\n"
                          "  }\n"
                          "  if onContact then onContact(event) end\n"
                          "end\n"
                          "listener = {}; listener.__ptr = K.EventHandler(listener)\n"
                          "K.EventDispatcher_addEventListener(screen, listener.__ptr, 2048)\n"
                          "K.EventDispatcher_addEventListener(screen, listener.__ptr, 2049)\n"
                          "function name(e) return e and K.Entity_get_id(e) end\n"
                          "function joins(c, a, b) local first, second = name(c.first), name(c.second)\n"
                          "  return (first == a and second == b) or (first == b and second == a) end\n"
                          "function count(code) local n = 0\n"
                          "  for _, c in ipairs(contacts) do if c.code == code then n = n + 1 end end\n"
                          "  return n\n"
                          "end"),
            "");
    }

    // The root owns its children, so deleting the screen takes along the entities still on it. The
    // event handler goes after the screen it listens to. Some tests have deleted the screen
    // already, so deleting it through an emptied handle must raise no error either.
    void TearDown() override
    {
        EXPECT_EQ(lua.run("P.delete_PhysicsScreen(screen); K.delete_EventHandler(listener.__ptr)"), "");
    }

    // The word in a handle is the address of the `KorvBase` part, so the cast goes by way of
    // `KorvBase`. Casting straight to `PhysicsScreen` would skip any offset between the two.
    PhysicsScreen* screen() { return static_cast<PhysicsScreen*>(static_cast<KorvBase*>(lua.wordOf("screen"))); }
    // What comes back is the script's joint object; its `joint` member points to the Box2D joint
    // and is null once that joint is gone.
    PhysicsJoint* joint(const std::string& handle) { return Script::fromWord<PhysicsJoint>(lua.wordOf(handle)); }
    // The entity must be one that `screen` tracks, since the result of the lookup is used without
    // a null check.
    b2Body* bodyOf(const std::string& entity)
    {
        return screen()
            ->getPhysicsByScreenEntity(static_cast<ScreenEntity*>(static_cast<KorvBase*>(lua.wordOf(entity))))
            ->getBody();
    }

    // As the first member it outlives `lua`, so whatever the closing Lua state still frees finds
    // the core in place.
    KorvTest::TestCore core{60, 640, 480};
    LuaTestState lua;
};

TEST_F(Physics2DScript, ABoxLandsAndTheHandlerReadsBeginSolvedAndEndEvents)
{
    // The loop has no step limit: it ends with the first contact, so a crate that never landed
    // would hang the test.
    ASSERT_EQ(lua.run("ground(); crate = box(0, 150, 20, 20, 'crate')\n"
                      "body = P.PhysicsScreen_addPhysicsChild(screen, crate, 1, false)\n"
                      "while #contacts == 0 do steps(1) end"),
        "");
    // Begin and solved events share code 2048 and differ in the impact: the first event comes
    // before the solver has run and carries 0, the second carries the strength. Both arrive within
    // the one step that ended the loop. The contact lies at the floor's top, 210 - 10 = 200. The
    // normal's sign depends on the order of the pair, hence the absolute value. The point (0, 205)
    // is inside the floor, which reaches from 200 to 220, and below the crate.
    lua.expectAll({
        {"contacts[1].code", "2048"},
        {"joins(contacts[1], 'floor', 'crate')", "true"},
        {"contacts[1].impact", "0"},
        {"math.abs(contacts[1].pointY - 200) < 0.5", "true"},
        {"math.abs(contacts[1].normalY)", "1"},
        {"contacts[2].code", "2048"},
        {"contacts[2].impact > 0", "true"},
        {"P.PhysicsScreen_testEntityCollision(screen, crate, floor)", "true"},
        {"name(P.PhysicsScreenEntity_getScreenEntity(body))", "'crate'"},
        {"P.PhysicsScreen_getPhysicsByScreenEntity(screen, crate) ~= nil", "true"},
        {"name(P.PhysicsScreen_getEntityAtPosition(screen, 0, 205))", "'floor'"},
        {"P.PhysicsScreen_testEntityAtPosition(screen, crate, 500, 500)", "false"},
    });
    // Negative y is up. After 30 steps, half a second, gravity has taken 5 off the speed of 20, so
    // the crate is still rising: there is one end event and no second landing.
    ASSERT_EQ(lua.run("P.PhysicsScreen_setVelocityY(screen, crate, -20); steps(30)"), "");
    lua.expectAll({
        {"count(2049)", "1"},
        {"joins(contacts[#contacts], 'floor', 'crate')", "true"},
        {"P.PhysicsScreen_testEntityCollision(screen, crate, floor)", "false"},
    });
}

TEST_F(Physics2DScript, AHandlerThatRemovesTheBodyItTouchesTakesItOffAfterTheStep)
{
    // The handler answers each 2048 event, begin and solved alike, so the removal can be asked for
    // more than once before the step ends, and the repeat must do no harm.
    ASSERT_EQ(lua.run("ground(); crate = box(0, 150, 20, 20, 'crate')\n"
                      "P.PhysicsScreen_addPhysicsChild(screen, crate, 1, false)\n"
                      "function onContact(event)\n"
                      "  if K.Event_getEventCode(event) == 2048 then\n"
                      "    P.PhysicsScreen_removePhysicsChild(screen, crate)\n"
                      "  end\n"
                      "end\n"
                      "steps(60)"),
        "");
    // Taking a touching body out of the world ends its contact, which accounts for the single end
    // event, and it still names both entities.
    lua.expectAll({
        {"P.PhysicsScreen_getPhysicsByScreenEntity(screen, crate)", "nil"},
        {"K.Entity_getParentEntity(crate)", "nil"},
        {"count(2049)", "1"},
        {"joins(contacts[#contacts], 'floor', 'crate')", "true"},
        {"P.PhysicsScreen_testEntityCollision(screen, crate, floor)", "false"},
    });
    // The floor is the one body left.
    EXPECT_EQ(screen()->getWorld()->GetBodyCount(), 1);
    // Removal ended the screen's ownership, and the script still holds the crate, so the script
    // has to delete it.
    EXPECT_EQ(lua.run("K.delete_ScreenEntity(crate)"), "");
}

TEST_F(Physics2DScript, DeletingATrackedEntityTakesItsBodyOutOfTheWorld)
{
    // Between steps: the body goes at once, whatever listeners the entity had.
    ASSERT_EQ(lua.run("ground()"), "");
    // Three ways to delete: directly, after all listeners were taken off the entity, and through a
    // parent that owns it. The second would fail if the screen learnt of the deletion from a
    // listener that a script can remove; in the third the script never names the shape in a delete
    // call.
    for (const char* deletion : {
             "K.delete_ScreenShape(shape)",
             "K.EventDispatcher_removeAllHandlers(shape); K.delete_ScreenShape(shape)",
             "holder = K.ScreenEntity(); K.Entity_set_ownsChildren(holder, true); K.Entity_addChild(holder, shape)\n"
             "K.delete_ScreenEntity(holder)",
         }) {
        // The three steps after the deletion would run into a body whose entity is gone, had it
        // stayed in the world.
        ASSERT_EQ(lua.run(std::string("shape = K.ScreenShape(1, 20, 20); K.ScreenEntity_setPosition(shape, 0, 150)\n"
                                      "P.PhysicsScreen_addPhysicsChild(screen, shape, 1, false)\n")
                      + deletion + "\nsteps(3)"),
            "")
            << deletion;
        EXPECT_EQ(screen()->getWorld()->GetBodyCount(), 1) << deletion;
        EXPECT_EQ(lua.compare("P.PhysicsScreen_getEntityAtPosition(screen, 0, 150)", "nil"), "ok") << deletion;
    }

    // Inside a contact event of the step: the body goes once the step is over, and the world
    // steps on with the bodies left.
    ASSERT_EQ(
        lua.run(
            "crate = box(0, 150, 20, 20, 'crate'); P.PhysicsScreen_addPhysicsChild(screen, crate, 1, false)\n"
            "other = box(100, 150, 20, 20, 'other'); P.PhysicsScreen_addPhysicsChild(screen, other, 1, false)\n"
            "function onContact(event)\n"
            "  if crate and K.Event_getEventCode(event) == 2048 then K.delete_ScreenEntity(crate); crate = nil end\n"
            "end\n"
            "steps(60)"),
        "");
    // A nil `crate` shows that the handler did run. The check of `crate` in the handler keeps the
    // landing of `other` from asking for a second deletion.
    EXPECT_EQ(lua.compare("crate", "nil"), "ok");
    // The floor and `other` remain.
    EXPECT_EQ(screen()->getWorld()->GetBodyCount(), 2);
    EXPECT_EQ(lua.compare("P.PhysicsScreen_testEntityCollision(screen, other, floor)", "true"), "ok");
}

TEST_F(Physics2DScript, PushesMoveBodiesInWorldUnitsPerSecond)
{
    // Without gravity a velocity stays as it was set, so exact comparisons hold. `loose` is never
    // added to the screen and stands for an entity without a body. The extra parentheses in
    // `speedX` cut the two results of `speed` down to the first.
    ASSERT_EQ(lua.run("P.PhysicsScreen_setGravity(screen, K.Vector2(0, 0))\n"
                      "crate = box(0, 0, 20, 20); body = P.PhysicsScreen_addPhysicsChild(screen, crate, 1, false)\n"
                      "loose = box(0, 0, 20, 20)\n"
                      "function speed() local v = P.PhysicsScreen_getVelocity(screen, crate)\n"
                      "  return K.Vector2_get_x(v), K.Vector2_get_y(v) end\n"
                      "function speedX() return (speed()) end\n"
                      "function speedY() return select(2, speed()) end"),
        "");
    // The setters return nothing, which counts as nil inside an expression, so `setter or getter`
    // calls the setter first and then yields the value read back. For `loose`, reading gives a
    // real zero vector and setting does nothing. The crate is 2 x 2 world units with density 1, so
    // its mass is 4 and an impulse of 4 adds a speed of 1, hence the bound of 0.9.
    lua.expectAll({
        {"debug.getmetatable(P.PhysicsScreen_getVelocity(screen, loose))", "debug.getregistry()['Korvcore.Vector2']"},
        {"K.Vector2_get_x(P.PhysicsScreen_getVelocity(screen, loose))", "0"},
        {"(P.PhysicsScreen_setVelocity(screen, crate, 3, -2) or speedX())", "3"},
        {"speedY()", "-2"},
        {"(P.PhysicsScreen_setVelocityX(screen, crate, 5) or speedX())", "5"},
        {"(P.PhysicsScreen_setVelocityY(screen, crate, 7) or speedY())", "7"},
        {"(P.PhysicsScreenEntity_setVelocity(body, 1, 1) or speedX())", "1"},
        {"(P.PhysicsScreenEntity_setVelocityX(body, 2) or speedX())", "2"},
        {"(P.PhysicsScreenEntity_setVelocityY(body, 4) or speedY())", "4"},
        {"(P.PhysicsScreen_setVelocity(screen, crate, 0.0001, 0.0001) or P.PhysicsScreen_applyImpulse(screen, crate, "
         "4, 0)"
         " or speedX() > 0.9)",
            "true"},
        {"(P.PhysicsScreenEntity_applyImpulse(body, 0, 4) or speedY() > 0.9)", "true"},
        {"P.PhysicsScreen_setVelocity(screen, loose, 9, 9)", "nil"},
    });
    // A copy, not a reference: Box2D hands out its own velocity by reference, and that changes
    // with the step.
    const b2Vec2 before = bodyOf("crate")->GetLinearVelocity();
    // Forces and torques act over a step, so one has to run before anything shows: 40 / 4 = 10,
    // times 1/60 of a second, adds about 0.17 to each speed. The torque comes on top of the spin
    // of 2, so the result must exceed 2.
    ASSERT_EQ(lua.run("P.PhysicsScreen_applyForce(screen, crate, 40, 0)\n"
                      "P.PhysicsScreenEntity_applyForce(body, K.Vector2(0, 40))\n"
                      "P.PhysicsScreen_setSpin(screen, crate, 2)\n"
                      "P.PhysicsScreenEntity_applyTorque(body, 1)\n"
                      "steps(1)"),
        "");
    EXPECT_GT(bodyOf("crate")->GetLinearVelocity().x, before.x);
    EXPECT_GT(bodyOf("crate")->GetLinearVelocity().y, before.y);
    EXPECT_GT(bodyOf("crate")->GetAngularVelocity(), 2);

    // Moving `where` after the call must not move the body, which shows that the position was
    // taken by value.
    ASSERT_EQ(lua.run("where = K.Vector2(100, 50)\n"
                      "P.PhysicsScreen_setTransform(screen, crate, where, 90)\n"
                      "K.Vector2_set_x(where, 0)"),
        "");
    // 100 screen units at 10 per world unit make 10, and the 90 degrees arrive as pi / 2 radians.
    EXPECT_NEAR(bodyOf("crate")->GetPosition().x, 10, 1e-4);
    EXPECT_NEAR(bodyOf("crate")->GetAngle(), b2_pi / 2, 1e-4);
    EXPECT_EQ(lua.run("K.delete_ScreenEntity(loose)"), "");
}

// Box2D asserts on a fixture without area: such a shape gives a body without a fixture, and
// the world steps on.
TEST_F(Physics2DScript, ShapesWithoutAreaGiveBodiesWithoutFixtures)
{
    // `entity` is a Lua expression that makes the box, and `shapeKind` is passed on as the third
    // argument.
    struct Case {
        const char* entity;
        int shapeKind;
        bool hasFixture;
    };
    // In Lua 0/0 is not a number and 1/0 is infinity. A zero in either direction is enough to lose
    // the fixture for kind 1, and for kind 2 a height of 20 does not make up for a width of zero.
    // A negative width still spans an area, so -20 x 20 keeps its fixture.
    const Case cases[] = {
        {"box(0, 0, 0, 20)", 1, false},
        {"box(0, 0, 20, 0)", 1, false},
        {"box(0, 0, 0/0, 20)", 1, false},
        {"box(0, 0, 1/0, 20)", 1, false},
        {"box(0, 0, 0, 20)", 2, false},
        {"box(0, 0, 0/0, 20)", 2, false},
        {"box(0, 0, -20, 20)", 1, true},
        {"box(0, 0, 20, 20)", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entity);
        // The bodies are dynamic and stay in the one world from case to case, so the later steps
        // also run with the earlier bodies that have no fixture.
        ASSERT_EQ(lua.run(std::string("e = ") + c.entity + "\nP.PhysicsScreen_addPhysicsChild(screen, e, "
                      + std::to_string(c.shapeKind) + ", false)\nsteps(3)"),
            "");
        auto* entity = static_cast<ScreenEntity*>(static_cast<KorvBase*>(lua.wordOf("e")));
        // The entity is tracked in every case, with or without a fixture, so the lookup can be
        // used directly.
        EXPECT_EQ(screen()->getPhysicsByScreenEntity(entity)->getFixture() != nullptr, c.hasFixture);
    }
}

// Numbers that are not finite never reach the world: a body made at such a place starts at
// the origin, a screen made with such a scale or rate takes the defaults, and pushes, moves
// and gravity of such numbers are ignored.
TEST_F(Physics2DScript, NumbersThatAreNotFiniteNeverReachTheWorld)
{
    // A scale of 0 is finite but just as unusable as a divisor, so it is tried along with the rate
    // that is not a number. In the loop the bad value stands next to a good one, in the position
    // and then in the angle, so each part has to be checked by itself.
    ASSERT_EQ(lua.run("odd = P.PhysicsScreen(0, 0/0)\n"
                      "K.Entity_set_ownsChildren(K.Screen_get_rootEntity(odd), true)\n"
                      "nowhere = box(0/0, 1/0, 20, 20); K.ScreenEntity_setRotation(nowhere, 0/0)\n"
                      "P.PhysicsScreen_addPhysicsChild(odd, nowhere, 1, false, 0/0, 0/0, 1/0)\n"
                      "crate = box(0, 0, 20, 20); body = P.PhysicsScreen_addPhysicsChild(screen, crate, 1, false)\n"
                      "for _, bad in ipairs({0/0, 1/0, -1/0}) do\n"
                      "  P.PhysicsScreen_setTransform(screen, crate, K.Vector2(bad, 0), 0)\n"
                      "  P.PhysicsScreen_setTransform(screen, crate, K.Vector2(0, 0), bad)\n"
                      "  P.PhysicsScreen_setVelocity(screen, crate, bad, 1)\n"
                      "  P.PhysicsScreen_setVelocityX(screen, crate, bad)\n"
                      "  P.PhysicsScreen_setVelocityY(screen, crate, bad)\n"
                      "  P.PhysicsScreen_applyForce(screen, crate, bad, 0)\n"
                      "  P.PhysicsScreen_applyImpulse(screen, crate, 0, bad)\n"
                      "  P.PhysicsScreen_setSpin(screen, crate, bad)\n"
                      "  P.PhysicsScreenEntity_applyTorque(body, bad)\n"
                      "  P.PhysicsScreen_setGravity(screen, K.Vector2(bad, 0))\n"
                      "  P.PhysicsScreen_setGravity(odd, K.Vector2(0, bad))\n"
                      "end\n"
                      "steps(30); P.PhysicsScreen_Update(odd)"),
        "");
    const b2Vec2 position = bodyOf("crate")->GetPosition();
    EXPECT_NEAR(position.x, 0, 1e-4);
    // Had a bad gravity been taken, or the default been lost, the crate would not be here: 30
    // steps under a gravity of 10 bring it about 1.3 world units down.
    EXPECT_GT(position.y, 0) << "fell under the default gravity";
    EXPECT_NEAR(bodyOf("crate")->GetAngle(), 0, 1e-4);
    auto* odd = static_cast<PhysicsScreen*>(static_cast<KorvBase*>(lua.wordOf("odd")));
    // Both defaults match what the fixture passes for its own screen, 10 units and 60 steps.
    EXPECT_EQ(odd->getWorldScale(), 10);
    EXPECT_NEAR(odd->getTimeStep(), 1.0 / 60, 1e-6);
    auto* nowhere = static_cast<ScreenEntity*>(static_cast<KorvBase*>(lua.wordOf("nowhere")));
    const b2Body* lost = odd->getPhysicsByScreenEntity(nowhere)->getBody();
    // `IsValid` is Box2D's check that both coordinates are finite.
    EXPECT_TRUE(lost->GetPosition().IsValid());
    EXPECT_TRUE(std::isfinite(lost->GetAngle()));
    EXPECT_EQ(lua.run("P.delete_PhysicsScreen(odd)"), "");
}

TEST_F(Physics2DScript, JointsJoinBodiesAndDestroyingThemAgainOrAfterTheirBodyIsHarmless)
{
    // `anchor` is static and `swing` starts 50 screen units away, 5 in the world. Three joints of
    // different kinds tie the same two bodies, and `loose` is never added to the screen.
    ASSERT_EQ(lua.run("anchor = box(0, 0, 10, 10); P.PhysicsScreen_addPhysicsChild(screen, anchor, 1, true)\n"
                      "swing = box(50, 0, 10, 10); P.PhysicsScreen_addPhysicsChild(screen, swing, 1, false)\n"
                      "rod = P.PhysicsScreen_createDistanceJoint(screen, anchor, swing, false)\n"
                      "pin = P.PhysicsScreen_createRevoluteJoint(screen, anchor, swing, 0, 0, 1)\n"
                      "rail = P.PhysicsScreen_createPrismaticJoint(screen, anchor, swing, K.Vector2(1, 0), 0, 0)\n"
                      "loose = box(0, 0, 10, 10)\n"
                      "steps(60)"),
        "");
    // An entity without a body and a pair of one and the same body both give nil in place of a
    // joint handle.
    lua.expectAll({
        {"debug.getmetatable(rod)", "debug.getregistry()['Physics2D.PhysicsJoint']"},
        {"P.PhysicsScreen_createDistanceJoint(screen, anchor, loose, true)", "nil"},
        {"P.PhysicsScreen_createRevoluteJoint(screen, loose, swing, 0, 0)", "nil"},
        // A joint of a body to itself would stop the physics library.
        {"P.PhysicsScreen_createDistanceJoint(screen, swing, swing, true)", "nil"},
        {"P.PhysicsScreen_createRevoluteJoint(screen, anchor, anchor, 0, 0)", "nil"},
        {"P.PhysicsScreen_createPrismaticJoint(screen, swing, swing, K.Vector2(1, 0), 0, 0)", "nil"},
    });
    // Just the three joints from the set-up exist; none of the refused calls left one behind.
    EXPECT_EQ(screen()->getWorld()->GetJointCount(), 3);
    auto* pin = joint("pin");
    // The handle stores the general Box2D joint pointer, and the cast holds because `pin` was made
    // by the revolute call.
    auto* revolute = static_cast<b2RevoluteJoint*>(pin->joint);
    EXPECT_FALSE(revolute->GetCollideConnected()); // 1 is no boolean: the default holds
    EXPECT_FALSE(revolute->IsLimitEnabled());
    EXPECT_FALSE(revolute->IsMotorEnabled());
    EXPECT_NEAR(revolute->GetAnchorA().x, 0, 1e-4);
    EXPECT_NEAR(bodyOf("swing")->GetPosition().x, 5, 0.05); // the rod keeps its length

    // The first call empties the handle, so the second finds nothing to destroy. A joint object
    // made by the script itself is empty from the start and takes the same path.
    ASSERT_EQ(lua.run("P.PhysicsScreen_destroyJoint(screen, rod); P.PhysicsScreen_destroyJoint(screen, rod)\n"
                      "P.PhysicsScreen_destroyJoint(screen, P.PhysicsJoint())"),
        "");
    EXPECT_EQ(screen()->getWorld()->GetJointCount(), 2);
    // Removing `swing` destroys the two joints left on it, so both destroy calls that follow get
    // emptied handles. The assignment gives nil to all three names, since Lua fills missing values
    // with nil. `swing` no longer belongs to the screen, so the script deletes it.
    ASSERT_EQ(lua.run("P.PhysicsScreen_removePhysicsChild(screen, swing)\n"
                      "P.PhysicsScreen_destroyJoint(screen, pin); P.PhysicsScreen_destroyJoint(screen, rail)\n"
                      "rod, pin, rail = nil; collectgarbage()\n"
                      "K.delete_ScreenEntity(swing); K.delete_ScreenEntity(loose)"),
        "");
    EXPECT_EQ(screen()->getWorld()->GetJointCount(), 0);
}

TEST_F(Physics2DScript, AddPhysicsChildTakesItsDefaultsAndRefusesAMissingStaticSwitch)
{
    ASSERT_EQ(lua.run("crate = box(0, 0, 20, 20)"), "");
    // Counting the screen as the first argument, the static switch is the fourth. It has no
    // default, unlike those after it.
    EXPECT_NE(
        lua.errorOf("P.PhysicsScreen_addPhysicsChild(screen, crate, 1)").find("bad argument #4"), std::string::npos);
    // The arguments are checked before anything is made, so the refused call leaves no body.
    EXPECT_EQ(screen()->getWorld()->GetBodyCount(), 0);
    // The returned handle is dropped and collected at once; the body has to stay, since the screen
    // holds it and not the handle.
    ASSERT_EQ(lua.run("P.PhysicsScreen_addPhysicsChild(screen, crate, 1, false); collectgarbage()"), "");
    // These are the values that hold when the call ends after the static switch.
    const b2Fixture* fixture = bodyOf("crate")->GetFixtureList();
    EXPECT_EQ(bodyOf("crate")->GetType(), b2_dynamicBody);
    EXPECT_FLOAT_EQ(fixture->GetFriction(), 0.1f);
    EXPECT_FLOAT_EQ(fixture->GetDensity(), 1);
    EXPECT_FLOAT_EQ(fixture->GetRestitution(), 0);
    EXPECT_FALSE(fixture->IsSensor());
    EXPECT_FALSE(bodyOf("crate")->IsFixedRotation());
    EXPECT_EQ(fixture->GetFilterData().groupIndex, 0);

    // The arguments after the static switch are friction, density, restitution, a switch left
    // false, fixed rotation and the group index; the checks below read back friction, rotation and
    // group.
    ASSERT_EQ(lua.run("sensor = box(0, 100, 20, 20)\n"
                      "probe = P.PhysicsScreen_addCollisionChild(screen, sensor, 2)\n"
                      "outline = box(100, 100, 20, 10, 'outline')\n"
                      "P.PhysicsScreen_addPhysicsChild(screen, outline, 3, true, 0.5, 2, 0.25, false, true, -1)"),
        "");
    EXPECT_EQ(lua.compare("P.PhysicsScreenEntity_get_collisionOnly(probe)", "true"), "ok");
    // A collision child is tracked like any other but its fixture is a sensor: it reports touching
    // and pushes nothing.
    EXPECT_TRUE(bodyOf("sensor")->GetFixtureList()->IsSensor());
    const b2Fixture* outline = bodyOf("outline")->GetFixtureList();
    ASSERT_NE(outline, nullptr); // a mesh kind on a plain entity falls back to its box
    EXPECT_EQ(outline->GetShape()->GetType(), b2Shape::e_polygon);
    EXPECT_FLOAT_EQ(outline->GetFriction(), 0.5f);
    EXPECT_EQ(outline->GetFilterData().groupIndex, -1);
    EXPECT_TRUE(bodyOf("outline")->IsFixedRotation());
    // The box reaches 10 to each side of x = 100 and 5 of y = 100, so (108, 104) lies just inside
    // its corner.
    EXPECT_EQ(lua.compare("name(P.PhysicsScreen_getEntityAtPosition(screen, 108, 104))", "'outline'"), "ok");
}

TEST_F(Physics2DScript, EntriesTakingLibraryObjectsRefuseEveryHandleAScriptCanHold)
{
    ASSERT_EQ(
        lua.run("crate = box(0, 0, 20, 20); body = P.PhysicsScreen_addPhysicsChild(screen, crate, 1, false)"), "");
    // These entries want raw Box2D objects such as fixtures, shapes and contacts, which no script
    // can make. Each call passes a genuine handle of another type, and the last one a file handle
    // of Lua's own library, so the check has to tell types apart and not just find a handle there.
    for (const char* call : {
             "P.PhysicsScreen_getPhysicsEntityByFixture(screen, body)",
             "P.PhysicsScreen_getPhysicsEntityByShape(screen, K.Vector2(1, 2))",
             "P.PhysicsScreen_BeginContact(screen, screen)",
             "P.PhysicsScreen_EndContact(screen, P.PhysicsJoint())",
             "P.PhysicsScreen_PostSolve(screen, P.PhysicsScreenEvent(), body)",
             "P.PhysicsScreen_destroyMouseJoint(screen, P.PhysicsJoint())",
             "P.PhysicsScreenEntity(crate, screen, 10, 1, false, 0.1, 1, 0, false, false)",
             "P.PhysicsScreen_BeginContact(screen, io.stdout)",
         }) {
        EXPECT_NE(lua.errorOf(call).find("bad argument #2"), std::string::npos) << call;
    }
    // The constructor call in the list was refused too, so the crate's body is still the only one.
    EXPECT_EQ(screen()->getWorld()->GetBodyCount(), 1);
}

TEST_F(Physics2DScript, ScriptMadeEventsAndBorrowedHandlesFollowTheFrame)
{
    // The setters treat unfitting values by kind: a string for the strength ends up as 0, while
    // the number 1 for the switch counts as true. That differs from the optional switch of a
    // revolute joint, where 1 is no boolean and the default holds.
    ASSERT_EQ(lua.run("e = P.PhysicsScreenEvent()\n"
                      "P.PhysicsScreenEvent_set_impactStrength(e, 'hard')\n"
                      "P.PhysicsScreenEvent_set_frictionStrength(e, 2.5)\n"
                      "P.PhysicsScreenEvent_set_worldCollisionPoint(e, K.Vector2(3, 4))\n"
                      "crate = box(0, 0, 20, 20); body = P.PhysicsScreen_addPhysicsChild(screen, crate, 1, false)\n"
                      "P.PhysicsScreenEntity_set_collisionOnly(body, 1)"),
        "");
    // An event made by a script has no entities, so both getters give nil, and a vector that was
    // never set reads as zero. `body` is borrowed: the handle does not own the physics entity, the
    // screen does.
    lua.expectAll({
        {"P.PhysicsScreenEvent_getFirstEntity(e)", "nil"},
        {"P.PhysicsScreenEvent_getSecondEntity(e)", "nil"},
        {"P.PhysicsScreenEvent_get_impactStrength(e)", "0"},
        {"P.PhysicsScreenEvent_get_frictionStrength(e)", "2.5"},
        {"K.Vector2_get_y(P.PhysicsScreenEvent_get_worldCollisionPoint(e))", "4"},
        {"K.Vector2_get_x(P.PhysicsScreenEvent_get_localCollisionNormal(e))", "0"},
        {"debug.getmetatable(e)", "debug.getregistry()['Physics2D.PhysicsScreenEvent']"},
        {"borrowed(body)", "true"},
        {"P.PhysicsScreenEntity_get_collisionOnly(body)", "true"},
    });
    // The borrowed physics entity handle goes without touching what the screen tracks.
    ASSERT_EQ(
        lua.run("body = nil; collectgarbage(); P.PhysicsScreen_Update(screen); P.PhysicsScreen_Shutdown(screen)"), "");
    // Collecting the handle, a step and a shutdown call all leave the crate tracked.
    EXPECT_EQ(lua.compare("P.PhysicsScreen_getPhysicsByScreenEntity(screen, crate) ~= nil", "true"), "ok");
    // The second delete finds the handle emptied by the first, and the collector then finds
    // nothing left to free.
    ASSERT_EQ(lua.run("P.delete_PhysicsScreenEvent(e); P.delete_PhysicsScreenEvent(e); e = nil; collectgarbage()"), "");
}

// A fresh screen in `screen` (the last one deleted): its root owns the entities, the listener
// hears its contacts, and `reaction` runs once, inside the first contact event, with a crate
// landing on the floor and an entity `extra` that no screen holds.
constexpr const char* kFreshScreen =
    "if screen then P.delete_PhysicsScreen(screen) end\n"
    "if extra then K.delete_ScreenEntity(extra) end\n"
    "screen = P.PhysicsScreen(10, 60)\n"
    "K.Entity_set_ownsChildren(K.Screen_get_rootEntity(screen), true)\n"
    "K.EventDispatcher_addEventListener(screen, listener.__ptr, 2048)\n"
    "K.EventDispatcher_addEventListener(screen, listener.__ptr, 2049)\n"
    "contacts = {}; reacted = false\n"
    "ground(); crate = box(0, 150, 20, 20, 'crate'); P.PhysicsScreen_addPhysicsChild(screen, crate, 1, false)\n"
    "extra = box(300, 0, 20, 20, 'extra')\n"
    "function onContact() if not reacted then reacted = true; reaction() end end\n";

// A listener of the screen's own contact event deletes the screen: the script reaches it and
// the entities its root owns no more, no further event comes, and they are deleted, the screen
// leaving the screen manager, at the hub's next update once its step is over. A hub update that
// the listener asks for itself runs while the step still holds the screen, so the deletions
// wait for it all the same.
TEST_F(Physics2DScript, AListenerMayDeleteTheScreenWhoseStepItHears)
{
    // The second reaction also asks for a hub update from inside the listener, while the step is
    // still on the stack. Deleting right there would pull the world out from under the running
    // step.
    for (const char* reaction : {
             "P.delete_PhysicsScreen(screen)",
             "P.delete_PhysicsScreen(screen); K.CoreServices_Update(K.CoreServices_getInstance(), 16)",
         }) {
        SCOPED_TRACE(reaction);
        // `finished` is set after the reaction's last call, so it shows that the listener ran to
        // its end without an error. `held` is a handle to the crate's physics entity, kept to see
        // what it turns into once the screen is gone.
        ASSERT_EQ(lua.run(std::string(kFreshScreen) + "function reaction() " + reaction
                      + "; finished = true end\n"
                        "finished = false; held = P.PhysicsScreen_getPhysicsByScreenEntity(screen, crate)"),
            "");
        // Taken while the screen still exists and later used as an address to look up in the
        // screen manager, never to reach the object.
        const Screen* gone = screen();
        // The loop has to stop once the listener has reacted, because another step through the
        // emptied handle would raise an error. The landing comes after about 54 steps, well within
        // 120.
        ASSERT_EQ(lua.run("for i = 1, 120 do if reacted then break end; P.PhysicsScreen_Update(screen) end"), "");
        // `extra` is not among them because no screen holds it.
        EXPECT_EQ(DeferredDeletion::pendingCount(), 3) << "the screen, the ground and the crate";
        // `pcall` returns false and the message, and `select(2, ...)` picks the message. The
        // handles are empty as soon as the script has deleted the screen, although the objects
        // themselves are still waiting. One recorded contact means that the solved event, which
        // would have followed in the same step, was held back.
        lua.expectAll({
            {"finished", "true"},
            {"#contacts", "1"},
            {"(select(2, pcall(P.PhysicsScreen_Update, screen)):find('got null handle') ~= nil)", "true"},
            {"(select(2, pcall(K.Entity_get_id, crate)):find('got null handle') ~= nil)", "true"},
        });
        // This update runs outside the step, so nothing holds the screen any longer and all three
        // deletions go through.
        core.updateCore();
        EXPECT_EQ(DeferredDeletion::pendingCount(), 0);
        EXPECT_FALSE(CoreServices::getInstance()->getScreenManager()->lists(gone));
        // The physics entity went with its screen, and the borrowed handle to it has become empty
        // instead of pointing to freed memory.
        EXPECT_NE(lua.errorOf("P.PhysicsScreenEntity_applyTorque(held, 1)").find("got null handle"), std::string::npos);
    }
    // Every fresh screen deletes the `extra` of the round before, which leaves the last one to
    // delete here.
    ASSERT_EQ(lua.run("K.delete_ScreenEntity(extra)"), "");
}

// What a listener asks of the world during a step waits for the step's end; whatever it names
// may be deleted before then, and that change then does nothing.
TEST_F(Physics2DScript, ChangesWaitingForTheStepSkipWhatWasDeletedMeanwhile)
{
    // `bodies` and `joints` are what the world must hold once the steps are over.
    struct Case {
        const char* reaction;
        int bodies;
        int joints;
    };
    // The floor and the crate make two bodies to begin with. Adding `extra` gives 3, unless it is
    // deleted before the step ends, which leaves 2; deleting the crate leaves 1. A joint asked for
    // during the step has a handle at once but is made later, so deleting or destroying it, or
    // deleting one of its bodies, before then leaves 0.
    const Case cases[] = {
        {"P.PhysicsScreen_trackPhysicsChild(screen, extra, 1, false); K.delete_ScreenEntity(extra)", 2, 0},
        {"P.PhysicsScreen_addCollisionChild(screen, extra, 1); K.delete_ScreenEntity(extra)", 2, 0},
        {"P.PhysicsScreen_addPhysicsChild(screen, extra, 1, false)", 3, 0},
        {"P.PhysicsScreen_setTransform(screen, crate, K.Vector2(5, 5), 0); K.delete_ScreenEntity(crate)", 1, 0},
        {"P.PhysicsScreen_removePhysicsChild(screen, crate); K.delete_ScreenEntity(crate)", 1, 0},
        {"rod = P.PhysicsScreen_createDistanceJoint(screen, crate, floor, false)", 2, 1},
        {"rod = P.PhysicsScreen_createDistanceJoint(screen, crate, floor, false); P.delete_PhysicsJoint(rod)", 2, 0},
        {"rod = P.PhysicsScreen_createDistanceJoint(screen, crate, floor, false); K.delete_ScreenEntity(crate)", 1, 0},
        {"rod = P.PhysicsScreen_createDistanceJoint(screen, crate, floor, false)\n"
         "P.PhysicsScreen_destroyJoint(screen, rod)",
            2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reaction);
        // 60 steps cover the landing after about 54 and some steps beyond it, so the delayed
        // changes have been carried out and the world has moved on with them.
        ASSERT_EQ(lua.run(std::string(kFreshScreen) + "function reaction() " + c.reaction + " end\nsteps(60)"), "");
        // Without this check, cases whose counts equal the starting 2 bodies and 0 joints would
        // pass even if the crate never landed.
        EXPECT_EQ(lua.compare("reacted", "true"), "ok");
        EXPECT_EQ(screen()->getWorld()->GetBodyCount(), c.bodies);
        EXPECT_EQ(screen()->getWorld()->GetJointCount(), c.joints);
        // Three of the cases make no joint, so `rod` has to be cleared between rounds. In one case
        // the reaction has already deleted the handle, and a second delete must go through.
        ASSERT_EQ(lua.run("if rod then P.delete_PhysicsJoint(rod) end; rod = nil"), "");
    }
    ASSERT_EQ(lua.run("K.delete_ScreenEntity(extra)"), "");
}

// Joints go with their bodies: Box2D destroys a body's joints with it, and their handles turn
// empty, as do those of a deleted screen, also of a joint that was waiting for its step.
TEST_F(Physics2DScript, JointHandlesOutliveTheirJointsAndScreens)
{
    // `swing` is deleted between steps, so its body and both joints go at once and the two steps
    // run without them.
    ASSERT_EQ(lua.run("anchor = box(0, 0, 10, 10); P.PhysicsScreen_addPhysicsChild(screen, anchor, 1, true)\n"
                      "swing = box(50, 0, 10, 10); P.PhysicsScreen_addPhysicsChild(screen, swing, 1, false)\n"
                      "rod = P.PhysicsScreen_createDistanceJoint(screen, anchor, swing, false)\n"
                      "pin = P.PhysicsScreen_createRevoluteJoint(screen, anchor, swing, 0, 0)\n"
                      "K.delete_ScreenEntity(swing); steps(2)"),
        "");
    EXPECT_EQ(screen()->getWorld()->GetJointCount(), 0);
    // The script's joint object is still there to be read; just the pointer inside it was cleared.
    EXPECT_EQ(joint("rod")->joint, nullptr);
    // Three ways for a joint to end come together: `pin` lost its body on the first screen, `kept`
    // exists when its screen is deleted, and `waiting` is asked for in the same reaction that
    // deletes the screen, so its turn never comes. `extra` is added to the screen here and goes
    // with it, unlike in the other tests that use the fresh screen.
    ASSERT_EQ(
        lua.run("P.PhysicsScreen_destroyJoint(screen, rod); P.delete_PhysicsJoint(rod)\n" + std::string(kFreshScreen)
            + "P.PhysicsScreen_addPhysicsChild(screen, extra, 1, true)\n"
              "kept = P.PhysicsScreen_createRevoluteJoint(screen, extra, floor, 0, 0)\n"
              "function reaction()\n"
              "  waiting = P.PhysicsScreen_createDistanceJoint(screen, crate, floor, false)\n"
              "  P.delete_PhysicsScreen(screen)\n"
              "end\n"
              "for i = 1, 120 do if reacted then break end; P.PhysicsScreen_Update(screen) end"),
        "");
    // The deleted screen goes in this update, after which the handles have to be empty.
    core.updateCore();
    for (const char* handle : {"kept", "waiting", "pin"}) {
        // A joint handle that is not borrowed belongs to the script, so the object behind it lives
        // until the script lets go, whatever became of the Box2D joint.
        EXPECT_EQ(lua.compare(std::string("borrowed(") + handle + ")", "false"), "ok") << handle;
        EXPECT_EQ(joint(handle)->joint, nullptr) << handle;
    }
    // An empty handle may also be passed to a screen that never made the joint. `extra` went with
    // its screen, so this delete works on an emptied handle, and the new screen is there for the
    // teardown to delete.
    ASSERT_EQ(lua.run("screen = P.PhysicsScreen(10, 60); P.PhysicsScreen_destroyJoint(screen, waiting)\n"
                      "K.delete_ScreenEntity(extra); rod, pin, kept, waiting = nil; collectgarbage()"),
        "");
}

// Numbers Box2D cannot take stop before the world with one log line each: finite doubles
// beyond float range, a density whose mass would overflow, joint settings that are not finite
// and a prismatic joint whose lower limit lies above its upper one.
TEST_F(Physics2DScript, ValuesBeyondWhatBox2DTakesStopWithOneLogLine)
{
    // `far` gets its usable body first and is moved out of range afterwards, so the joint call
    // meets a tracked entity whose position no float can hold.
    ASSERT_EQ(lua.run("ground(); crate = box(0, 150, 20, 20, 'crate')\n"
                      "body = P.PhysicsScreen_addPhysicsChild(screen, crate, 1, false)\n"
                      "post = box(100, 150, 20, 20, 'post'); P.PhysicsScreen_addPhysicsChild(screen, post, 1, true)\n"
                      "far = box(0, 0, 20, 20, 'far'); P.PhysicsScreen_addCollisionChild(screen, far, 1)\n"
                      "K.ScreenEntity_setPosition(far, 1e40, 0)"),
        "");
    // Both members are Lua expressions, the second giving the value that the first must yield.
    struct Case {
        const char* call;
        const char* result;
    };
    // A float ends near 3.4e38, so 1e39 is a fine double but turns infinite on the way to Box2D. A
    // density of 1e38 fits by itself, but times the area of 4 the mass would be 4e38. The calls
    // that add such an entity still return a handle, so the entity is tracked all the same. In the
    // last case the rate of 1e-300 would make a step of 1e300 seconds.
    const Case cases[] = {
        {"P.PhysicsScreen_setVelocity(screen, crate, 1e39, 0)", "nil"},
        {"P.PhysicsScreen_applyImpulse(screen, crate, 0, -1e300)", "nil"},
        {"P.PhysicsScreen_applyForce(screen, crate, 1e39, 0)", "nil"},
        {"P.PhysicsScreen_setSpin(screen, crate, -1e39)", "nil"},
        {"P.PhysicsScreenEntity_applyTorque(body, 1e300)", "nil"},
        {"P.PhysicsScreen_setGravity(screen, K.Vector2(0, 1e39))", "nil"},
        {"P.PhysicsScreen_setTransform(screen, crate, K.Vector2(1e300, 0), 0)", "nil"},
        {"P.PhysicsScreen_addPhysicsChild(screen, box(0, 0, 20, 20), 1, false, 0.1, 1e38) ~= nil", "true"},
        {"P.PhysicsScreen_addPhysicsChild(screen, box(0, 0, 1e40, 20), 1, false) ~= nil", "true"},
        {"P.PhysicsScreen_createPrismaticJoint(screen, crate, post, K.Vector2(1, 0), 0, 0, false, 10, -10)", "nil"},
        {"P.PhysicsScreen_createPrismaticJoint(screen, crate, post, K.Vector2(1e39, 0), 0, 0)", "nil"},
        {"P.PhysicsScreen_createRevoluteJoint(screen, crate, post, 0, 0, false, false, 0, 0, true, 0/0, 10)", "nil"},
        {"P.PhysicsScreen_createRevoluteJoint(screen, crate, post, 1e39, 0)", "nil"},
        {"P.PhysicsScreen_createDistanceJoint(screen, far, post, false)", "nil"},
        {"P.PhysicsScreen_Update(P.PhysicsScreen(10, 1e-300))", "nil"},
    };
    for (const Case& c : cases) {
        // Capturing anew around each call ties the log to that one case.
        testing::internal::CaptureStderr();
        const std::string seen = lua.compare(c.call, c.result);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(seen, "ok") << c.call;
        // Each log entry ends in a newline, so exactly one newline means that the refusal was
        // reported, and not repeated on a later layer.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.call << "\n" << log;
    }
    // The steps come after all the cases, so a bad number that had slipped through would have time
    // to spread to positions and angles.
    ASSERT_EQ(lua.run("steps(60)"), "");
    EXPECT_EQ(screen()->getWorld()->GetJointCount(), 0);
    for (const b2Body* body = screen()->getWorld()->GetBodyList(); body; body = body->GetNext()) {
        EXPECT_TRUE(body->GetPosition().IsValid());
        EXPECT_TRUE(std::isfinite(body->GetAngle()));
    }
    // The refused gravity left the default of 10 in place.
    EXPECT_NEAR(screen()->getWorld()->GetGravity().y, 10, 1e-6);
    // The floor's top is at 200 and the crate's half height is 10, so its centre rests at 190
    // screen units, 19 in the world.
    EXPECT_NEAR(bodyOf("crate")->GetPosition().y, 19, 0.5) << "the crate rests on the floor";
}

// An entity the script let go of while the screen held it is the screen's: the screen's
// removal leaves nothing that could reach it, so it deletes it. One the script still holds
// stays its own.
TEST_F(Physics2DScript, RemovingAnEntityTheScriptLetGoOfDeletesIt)
{
    // The general removal has to do the same as the physics one, including taking the body out of
    // the world.
    for (const char* removal : {"P.PhysicsScreen_removePhysicsChild", "P.PhysicsScreen_removeChild"}) {
        SCOPED_TRACE(removal);
        // `e` is local to its block, so after the collection the screen alone holds that entity.
        // `found` is a new handle got by looking it up, and it does not give ownership back to the
        // script, so the removal still deletes the entity. `kept` stays in a global the whole time
        // and therefore survives.
        ASSERT_EQ(
            lua.run(std::string(
                        "do local e = box(0, 0, 20, 20, 'dropped')\n"
                        "  P.PhysicsScreen_addPhysicsChild(screen, e, 1, true) end\n"
                        "kept = box(100, 0, 20, 20, 'kept'); P.PhysicsScreen_addPhysicsChild(screen, kept, 1, true)\n"
                        "collectgarbage()\n"
                        "found = P.PhysicsScreen_getEntityAtPosition(screen, 0, 0)\n")
                + removal + "(screen, found); " + removal + "(screen, kept)"),
            "");
        // The emptied handle shows that the dropped entity is deleted, while `kept` can still be
        // read and has merely lost its parent.
        lua.expectAll({
            {"(select(2, pcall(K.Entity_get_id, found)):find('got null handle') ~= nil)", "true"},
            {"K.Entity_get_id(kept)", "'kept'"},
            {"K.Entity_getParentEntity(kept)", "nil"},
        });
        EXPECT_EQ(screen()->getWorld()->GetBodyCount(), 0);
        // `kept` is back in the script's hands alone, so it is deleted here before the second
        // round makes another.
        ASSERT_EQ(lua.run("K.delete_ScreenEntity(kept); found = nil"), "");
    }
}

} // namespace
