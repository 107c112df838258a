/*
 * Runs Lua scripts through the Physics3D bindings and checks the outcome twice: through
 * expressions evaluated in Lua, and on the engine and Bullet objects behind the handles. The first
 * test uses a bare Lua state; the rest share a fixture that builds a scene, a ground slab, script
 * helpers and a contact listener before the test and deletes the scene after it. Scripts leave
 * their results in globals, which later scripts read and the C++ side turns into pointers. Time
 * passes only when a script runs a frame: the core's clock and update come first, then the scene's
 * own update. Much of the checking concerns who owns an object, and what becomes of its handles
 * when a scene, a script or the collector lets it go.
 */
#include "KorvCollisionResult.h"
#include "KorvCollisionScene.h"
#include "KorvCoreServices.h"
#include "KorvDeferredDeletion.h"
#include "KorvLuaTestState.h"
#include "KorvModuleNames.h"
#include "KorvPhysicsScene.h"
#include "KorvPhysicsSceneEntity.h"
#include "KorvPhysicsVehicle.h"
#include "KorvRayTestResult.h"
#include "KorvSceneEntity.h"
#include "KorvSceneManager.h"
#include "KorvTestCore.h"
#include "Physics3DClasses.h"
#include "Physics3DLUA.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <string>

using namespace Korvid;
using KorvTest::LuaTestState;

namespace {

// Opening the module a second time has to give back the table of the first opening, so that
// references a script already holds stay equal to the global, to the loaded package and to what
// require returns.
TEST(Physics3DModule, OpensOnlyWhenAHostAsksAndHoldsExactlyTheListedEntriesAndHandleTables)
{
    LuaTestState lua;
    // Checked before the open call: creating a Lua state must not bring the module in by itself.
    EXPECT_EQ(lua.compare("Physics3D", "nil"), "ok");
    luaopen_Physics3D(lua.L);
    EXPECT_TRUE(lua_istable(lua.L, -1));
    // The open function leaves the module table on the stack; it is popped so that the checks
    // below start from a balanced stack.
    lua_pop(lua.L, 1);
    KorvTest::expectModuleAsListed(lua.L, "Physics3D");

    // Keeps the table of the first opening under a second name, since the next open call could
    // replace the global.
    ASSERT_EQ(lua.run("first = Physics3D"), "");
    luaopen_Physics3D(lua.L);
    lua_pop(lua.L, 1);
    lua.expectAll({
        {"Physics3D", "first"},
        {"package.loaded.Physics3D", "first"},
        {"require('Physics3D')", "first"},
    });
    KorvTest::expectHandleTablesAsListed(lua.L, "Physics3D");
}

// Advances the test core's clock by one 17 ms frame: one 1/60 s physics sub-step.
int nextFrame(lua_State* L)
{
    // The upvalue is the light userdata that SetUp binds to this closure. Lua neither owns it nor
    // keeps it alive, so the core has to outlive every call made from the script.
    auto* core = static_cast<KorvTest::TestCore*>(lua_touserdata(L, lua_upvalueindex(1)));
    // 1/60 s is about 16.67 ms, so 17 ms covers a whole sub-step; with 16 ms a frame could come
    // out just short of one and leave the bodies where they were.
    core->clock += 17;
    // Runs after the clock has moved, so the update sees the new time. Deletions put off during a
    // step are also carried out here, which the test that deletes the scene from its own listener
    // relies on.
    core->updateCore();
    return 0;
}

// A script-made physics scene (one sub-step a frame) that owns the entities added to it, on
// a static ground slab whose top is y = 0. `body(name, size, position)` makes an entity,
// `steps(n)` runs n frames, and every contact event lands in `contacts`.
class Physics3DScript : public testing::Test {
protected:
    // Leaves the globals that the tests build on: P, scene, ground, slab, contacts, listener and
    // the helper functions. The assertion stops the set-up at the first script error, since
    // nothing after it would make sense.
    void SetUp() override
    {
        luaopen_Physics3D(lua.L);
        lua_pop(lua.L, 1);
        // Binds the fixture's core to the closure as its one upvalue, so the script can call
        // nextFrame without arguments.
        lua_pushlightuserdata(lua.L, &core);
        lua_pushcclosure(lua.L, nextFrame, 1);
        lua_setglobal(lua.L, "nextFrame");
        // The slab is 1 high and centred at y = -0.5, which puts its top at -0.5 + 0.5 = 0. The
        // scene owns its children, so entities still listed go with it. y and z read an entity's
        // position, placed reads its transform matrix; the tests use the latter for rigid bodies
        // and wheels, the former for characters. Events reach the global __handleEvent by name, so
        // a test changes the reaction by redefining that function, without registering a listener
        // again.
        ASSERT_EQ(lua.run("P = Physics3D\n"
                          "scene = P.PhysicsScene(1, K.Vector3(500, 500, 500), true)\n"
                          "K.Scene_set_ownsChildren(scene, true)\n"
                          "function body(name, w, h, d, x, y, z)\n"
                          "  local e = K.SceneEntity(); K.Entity_set_id(e, name)\n"
                          "  K.Entity_set_bBox(e, K.Vector3(w, h, d)); K.Entity_setPosition(e, x, y, z)\n"
                          "  return e\n"
                          "end\n"
                          "function steps(n) for i = 1, n do nextFrame(); P.PhysicsScene_Update(scene) end end\n"
                          "function y(e) return K.Vector3_get_y(K.Entity_getPosition(e)) end\n"
                          "function z(e) return K.Vector3_get_z(K.Entity_getPosition(e)) end\n"
                          "function placed(e) return K.Matrix4_getPosition(K.Entity_getTransformMatrix(e)) end\n"
                          "ground = body('ground', 200, 1, 200, 0, -0.5, 0)\n"
                          "slab = P.PhysicsScene_addPhysicsChild(scene, ground)\n"
                          "contacts = {}\n"
                          "function __handleEvent(listener, event)\n"
                          "  contacts[#contacts + 1] = {\n"
                          "    code = K.Event_getEventCode(event),\n"
                          "    impulse = P.PhysicsSceneEvent_get_appliedImpulse(event),\n"
                          "    normalY = K.Vector3_get_y(P.PhysicsSceneEvent_get_worldNormalOnB(event)),\n"
                          "    pointY = K.Vector3_get_y(P.PhysicsSceneEvent_get_positionOnA(event)),\n"
                          "  }\n"
                          "end\n"
                          "listener = {}; listener.__ptr = K.EventHandler(listener)\n"
                          "K.EventDispatcher_addEventListener(scene, listener.__ptr, 2304)"),
            "");
    }

    // Also runs after the test in which a listener has already deleted the scene, so deleting it
    // through a used-up handle has to pass without an error. The scene goes before the handler
    // registered on it.
    void TearDown() override
    {
        EXPECT_EQ(lua.run("P.delete_PhysicsScene(scene); K.delete_EventHandler(listener.__ptr)"), "");
    }

    // The object behind the handle that `expression` gives.
    template <class T>
    T* object(const std::string& expression)
    {
        // T occurs only in the return type, so each caller spells it out, and it has to fit the
        // object behind the handle. The pointer is borrowed: it is good only as long as the scene
        // or the script keeps that object.
        return Script::fromWord<T>(lua.wordOf(expression));
    }

    // Takes the handle that adding a child returned, such as box or slab, and not the scene entity
    // it was made for, such as crate or ground.
    btRigidBody* bodyOf(const std::string& entry) { return object<PhysicsSceneEntity>(entry)->rigidBody; }

    // Declared before the Lua state on purpose: members are destroyed in reverse order, so the
    // state closes first and its last finalizers still find a living core.
    KorvTest::TestCore core;
    LuaTestState lua;
};

// Follows one crate from its drop to rest and reads the contact events it caused, then compares
// the entry's settings with those of the ground, which was added without any.
TEST_F(Physics3DScript, ABoxFallsOntoTheGroundAndTheHandlerReadsItsContacts)
{
    // The crate's underside starts at 3 - 0.5 = 2.5 above the ground. At a gravity near 10 that
    // takes about 0.7 s, some 43 frames, so 90 frames leave time to settle. The arguments after
    // the entity are shape 0 (a box), mass 1 and friction 0.5.
    ASSERT_EQ(lua.run("crate = body('crate', 1, 1, 1, 0, 3, 0)\n"
                      "box = P.PhysicsScene_addPhysicsChild(scene, crate, 0, 1, 0.5)\n"
                      "steps(90)"),
        "");
    // At rest the centre of a crate 1 high lies at y = 0.5. The normal is compared by its absolute
    // value because its sign depends on which of the two bodies the event counts as B. The handle
    // is borrowed since the entry belongs to the scene, and getPhysicsChildren gives the script no
    // values at all, hence a count of 0.
    lua.expectAll({
        {"math.abs(K.Vector3_get_y(placed(crate)) - 0.5) < 0.05", "true"},
        {"#contacts > 0", "true"},
        {"contacts[1].code", "2304"},
        {"contacts[#contacts].impulse > 0", "true"},
        {"math.abs(contacts[#contacts].normalY)", "1"},
        {"math.abs(contacts[#contacts].pointY) < 0.1", "true"},
        {"P.PhysicsSceneEntity_getType(box)", "0"},
        {"K.Entity_get_id(P.PhysicsSceneEntity_getSceneEntity(box))", "'crate'"},
        {"K.Entity_get_id(P.CollisionSceneEntity_getSceneEntity(box))", "'crate'"},
        {"P.PhysicsScene_getPhysicsEntityBySceneEntity(scene, crate) ~= nil", "true"},
        {"P.PhysicsScene_getPhysicsWorld(scene) ~= nil", "true"},
        {"borrowed(box)", "true"},
        {"select('#', P.PhysicsScene_getPhysicsChildren(scene))", "0"},
    });
    // The lookup must lead to the very object that adding the crate returned, not to an equal
    // copy.
    EXPECT_EQ(lua.wordOf("P.PhysicsScene_getPhysicsEntityBySceneEntity(scene, crate)"), lua.wordOf("box"));

    // The ground, added with nothing but its entity, is a static box of friction 1 and
    // restitution 0 in group 1.
    const btRigidBody* slab = bodyOf("slab");
    EXPECT_EQ(object<PhysicsSceneEntity>("slab")->getType(), SHAPE_BOX);
    // Bullet marks an immovable body by an inverse mass of exactly 0, so no tolerance is needed.
    EXPECT_EQ(slab->getInvMass(), 0);
    EXPECT_FLOAT_EQ(slab->getFriction(), 1);
    EXPECT_FLOAT_EQ(slab->getRestitution(), 0);
    EXPECT_EQ(slab->getBroadphaseHandle()->m_collisionFilterGroup, 1);
    // The crate's friction was given, so it differs from the ground's 1; this shows that the
    // argument reached the body.
    EXPECT_FLOAT_EQ(bodyOf("box")->getFriction(), 0.5f);
}

// Deleted while tracked: a body, a plain collision entry and a character leave the world and
// the scene's lists, and the scene steps on (and deletes what it owns) without them.
TEST_F(Physics3DScript, DeletingATrackedEntityDiscardsItsEntries)
{
    // The entries learn of the end by a path no script call removes, such as taking away the
    // listeners of an entity the scene tracks without listing it.
    ASSERT_EQ(lua.run("crate = body('crate', 1, 1, 1, 0, 3, 0); P.PhysicsScene_addPhysicsChild(scene, crate, 0, 1)\n"
                      "post = body('post', 1, 1, 1, 4, 3, 0); P.CollisionScene_addCollisionChild(scene, post)\n"
                      "walker = body('walker', 1, 2, 1, -4, 3, 0)\n"
                      "P.PhysicsScene_addCharacterChild(scene, walker, 1, 1, 0.5)\n"
                      "bare = body('bare', 1, 1, 1, 8, 3, 0); P.PhysicsScene_trackPhysicsChild(scene, bare, 0, 1)\n"
                      "probe = body('probe', 1, 1, 1, -8, 3, 0); P.CollisionScene_trackCollision(scene, probe)\n"
                      "K.EventDispatcher_removeAllHandlers(bare); K.EventDispatcher_removeAllHandlers(probe)\n"
                      "K.delete_SceneEntity(crate); K.delete_SceneEntity(post); K.delete_SceneEntity(walker)\n"
                      "K.delete_SceneEntity(bare); K.delete_SceneEntity(probe)\n"
                      "steps(10)"),
        "");
    // Of the entities listed in the scene only the ground is left, and it has index 0. Stepping
    // ten frames first would touch any entry that still pointed at a deleted entity.
    lua.expectAll({
        {"K.Scene_getNumEntities(scene)", "1"},
        {"K.Entity_get_id(K.Scene_getEntity(scene, 0))", "'ground'"},
        {"P.PhysicsScene_getPhysicsEntityBySceneEntity(scene, ground) ~= nil", "true"},
    });
    // The one object left in the Bullet world is the ground's body; an entry that missed the end
    // of its entity would raise the count.
    EXPECT_EQ(object<PhysicsScene>("scene")->getPhysicsWorld()->getNumCollisionObjects(), 1);

    // A plain collision scene that does not own its entities forgets them as well.
    ASSERT_EQ(lua.run("plain = P.CollisionScene(K.Vector3(100, 100, 100), true)\n"
                      "kept = body('kept', 1, 1, 1, 0, 0, 0); P.CollisionScene_addCollisionChild(plain, kept)\n"
                      "gone = body('gone', 1, 1, 1, 3, 0, 0); P.CollisionScene_addCollisionChild(plain, gone)\n"
                      "K.delete_SceneEntity(gone); P.CollisionScene_Update(plain)\n"
                      "P.delete_CollisionScene(plain); K.delete_SceneEntity(kept)"),
        "");
}

// A listener that takes away a body it was told of (by where it touches the ground) while the
// step reports contacts: the report goes on without that body, and the world loses it once the step is over.
TEST_F(Physics3DScript, AListenerMayRemoveOrDeleteTheBodyItWasToldOf)
{
    // The first removal destroys the entity, the other three only take it out of the scene or its
    // collision tracking and leave it alive for the script. All four must end its contacts at
    // once.
    const char* removals[] = {
        "K.delete_SceneEntity(doomed)",
        "P.PhysicsScene_removePhysicsChild(scene, doomed)",
        "K.Scene_removeEntity(scene, doomed)",
        "P.CollisionScene_removeCollision(scene, doomed)",
    };
    // The rounds share one scene, so each has to leave it with just the ground, or the object
    // count of the next round would be wrong.
    for (const char* removal : removals) {
        // Both boxes fall from the same height, so they land together and one report covers them.
        // A contact's x tells which box it belongs to: doomed touches between -0.5 and 0.5, keeper
        // between 2.5 and 3.5, and the windows around 0 and 3 do not overlap. The flag is set
        // before the removal runs, so any contact heard from then on is counted as coming after
        // it.
        ASSERT_EQ(
            lua.run("doomed = body('doomed', 1, 1, 1, 0, 3, 0); P.PhysicsScene_addPhysicsChild(scene, doomed, 0, 1)\n"
                    "keeper = body('keeper', 1, 1, 1, 3, 3, 0); P.PhysicsScene_addPhysicsChild(scene, keeper, 0, 1)\n"
                    "removed, doomedAfter, keeperAfter = false, 0, 0\n"
                    "function __handleEvent(listener, event)\n"
                    "  local x = K.Vector3_get_x(P.PhysicsSceneEvent_get_positionOnA(event))\n"
                    "  local withDoomed = math.abs(x) < 1\n"
                    "  if removed then\n"
                    "    if withDoomed then doomedAfter = doomedAfter + 1 end\n"
                    "    if math.abs(x - 3) < 1 then keeperAfter = keeperAfter + 1 end\n"
                    "  elseif withDoomed then\n"
                    "    removed = true; "
                + std::string(removal)
                + "\n"
                  "  end\n"
                  "end\n"
                  "steps(90)"),
            "")
            << removal;
        // A box lying flat can have several contact points, so doomedAfter would rise if the rest
        // of them were still reported. keeperAfter shows that the removal did not end the reports
        // for the other body.
        lua.expectAll({
            {"removed", "true"},
            {"doomedAfter", "0"},
            {"keeperAfter > 0", "true"},
            {"P.PhysicsScene_getPhysicsEntityBySceneEntity(scene, keeper) ~= nil", "true"},
        });
        // The ground and keeper remain; the body taken out during the report has left the world by
        // the time the step has returned.
        EXPECT_EQ(object<PhysicsScene>("scene")->getPhysicsWorld()->getNumCollisionObjects(), 2) << removal;
        // Reading the id raises an error if the round deleted the entity, and pcall turns that
        // into a reason to forget the handle. Otherwise the entity is still alive: it is unlisted
        // first, which does no harm where it already was, and then deleted, so the scene does not
        // keep a pointer to it.
        ASSERT_EQ(lua.run("P.PhysicsScene_removePhysicsChild(scene, keeper); K.delete_SceneEntity(keeper)\n"
                          "if not pcall(K.Entity_get_id, doomed) then doomed = nil end\n"
                          "if doomed then K.Scene_removeEntity(scene, doomed); K.delete_SceneEntity(doomed) end"),
            "")
            << removal;
    }
}

// Rays and contact queries see the scene's plain collision entries, which bodies meet as
// fixed obstacles.
TEST_F(Physics3DScript, ARayHitsTheFirstCollisionEntryOnItsWay)
{
    // The pillar is 2 high and centred at y = 1, so it spans 0 to 2. The first ray runs down from
    // y = 10 and meets the pillar's top before the ground beneath it. The second runs at z = 300,
    // far beyond the slab's edge at z = 100, and upwards, so there is nothing to meet.
    ASSERT_EQ(
        lua.run("pillar = body('pillar', 2, 2, 2, 5, 1, 0)\n"
                "P.CollisionScene_addCollisionChild(scene, pillar)\n"
                "steps(1)\n"
                "hit = P.CollisionScene_getFirstEntityInRay(scene, K.Vector3(5, 10, 0), K.Vector3(5, -10, 0))\n"
                "miss = P.CollisionScene_getFirstEntityInRay(scene, K.Vector3(5, 10, 300), K.Vector3(5, 20, 300))"),
        "");
    // The result lives as long as the script's global holds its handle, so the pointer may be read
    // until the later script sets hit to nil.
    const RayTestResult* hit = object<RayTestResult>("hit");
    EXPECT_EQ(hit->entity, object<SceneEntity>("pillar"));
    EXPECT_NEAR(hit->position.y, 2, 1e-3);
    EXPECT_NEAR(hit->normal.y, 1, 1e-3);
    // A ray that meets nothing still gives a result object; what tells the caller is its null
    // entity.
    EXPECT_EQ(object<RayTestResult>("miss")->entity, nullptr);
    // The copies are owned by opaque handles: no named table, no entry reads them, and the
    // collector frees every one (the leak checker watches this loop).
    lua.expectAll({
        {"debug.getmetatable(hit).__gc ~= nil", "true"},
        {"debug.getregistry()['Physics3D.RayTestResult']", "nil"},
        {"debug.getregistry()['Physics3D.CollisionResult']", "nil"},
    });
    // Makes 400 results, a ray and a contact query in each of 200 rounds, and keeps none.
    // Assigning one nil to two names clears both, so the full collection at the end can free the
    // first two results as well.
    ASSERT_EQ(lua.run("for i = 1, 200 do\n"
                      "  P.CollisionScene_getFirstEntityInRay(scene, K.Vector3(5, 10, 0), K.Vector3(5, -10, 0))\n"
                      "  P.CollisionScene_testCollision(scene, pillar, ground)\n"
                      "end\n"
                      "hit, miss = nil; collectgarbage()"),
        "");
}

// Takes one character through landing, walking, jumping, falling and warping in turn; each stage
// starts from the state the one before left behind, so the order of the scripts matters.
TEST_F(Physics3DScript, ACharacterFallsWalksAndJumps)
{
    // Waits at most 300 frames for the landing, then ten more to settle before the rest height is
    // taken. The walk direction is a displacement per sub-step, so 0.1 over ten frames moves the
    // character by 1 along z.
    ASSERT_EQ(lua.run("person = body('person', 1, 2, 1, 0, 3, 0)\n"
                      "hero = P.PhysicsScene_addCharacterChild(scene, person, 1, 0.5, 0.3)\n"
                      "for i = 1, 300 do steps(1); if P.PhysicsCharacter_onGround(hero) then break end end\n"
                      "steps(10)\n"
                      "standing = y(person); start = z(person)\n"
                      "P.PhysicsCharacter_setWalkDirection(hero, K.Vector3(0, 0, 0.1)); steps(10)"),
        "");
    // A box 2 high standing exactly on y = 0 would have its centre at 1; the character rests
    // slightly lower, and heights between 0.94 and 0.98 are accepted. Type 4 marks an entry as a
    // character.
    lua.expectAll({
        {"P.PhysicsCharacter_onGround(hero)", "true"},
        {"math.abs(standing - 0.96) < 0.02", "true"},
        {"math.abs(z(person) - start - 1) < 0.05", "true"},
        {"P.PhysicsSceneEntity_getType(hero)", "4"},
    });
    // The walk is stopped first, as its direction stays set until it is changed. Ten frames at a
    // speed of 8 would give about 8 / 6 = 1.33 without gravity, so a rise of more than 0.5 leaves
    // room for the pull downwards.
    ASSERT_EQ(lua.run("P.PhysicsCharacter_setWalkDirection(hero, K.Vector3(0, 0, 0))\n"
                      "P.PhysicsCharacter_setJumpSpeed(hero, 8); P.PhysicsCharacter_setMaxJumpHeight(hero, 3)\n"
                      "P.PhysicsCharacter_jump(hero); steps(10)"),
        "");
    lua.expectAll({
        {"P.PhysicsCharacter_onGround(hero)", "false"},
        {"y(person) > standing + 0.5", "true"},
    });
    // 120 frames, two seconds, bring the character back down. The warp then aims at the rest
    // height measured earlier, and no frame runs before the checks, so z is exactly 4 and the
    // character still counts as standing.
    ASSERT_EQ(lua.run("P.PhysicsCharacter_setFallSpeed(hero, 30); steps(120)\n"
                      "P.PhysicsCharacter_warpCharacter(hero, K.Vector3(4, standing, 4))"),
        "");
    lua.expectAll({
        {"P.PhysicsCharacter_onGround(hero)", "true"},
        {"math.abs(z(person) - 4)", "0"},
    });
    // A character leaves the scene's world into the script's hands.
    ASSERT_EQ(lua.run("hero = P.PhysicsScene_removeCharacterChild(scene, hero); P.delete_PhysicsCharacter(hero)"), "");
    // The entity outlives its character, and looking it up must now find no entry rather than the
    // deleted one.
    EXPECT_EQ(lua.compare("P.PhysicsScene_getPhysicsEntityBySceneEntity(scene, person)", "nil"), "ok");
}

// Checks a vehicle first through its motion and then through the wheel values in Bullet, including
// calls that name a wheel it does not have.
TEST_F(Physics3DScript, AVehicleSettlesOnItsWheelsAndDrives)
{
    // Wheels are numbered from 0, and those with positive z, 0 and 1, are the front ones. The
    // engine loop names wheels 2, 3 and 4: the first two are the rear pair, and the call for the
    // missing fourth index must pass without effect. Two forces of 2000 on a mass of 800 give an
    // acceleration of 5, which would cover about 10 units in the two seconds of driving if nothing
    // were lost.
    ASSERT_EQ(lua.run("chassis = body('chassis', 2, 1, 4, 0, 1.5, 0)\n"
                      "car = P.PhysicsScene_addVehicleChild(scene, chassis, 800, 1)\n"
                      "for _, at in ipairs({{1, 1.5}, {-1, 1.5}, {1, -1.5}, {-1, -1.5}}) do\n"
                      "  local wheel = K.SceneEntity(); K.Scene_addEntity(scene, wheel)\n"
                      "  P.PhysicsVehicle_addWheel(car, wheel, K.Vector3(at[1], 0, at[2]), K.Vector3(0, -1, 0),\n"
                      "    K.Vector3(-1, 0, 0), 0.6, 0.5, at[2] > 0, 20, 2.3, 4.4, 1000, 0.1)\n"
                      "end\n"
                      "steps(120); parked = K.Vector3_get_z(placed(chassis))\n"
                      "for wheel = 2, 4 do P.PhysicsVehicle_applyEngineForce(car, 2000, wheel) end\n"
                      "steps(120)"),
        "");
    // The first line shows that the car does not roll off by itself, so the distance in the second
    // comes from the engine. Asking for 2 of the possible 10 units allows for slip and suspension.
    lua.expectAll({
        {"math.abs(parked) < 0.05", "true"},
        {"K.Vector3_get_z(placed(chassis)) > parked + 2", "true"},
        {"borrowed(car)", "true"},
    });
    PhysicsVehicle* car = object<PhysicsVehicle>("car");
    // Stops the test if a wheel is missing, because the reads below index the wheel array up to 3.
    ASSERT_EQ(car->wheels.size(), 4u);
    EXPECT_FLOAT_EQ(car->vehicle->getWheelInfo(3).m_engineForce, 2000);

    // Both setters take the value first and the wheel second. Indices 9 and -1 lie outside the
    // four wheels and must be ignored. They come after the valid calls, so wheel 0 would no longer
    // read 0.3 if -1 were taken for it.
    ASSERT_EQ(lua.run("P.PhysicsVehicle_setSteeringValue(car, 0.3, 0); P.PhysicsVehicle_setBrake(car, 10, 1)\n"
                      "P.PhysicsVehicle_setBrake(car, 10, 9); P.PhysicsVehicle_setSteeringValue(car, 1, -1)\n"
                      "P.PhysicsVehicle_warpVehicle(car, K.Vector3(0, 3, 0))"),
        "");
    EXPECT_FLOAT_EQ(car->vehicle->getWheelInfo(0).m_steering, 0.3f);
    EXPECT_FLOAT_EQ(car->vehicle->getWheelInfo(1).m_brake, 10);
    // No frame has run since the warp, so the height is exactly the one asked for, and the speed
    // gained while driving must be gone.
    EXPECT_FLOAT_EQ(car->rigidBody->getWorldTransform().getOrigin().y(), 3);
    EXPECT_FLOAT_EQ(car->rigidBody->getLinearVelocity().length(), 0);
}

// The wheel is added with nothing after its front flag, so its suspension, friction and roll
// values have to come from the binding's defaults.
TEST_F(Physics3DScript, WheelsTakeTheirDefaultsAndTuningCopiesBetweenVehicles)
{
    // The tuning handle is taken before the C++ side changes the van's fields; that order is what
    // lets the later copy show whether the handle is a view.
    ASSERT_EQ(lua.run("car = P.PhysicsScene_addVehicleChild(scene, body('car', 2, 1, 4, 0, 2, 0), 800, 1)\n"
                      "van = P.PhysicsScene_addVehicleChild(scene, body('van', 2, 1, 4, 10, 2, 0), 800, 1)\n"
                      "P.PhysicsVehicle_addWheel(car, K.SceneEntity(), K.Vector3(1, 0, 1), K.Vector3(0, -1, 0),\n"
                      "  K.Vector3(-1, 0, 0), 0.6, 0.5, true)\n"
                      "vanTuning = P.PhysicsVehicle_get_tuning(van)"),
        "");
    // The reference points into the vehicle's wheel array, which may move when another wheel is
    // added, so it is used before anything else happens to the car.
    const btWheelInfo& wheel = object<PhysicsVehicle>("car")->vehicle->getWheelInfo(0);
    EXPECT_FLOAT_EQ(wheel.m_suspensionStiffness, 20);
    EXPECT_FLOAT_EQ(wheel.m_wheelsDampingRelaxation, 1);
    EXPECT_FLOAT_EQ(wheel.m_wheelsDampingCompression, 4);
    EXPECT_FLOAT_EQ(wheel.m_frictionSlip, 10000);
    EXPECT_FLOAT_EQ(wheel.m_rollInfluence, 0.5f);
    EXPECT_TRUE(wheel.m_bIsFrontWheel);

    // The tuning handle is a live view of the van's field; the setter copies all six values.
    object<PhysicsVehicle>("van")->tuning.m_frictionSlip = 7;
    // Together with the friction slip of 7, gives the van values that the car does not have, so
    // equality after the copy cannot be a coincidence.
    object<PhysicsVehicle>("van")->tuning.m_maxSuspensionForce = 900;
    ASSERT_EQ(lua.run("P.PhysicsVehicle_set_tuning(car, vanTuning)"), "");
    EXPECT_FLOAT_EQ(object<PhysicsVehicle>("car")->tuning.m_frictionSlip, 7);
    EXPECT_FLOAT_EQ(object<PhysicsVehicle>("car")->tuning.m_maxSuspensionForce, 900);
    // 5.88 is Bullet's own default for a tuning. Neither the script nor the test changed it, and
    // the wheel's default of 20 did not find its way into the vehicle's tuning.
    EXPECT_FLOAT_EQ(object<PhysicsVehicle>("car")->tuning.m_suspensionStiffness, 5.88f);
    EXPECT_EQ(lua.compare("borrowed(vanTuning)", "true"), "ok");
}

// Bullet objects reach a script as opaque handles, and the entries that need such an object must
// reject whatever the script passes, even the world handle that the scene itself gave out.
TEST_F(Physics3DScript, EntriesTakingLibraryObjectsRefuseEveryHandleAScriptCanHold)
{
    // Collects handles of different kinds to pass on: a borrowed world, a shape the script owns, a
    // borrowed shape and a vehicle, whose tuning is read inside one of the calls.
    ASSERT_EQ(lua.run("world = P.PhysicsScene_getPhysicsWorld(scene)\n"
                      "shape = P.CollisionSceneEntity_createCollisionShape(slab, ground, 2)\n"
                      "convex = P.CollisionSceneEntity_getConvexShape(slab)\n"
                      "car = P.PhysicsScene_addVehicleChild(scene, body('car', 2, 1, 4, 0, 2, 0), 800, 1)"),
        "");
    // The first three arguments are valid in each call, so the error can only concern the fourth.
    // io.stdout is a userdata from Lua's own library, which a check for mere userdata would let
    // through.
    for (const char* call : {
             "P.PhysicsVehicle(ground, 800, 1, world)",
             "P.PhysicsVehicle(ground, 800, 1, shape)",
             "P.PhysicsVehicle(ground, 800, 1, P.PhysicsVehicle_get_tuning(car))",
             "P.PhysicsVehicle(ground, 800, 1, io.stdout)",
         }) {
        // The message has to name the argument's position, which tells a refusal of that handle
        // from any other failure.
        EXPECT_NE(lua.errorOf(call).find("bad argument #4"), std::string::npos) << call;
    }
    // The same refusal at the second position, including a plain entry and a vector in place of a
    // tuning, both of which are handles of known classes but the wrong ones.
    for (const char* call : {
             "P.CollisionScene_getCollisionEntityByObject(scene, world)",
             "P.CollisionScene_getCollisionEntityByObject(scene, convex)",
             "P.PhysicsScene_getPhysicsEntityByCollisionObject(scene, slab)",
             "P.PhysicsScene_getPhysicsEntityByCollisionObject(scene, shape)",
             "P.PhysicsVehicle_set_tuning(car, K.Vector3(1, 2, 3))",
         }) {
        EXPECT_NE(lua.errorOf(call).find("bad argument #2"), std::string::npos) << call;
    }
    // A new shape belongs to its handle; the entry's own shape is borrowed.
    lua.expectAll({
        {"debug.getmetatable(shape).__gc ~= nil", "true"},
        {"borrowed(convex)", "true"},
        {"P.CollisionSceneEntity_createCollisionShape(slab, ground, 1)", "nil"},
        {"P.CollisionSceneEntity_createCollisionShape(slab, ground, 9)", "nil"},
    });
    // Drops the last reference, so the collector frees the new shape here; the entry's own shape
    // belongs to the slab and is not touched by this.
    ASSERT_EQ(lua.run("shape = nil; collectgarbage()"), "");
}

// Most pushes exist twice, once on the scene, which finds the body by its entity, and once on the
// entry itself. The test alternates between them and checks the Bullet body after each group.
TEST_F(Physics3DScript, PushesAndWarpsMoveBodiesAndKeepThemAwake)
{
    // Gravity is off and no frame runs in this test, so velocities change only through the calls
    // made here. The loose entity is not added to the scene and therefore has no body.
    ASSERT_EQ(lua.run("P.PhysicsScene_setGravity(scene, K.Vector3(0, 0, 0))\n"
                      "crate = body('crate', 1, 1, 1, 0, 10, 0)\n"
                      "box = P.PhysicsScene_addPhysicsChild(scene, crate, 0, 2)\n"
                      "loose = body('loose', 1, 1, 1, 0, 0, 0)\n"
                      "K.Entity_setYaw(crate, 90)"),
        "");
    // Looks the body up again on each call, so a value read after a script is the current one.
    const auto velocity = [this] { return bodyOf("box")->getLinearVelocity(); };
    ASSERT_EQ(lua.run("P.PhysicsScene_setVelocity(scene, crate, K.Vector3(1, 2, 3))"), "");
    EXPECT_FLOAT_EQ(velocity().z(), 3);
    // The velocity is set to zero first, so what is read next comes from the impulse alone: 4 / 2
    // = 2. The impulse acts at the centre and adds no spin.
    ASSERT_EQ(lua.run("P.PhysicsSceneEntity_setVelocity(box, K.Vector3(0, 0, 0))\n"
                      "P.PhysicsScene_applyImpulse(scene, crate, K.Vector3(4, 0, 0), K.Vector3(0, 0, 0))"),
        "");
    EXPECT_FLOAT_EQ(velocity().x(), 2); // mass 2
    // Bullet puts slow bodies to sleep after a while; this state keeps the pushed body out of
    // that.
    EXPECT_EQ(bodyOf("box")->getActivationState(), DISABLE_DEACTIVATION);
    // The same through the entry: an impulse of 2 on a mass of 2 gives a velocity of 1 along y,
    // while the spin goes through the scene.
    ASSERT_EQ(lua.run("P.PhysicsSceneEntity_applyImpulse(box, K.Vector3(0, 2, 0), K.Vector3(0, 0, 0))\n"
                      "P.PhysicsScene_setSpin(scene, crate, K.Vector3(0, 1, 0))"),
        "");
    EXPECT_FLOAT_EQ(velocity().y(), 1);
    EXPECT_FLOAT_EQ(bodyOf("box")->getAngularVelocity().y(), 1);
    ASSERT_EQ(
        lua.run("P.PhysicsSceneEntity_setSpin(box, K.Vector3(0, 0, 2)); P.PhysicsSceneEntity_setFriction(box, 0.25)\n"
                "P.PhysicsSceneEntity_setMass(box, 4)"),
        "");
    EXPECT_FLOAT_EQ(bodyOf("box")->getAngularVelocity().z(), 2);
    EXPECT_FLOAT_EQ(bodyOf("box")->getFriction(), 0.25f);
    // Bullet stores the inverse, so a mass of 4 reads as 1 / 4 = 0.25. It equals the friction set
    // above only by the choice of numbers.
    EXPECT_FLOAT_EQ(bodyOf("box")->getInvMass(), 0.25f);

    // Without its last argument the scene's warp keeps the entity's rotation.
    ASSERT_EQ(lua.run("P.PhysicsScene_warpEntity(scene, crate, K.Vector3(3, 4, 5))"), "");
    // The crate was turned by 90 degrees, and the first element of a rotation about y is the
    // cosine of the angle: close to 0 if the turn was kept, 1 if it was reset.
    const btTransform& warped = bodyOf("box")->getWorldTransform();
    EXPECT_FLOAT_EQ(warped.getOrigin().z(), 5);
    EXPECT_LT(warped.getBasis()[0][0], 0.01);
    // With the last argument true the same warp resets the rotation, so the matrix has a 1 where
    // the turned one had nearly 0.
    ASSERT_EQ(lua.run("P.PhysicsScene_warpEntity(scene, crate, K.Vector3(3, 4, 5), true)"), "");
    EXPECT_FLOAT_EQ(bodyOf("box")->getWorldTransform().getBasis()[0][0], 1);
    ASSERT_EQ(lua.run("P.PhysicsSceneEntity_warpTo(box, K.Vector3(7, 0, 0), false)"), "");
    EXPECT_FLOAT_EQ(bodyOf("box")->getWorldTransform().getOrigin().x(), 7);
    // Unlike the scene's warp, the entry's own insists on its last argument. The handle counts as
    // the first, which makes the missing one number 3.
    EXPECT_NE(
        lua.errorOf("P.PhysicsSceneEntity_warpTo(box, K.Vector3(1, 0, 0))").find("bad argument #3"), std::string::npos);
    // The refused call asked for x = 1; still finding 7 shows that the arguments are checked
    // before the body is moved.
    EXPECT_FLOAT_EQ(bodyOf("box")->getWorldTransform().getOrigin().x(), 7);

    // Entities without a body are ignored.
    ASSERT_EQ(lua.run("P.PhysicsScene_setVelocity(scene, loose, K.Vector3(1, 1, 1))\n"
                      "P.PhysicsScene_wakeUp(scene, loose); P.PhysicsScene_wakeUp(scene, crate)\n"
                      "K.delete_SceneEntity(loose)"),
        "");
}

// A constraint's handle and the constraint itself have separate lives: the script may drop the
// handle at will, while the constraint stays in the world until a body it holds is removed.
TEST_F(Physics3DScript, ConstraintHandlesBelongToTheScriptAndTheirConstraintsToTheScene)
{
    // The lid at y = 5 and the arm at y = 7 are joined at offsets of 1 and -1, which meet at y =
    // 6, so the joint starts without strain. The door's limits are narrowed from 1 to 0.2 before
    // it is spun: at 3 rad/s for half a second it would otherwise turn by up to 1.5.
    ASSERT_EQ(
        lua.run("P.PhysicsScene_setGravity(scene, K.Vector3(0, 0, 0))\n"
                "door = body('door', 1, 2, 0.1, 0, 5, 0); P.PhysicsScene_addPhysicsChild(scene, door, 0, 1)\n"
                "lid = body('lid', 1, 0.1, 1, 5, 5, 0); P.PhysicsScene_addPhysicsChild(scene, lid, 0, 1)\n"
                "arm = body('arm', 1, 0.1, 1, 5, 7, 0); P.PhysicsScene_addPhysicsChild(scene, arm, 0, 1)\n"
                "loose = body('loose', 1, 1, 1, 0, 0, 0)\n"
                "hinge = P.PhysicsScene_createHingeConstraint(scene, door, K.Vector3(0.5, 0, 0),\n"
                "  K.Vector3(0, 1, 0), -1, 1)\n"
                "joint = P.PhysicsScene_createHingeJoint(scene, lid, arm, K.Vector3(0, 1, 0), K.Vector3(1, 0, 0),\n"
                "  K.Vector3(0, -1, 0), K.Vector3(1, 0, 0), -0.5, 0.5)\n"
                "slider = P.PhysicsScene_createGenericConstraint(scene, arm)\n"
                "P.PhysicsGenericConstraint_setLinearLowerLimit(slider, K.Vector3(-1, 0, 0))\n"
                "P.PhysicsGenericConstraint_setLinearUpperLimit(slider, K.Vector3(1, 0, 0))\n"
                "P.PhysicsGenericConstraint_setAngularLowerLimit(slider, K.Vector3(0, 0, 0))\n"
                "P.PhysicsGenericConstraint_setAngularUpperLimit(slider, K.Vector3(0, 0, 0))\n"
                "P.PhysicsHingeConstraint_setLimits(hinge, -0.2, 0.2)\n"
                "P.PhysicsScene_setSpin(scene, door, K.Vector3(0, 3, 0)); steps(30)"),
        "");
    // The angle must exceed 0.1, to show that the door moved, and stay within 0.25, the limit of
    // 0.2 plus a little overshoot. An entity without a body gets nil instead of a constraint.
    lua.expectAll({
        {"debug.getmetatable(hinge)", "debug.getregistry()['Physics3D.PhysicsHingeConstraint']"},
        {"debug.getmetatable(slider)", "debug.getregistry()['Physics3D.PhysicsGenericConstraint']"},
        {"math.abs(P.PhysicsHingeConstraint_getAngle(hinge)) <= 0.25", "true"},
        {"math.abs(P.PhysicsHingeConstraint_getAngle(hinge)) > 0.1", "true"},
        {"P.PhysicsScene_createHingeConstraint(scene, loose, K.Vector3(0, 0, 0), K.Vector3(0, 1, 0), 0, 1)", "nil"},
        {"P.PhysicsScene_createGenericConstraint(scene, loose)", "nil"},
    });
    const btDiscreteDynamicsWorld* world = object<PhysicsScene>("scene")->getPhysicsWorld();
    // The hinge, the joint and the slider; the two attempts on the loose entity added nothing.
    EXPECT_EQ(world->getNumConstraints(), 3);
    // Deleting a handle, twice or then collecting it, leaves its constraint in the world.
    ASSERT_EQ(lua.run("P.delete_PhysicsHingeConstraint(joint); P.delete_PhysicsHingeConstraint(joint)\n"
                      "hinge, joint, slider = nil; collectgarbage(); K.delete_SceneEntity(loose)"),
        "");
    EXPECT_EQ(world->getNumConstraints(), 3);
    // The arm takes part in the joint with the lid and in the slider. Both have to leave along
    // with its body, as a constraint kept in the world would go on pointing at it; the door's
    // hinge is the one left.
    ASSERT_EQ(lua.run("P.PhysicsScene_removePhysicsChild(scene, arm); K.delete_SceneEntity(arm)"), "");
    EXPECT_EQ(world->getNumConstraints(), 1);
}

// Objects made by calling the classes belong to the script and work without a scene; their fields
// accept loosely typed values, converted by Lua's rules.
TEST_F(Physics3DScript, ScriptMadeObjectsAreOwnedAndEventFieldsFollowTheFrame)
{
    // The impulse is given a string that is no number, and enabled is given nil in one entry and 0
    // in the other, to see what they turn into. Three entries are built on the same entity without
    // being added to a scene.
    ASSERT_EQ(lua.run("e = P.PhysicsSceneEvent()\n"
                      "P.PhysicsSceneEvent_set_appliedImpulse(e, 'hard')\n"
                      "P.PhysicsSceneEvent_set_positionOnB(e, K.Vector3(1, 2, 3))\n"
                      "view = P.PhysicsSceneEvent_get_worldNormalOnB(e); K.Vector3_set_y(view, 5)\n"
                      "prop = body('prop', 1, 1, 1, 0, 0, 0)\n"
                      "entry = P.CollisionSceneEntity(prop, 2)\n"
                      "rigid = P.PhysicsSceneEntity(prop, 0, 1, 0.5, 0.1)\n"
                      "walker = P.PhysicsCharacter(prop, 1, 0.5, 0.3)\n"
                      "P.CollisionSceneEntity_set_enabled(entry, nil)\n"
                      "P.CollisionSceneEntity_set_lastPosition(entry, K.Vector3(4, 5, 6))\n"
                      "P.PhysicsSceneEntity_set_enabled(rigid, 0)"),
        "");
    // The string reads back as 0. nil counts as false, but 0 as true, since in Lua only nil and
    // false are false. Setting y through the view changed the event itself, while the untouched
    // position is still zero.
    lua.expectAll({
        {"P.PhysicsSceneEvent_get_appliedImpulse(e)", "0"},
        {"K.Vector3_get_z(P.PhysicsSceneEvent_get_positionOnB(e))", "3"},
        {"K.Vector3_get_y(P.PhysicsSceneEvent_get_worldNormalOnB(e))", "5"},
        {"K.Vector3_get_x(P.PhysicsSceneEvent_get_positionOnA(e))", "0"},
        {"debug.getmetatable(e)", "debug.getregistry()['Physics3D.PhysicsSceneEvent']"},
        {"debug.getmetatable(entry)", "debug.getregistry()['Physics3D.CollisionSceneEntity']"},
        {"debug.getmetatable(walker)", "debug.getregistry()['Physics3D.PhysicsCharacter']"},
        {"P.CollisionSceneEntity_getType(entry)", "2"},
        {"P.CollisionSceneEntity_getConvexShape(entry) ~= nil", "true"},
        {"P.CollisionSceneEntity_get_enabled(entry)", "false"},
        {"K.Vector3_get_y(P.CollisionSceneEntity_get_lastPosition(entry))", "5"},
        {"P.PhysicsSceneEntity_get_enabled(rigid)", "true"},
        {"P.PhysicsSceneEntity_getType(walker)", "4"},
    });
    // Compared exactly: the script's 0.1 is narrowed to the same float that the literal gives,
    // with no arithmetic in between.
    EXPECT_EQ(object<PhysicsSceneEntity>("rigid")->rigidBody->getRestitution(), 0.1f);
    // The second delete of the event finds a used-up handle and must do nothing. The entity goes
    // last, after the collector has freed the three entries built on it.
    ASSERT_EQ(lua.run("P.PhysicsSceneEntity_Update(rigid); P.CollisionSceneEntity_Update(entry)\n"
                      "P.PhysicsCharacter_Update(walker)\n"
                      "P.delete_PhysicsSceneEvent(e); P.delete_PhysicsSceneEvent(e)\n"
                      "e, view, entry, rigid, walker = nil; collectgarbage(); K.delete_SceneEntity(prop)"),
        "");
    // Borrowed children leave nothing behind when collected; the scene still tracks them.
    ASSERT_EQ(lua.run("slab = nil; collectgarbage(); steps(1)"), "");
    EXPECT_EQ(lua.compare("P.PhysicsScene_getPhysicsEntityBySceneEntity(scene, ground) ~= nil", "true"), "ok");
}

// Called as functions, the classes must not count a hidden first argument; the position named in
// the error and the effect of leaving out later arguments show that they do not.
TEST_F(Physics3DScript, ConstructorsReadTheirArgumentsFromTheFirstPosition)
{
    // The size lands in the first place, where the sub-step count belongs, so the complaint is
    // about the missing second argument.
    EXPECT_NE(lua.errorOf("P.PhysicsScene(K.Vector3(10, 10, 10))").find("bad argument #2"), std::string::npos);
    // nil is accepted for the sub-step count. The third argument of the last collision scene puts
    // off making its world.
    ASSERT_EQ(lua.run("other = P.PhysicsScene(nil, K.Vector3(10, 10, 10))\n"
                      "world = P.CollisionScene(K.Vector3(10, 10, 10))\n"
                      "deferred = P.CollisionScene(K.Vector3(10, 10, 10), true, true)"),
        "");
    // Leaving out the last argument makes a scene that is not virtual, whereas the deferred one
    // below asks to be.
    EXPECT_FALSE(object<PhysicsScene>("other")->isVirtual());
    EXPECT_NE(object<CollisionScene>("world")->getWorld(), nullptr);
    EXPECT_EQ(object<CollisionScene>("deferred")->getWorld(), nullptr);
    EXPECT_TRUE(object<CollisionScene>("deferred")->isVirtual());
    // Gives the deferred scene its world by an explicit call. The scene in other is then deleted
    // twice, the second time through the entry of the collision scene class, which must accept the
    // used-up handle. The deferred scene is left to the closing of the Lua state.
    ASSERT_EQ(lua.run("P.CollisionScene_initCollisionScene(deferred, K.Vector3(10, 10, 10))\n"
                      "P.delete_PhysicsScene(other); P.delete_CollisionScene(world); P.delete_CollisionScene(other)\n"
                      "other, world = nil; collectgarbage()"),
        "");
    EXPECT_NE(object<CollisionScene>("deferred")->getWorld(), nullptr);
}

// A collision scene moves nothing by itself: it answers contact and ray queries about its
// entities and pushes one out of the others on request.
TEST_F(Physics3DScript, ACollisionSceneTracksEntitiesAndSeparatesThem)
{
    // The wall spans -1 to 1 along x, and the ball, a sphere of radius 1 at 1.5, starts at 0.5, so
    // they overlap by 0.5. The ray comes from x = 30 and meets the far entity at 20 before the
    // other two. The ball is listed and tracked by separate calls; adding a collision child does
    // both.
    ASSERT_EQ(lua.run("cs = P.CollisionScene(K.Vector3(100, 100, 100), true)\n"
                      "K.Scene_set_ownsChildren(cs, true)\n"
                      "wall = body('wall', 2, 2, 2, 0, 0, 0)\n"
                      "ball = body('ball', 2, 2, 2, 1.5, 0, 0)\n"
                      "far = body('far', 1, 1, 1, 20, 0, 0)\n"
                      "solid = P.CollisionScene_addCollisionChild(cs, wall)\n"
                      "K.Scene_addEntity(cs, ball); probe = P.CollisionScene_trackCollision(cs, ball, 2)\n"
                      "P.CollisionScene_addCollisionChild(cs, far, 2, 4)\n"
                      "flat = K.SceneEntity()\n"
                      "P.CollisionScene_Update(cs)\n"
                      "touch = P.CollisionScene_testCollisionOnCollisionChild(cs, solid, probe)\n"
                      "convex = P.CollisionScene_testCollisionOnCollisionChild_Convex(cs, probe, solid)\n"
                      "hit = P.CollisionScene_getFirstEntityInRay(cs, K.Vector3(30, 0, 0), K.Vector3(-30, 0, 0))"),
        "");
    // The pair is tested in both orders, once by the general query and once by the convex one, and
    // both must find the overlap.
    EXPECT_TRUE(object<CollisionResult>("touch")->collided);
    EXPECT_TRUE(object<CollisionResult>("convex")->collided);
    EXPECT_EQ(object<RayTestResult>("hit")->entity, object<SceneEntity>("far"));
    // The refused child returns nil and must not be listed either, so the count is 3 before and
    // after the attempt.
    lua.expectAll({
        {"K.Scene_getNumEntities(cs)", "3"},
        {"P.CollisionScene_getCollisionByScreenEntity(cs, ball) ~= nil", "true"},
        {"P.CollisionScene_addCollisionChild(cs, flat, 1)", "nil"},
        {"K.Scene_getNumEntities(cs)", "3"},
    });
    // The push moves the ball from 1.5 to 1.5 + 0.5 = 2. The far entity is disabled before it is
    // moved, so the update must leave its collision object behind at x = 20. Whether the ball is
    // still tracked is recorded before the entity is deleted, because its handle is of no use
    // afterwards.
    ASSERT_EQ(
        lua.run(
            "P.CollisionScene_adjustForCollision(cs, probe); pushedTo = K.Vector3_get_x(K.Entity_getPosition(ball))\n"
            "P.CollisionScene_enableCollision(cs, far, false)\n"
            "P.CollisionScene_removeCollision(cs, wall)\n"
            "K.Entity_setPosition(far, 30, 30, 30); P.CollisionScene_Update(cs)\n"
            "blocked = P.CollisionScene_getFirstEntityInRay(cs, K.Vector3(30, 0, 0), K.Vector3(-30, 0, 0))\n"
            "P.CollisionScene_removeEntity(cs, ball)\n"
            "ballTracked = P.CollisionScene_getCollisionByScreenEntity(cs, ball) ~= nil\n"
            "K.delete_SceneEntity(ball); K.delete_SceneEntity(flat)"),
        "");
    // The sphere went out of the box by the depth it was in: the two now just touch.
    EXPECT_NEAR(lua.number("pushedTo"), 2, 0.05);
    // Disabled, the far entry stayed where it was and still blocks the ray; the wall is gone.
    EXPECT_EQ(object<RayTestResult>("blocked")->entity, object<SceneEntity>("far"));
    // The wall and the far entity are the two still listed: ending the wall's collision only stops
    // its tracking, while removing the ball ended both its tracking and its listing.
    lua.expectAll({
        {"P.CollisionScene_getCollisionByScreenEntity(cs, wall)", "nil"},
        {"ballTracked", "false"},
        {"K.Scene_getNumEntities(cs)", "2"},
    });
    // The scene owns its children, so the wall and the far entity go with it; the ball and the
    // flat entity were the script's and are already gone.
    EXPECT_EQ(lua.run("P.delete_CollisionScene(cs)"), "");
}

// A listener of the scene's own contact report deletes the scene: the report stops, the
// script reaches the scene and its entities no more, and they are deleted at the hub's next
// update, once the step is over.
TEST_F(Physics3DScript, AListenerMayDeleteTheSceneWhoseContactsItHears)
{
    // The loop looks at heard before each step because stepping the deleted scene would raise an
    // error; 120 frames bound the wait for the crate to land.
    ASSERT_EQ(
        lua.run("crate = body('crate', 1, 1, 1, 0, 3, 0); box = P.PhysicsScene_addPhysicsChild(scene, crate, 0, 1)\n"
                "heard = 0\n"
                "function __handleEvent() heard = heard + 1; P.delete_PhysicsScene(scene) end\n"
                "for i = 1, 120 do if heard > 0 then break end; steps(1) end"),
        "");
    // The deletion happened inside the scene's update, after that frame's core update, so nothing
    // has been carried out yet. The scene takes its two children along into the queue.
    EXPECT_EQ(DeferredDeletion::pendingCount(), 3) << "the scene, the ground and the crate";
    // A single event was heard although the crate may touch the ground at several points. The
    // objects still exist, but the handles of the scene, the crate and its entry already read as
    // null.
    lua.expectAll({
        {"heard", "1"},
        {"(select(2, pcall(P.PhysicsScene_Update, scene)):find('got null handle') ~= nil)", "true"},
        {"(select(2, pcall(K.Entity_get_id, crate)):find('got null handle') ~= nil)", "true"},
        {"(select(2, pcall(P.PhysicsSceneEntity_getType, box)):find('got null handle') ~= nil)", "true"},
    });
    // One core update empties the queue. The scene is not stepped here, as its handle can no
    // longer be used.
    ASSERT_EQ(lua.run("nextFrame()"), "");
    EXPECT_EQ(DeferredDeletion::pendingCount(), 0);
}

// A listener takes a character out of the scene during the contact report: it leaves the
// reports at once and the world once the step is over, and the script, which owns it from
// then on, may delete it or let it go at once.
TEST_F(Physics3DScript, AListenerMayTakeACharacterOutDuringTheReport)
{
    // The three reactions differ in what becomes of the character during the report: it is kept,
    // deleted by name, or dropped and collected on the spot.
    for (const char* reaction : {
             "hero = P.PhysicsScene_removeCharacterChild(scene, hero)",
             "hero = P.PhysicsScene_removeCharacterChild(scene, hero); P.delete_PhysicsCharacter(hero)",
             "P.PhysicsScene_removeCharacterChild(scene, hero); hero = nil; collectgarbage()",
         }) {
        SCOPED_TRACE(reaction);
        // The person starts at y = 1 and so stands near the ground from the first frame, while the
        // crate falls beside it. The flag lets the reaction run once, since later events would
        // find the character already taken out. The std::string at the front is needed to join a
        // literal with the reaction's pointer.
        ASSERT_EQ(
            lua.run(std::string(
                        "person = body('person', 1, 2, 1, 3, 1, 0)\n"
                        "hero = P.PhysicsScene_addCharacterChild(scene, person, 1, 0.5, 0.3)\n"
                        "crate = body('crate', 1, 1, 1, 0, 3, 0); P.PhysicsScene_addPhysicsChild(scene, crate, 0, 1)\n"
                        "taken = false\n"
                        "function __handleEvent() if not taken then taken = true; ")
                + reaction + " end end\nsteps(60)"),
            "");
        // Without this check a round in which no contact was reported would pass having tested
        // nothing.
        EXPECT_EQ(lua.compare("taken", "true"), "ok");
        EXPECT_EQ(lua.compare("P.PhysicsScene_getPhysicsEntityBySceneEntity(scene, person)", "nil"), "ok");
        // The ground and the crate remain, so the character's object has left the world by the end
        // of the step.
        EXPECT_EQ(object<PhysicsScene>("scene")->getPhysicsWorld()->getNumCollisionObjects(), 2);
        // In the first round hero is still alive and is deleted here; in the second it is a
        // used-up handle, for which the call does nothing; in the third it is nil. The crate and
        // the person are then removed so that the next round starts with the ground alone.
        ASSERT_EQ(lua.run("if hero then P.delete_PhysicsCharacter(hero) end\n"
                          "P.PhysicsScene_removePhysicsChild(scene, crate); K.delete_SceneEntity(crate)\n"
                          "K.Scene_removeEntity(scene, person); K.delete_SceneEntity(person); hero = nil"),
            "");
    }
}

// A vehicle owns its wheel entities; one that the script deletes leaves it, and the vehicle
// steps on with the rest and deletes those when it goes.
TEST_F(Physics3DScript, AVehicleStepsOnWithoutAWheelTheScriptDeleted)
{
    // Lua counts the wheels from 1 and the vehicle from 0, so the one deleted is the vehicle's
    // wheel 1. It goes before the first step, and all 30 frames run with its entity missing.
    ASSERT_EQ(lua.run("chassis = body('chassis', 2, 1, 4, 0, 1.5, 0)\n"
                      "car = P.PhysicsScene_addVehicleChild(scene, chassis, 800, 1)\n"
                      "wheels = {}\n"
                      "for i, at in ipairs({{1, 1.5}, {-1, 1.5}, {1, -1.5}, {-1, -1.5}}) do\n"
                      "  wheels[i] = K.SceneEntity()\n"
                      "  P.PhysicsVehicle_addWheel(car, wheels[i], K.Vector3(at[1], 0, at[2]), K.Vector3(0, -1, 0),\n"
                      "    K.Vector3(-1, 0, 0), 0.6, 0.5, at[2] > 0)\n"
                      "end\n"
                      "K.delete_SceneEntity(wheels[2]); steps(30)"),
        "");
    // Adding a wheel hands its entity to the vehicle, so the script's handle becomes a borrowed
    // one. The wheel hangs below the chassis, which started at 1.5.
    lua.expectAll({
        {"borrowed(wheels[1])", "true"},
        {"K.Vector3_get_y(placed(wheels[1])) < 1", "true"},
    });
    // Taking the chassis out of the scene ends the vehicle, and with it the wheels that it still
    // owns.
    ASSERT_EQ(lua.run("P.PhysicsScene_removePhysicsChild(scene, chassis); K.delete_SceneEntity(chassis)"), "");
    // The handles must read as null for the wheel the script deleted as well as for the three that
    // went with the vehicle.
    for (int wheel = 1; wheel <= 4; ++wheel) {
        EXPECT_EQ(lua.compare("(select(2, pcall(K.Entity_getPosition, wheels[" + std::to_string(wheel)
                          + "])):find('got null handle') ~= nil)",
                      "true"),
            "ok")
            << wheel;
    }
}

// An entity the script let go of while the scene listed it is the scene's: removing it as a
// physics child, which leaves nothing that could reach it, deletes it. One the script still
// holds stays its own.
TEST_F(Physics3DScript, RemovingAnEntityTheScriptLetGoOfDeletesIt)
{
    // The dropped entity is not stored in a variable, so the collection takes its handle while the
    // scene keeps the entity. The scene lists the ground at 0, the dropped entity at 1 and the
    // kept one at 2; index 1 therefore gives the script a new handle to the dropped one.
    ASSERT_EQ(lua.run("do P.PhysicsScene_addPhysicsChild(scene, body('dropped', 1, 1, 1, 5, 3, 0), 0, 1) end\n"
                      "kept = body('kept', 1, 1, 1, -5, 3, 0); P.PhysicsScene_addPhysicsChild(scene, kept, 0, 1)\n"
                      "collectgarbage()\n"
                      "found = K.Scene_getEntity(scene, 1)\n"
                      "P.PhysicsScene_removePhysicsChild(scene, found); P.PhysicsScene_removeEntity(scene, kept)"),
        "");
    // The new handle has become null along with its entity, whereas the kept one can still be read
    // after leaving the scene. The ground is the one entity listed.
    lua.expectAll({
        {"(select(2, pcall(K.Entity_get_id, found)):find('got null handle') ~= nil)", "true"},
        {"K.Entity_get_id(kept)", "'kept'"},
        {"K.Scene_getNumEntities(scene)", "1"},
    });
    EXPECT_EQ(object<PhysicsScene>("scene")->getPhysicsWorld()->getNumCollisionObjects(), 1);
    // Back in the script's hands, the kept entity will not be deleted with the scene, so the
    // script does it here.
    ASSERT_EQ(lua.run("K.delete_SceneEntity(kept)"), "");
}

// Scenes the script lets go of leave the scene manager and are deleted, as they would be
// through their delete entries.
TEST_F(Physics3DScript, ScenesTheScriptLetsGoOfLeaveTheSceneManager)
{
    // Neither scene is made virtual, and both are held by one table, so letting go of that table
    // drops them together.
    ASSERT_EQ(
        lua.run("dropped = {P.PhysicsScene(1, K.Vector3(10, 10, 10)), P.CollisionScene(K.Vector3(10, 10, 10))}"), "");
    const SceneManager* manager = CoreServices::getInstance()->getSceneManager();
    // The addresses are taken while the scenes live. After the collection they are merely looked
    // up in the manager's list and must not be followed, as the scenes are gone by then.
    const Scene* scenes[] = {object<PhysicsScene>("dropped[1]"), object<CollisionScene>("dropped[2]")};
    for (const Scene* scene : scenes)
        EXPECT_TRUE(manager->lists(scene));
    ASSERT_EQ(lua.run("dropped = nil; collectgarbage()"), "");
    for (const Scene* scene : scenes)
        EXPECT_FALSE(manager->lists(scene));
}

} // namespace
