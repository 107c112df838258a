// The scene graph under scripts that delete what it holds: holders inside holders, events and
// the dispatchers they name, cycles and chains too deep for the stack, death notices, and the
// watches that no script call can take away.

#include "KorvEntity.h"
#include "KorvHubRenderer.h"
#include "KorvLuaTestState.h"
#include "KorvRecordingRenderer.h"
#include "KorvTestCore.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// The script modules on a test core with a recording renderer; `P` is the module Project.
class SceneGraphLife : public testing::Test {
protected:
    // Runs after the members are built, so the modules are already loaded when the short name is
    // set.
    void SetUp() override { ASSERT_EQ(lua.run("P = Project"), ""); }

    // Collects until nothing more goes.
    void collect() { ASSERT_EQ(lua.run("collectgarbage('collect'); collectgarbage('collect')"), ""); }

    // The lines the chunk writes to the log, which it must run without error.
    std::vector<std::string> logOf(const std::string& code)
    {
        // The log goes to standard error, so it is captured round the run. The error is kept in a
        // variable and checked only after the capture has ended, because a capture left open would
        // spoil the next one.
        testing::internal::CaptureStderr();
        const std::string error = lua.run(code);
        const std::string text = testing::internal::GetCapturedStderr();
        EXPECT_EQ(error, "") << code;
        std::vector<std::string> lines;
        // Splits at newlines and drops them: "a\nb\n" gives "a" and "b". Empty text gives no
        // lines, while an empty line in the middle is kept as an empty string.
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find('\n', start);
            // The last line may lack its newline; it then runs to the end of the text, and `start`
            // moves past the size and ends the loop.
            if (end == std::string::npos)
                end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

    // Members are built in this order and destroyed in reverse. The Lua state therefore goes
    // first, while the core and the renderer that its objects may use still exist.
    KorvTest::TestCore core;
    KorvTest::RecordingRenderer renderer;
    // Takes the address of `renderer`, so it must stay declared after it.
    KorvTest::HubRenderer installed{&renderer};
    KorvTest::LuaTestState lua;
};

// One tree in which a child has two holders. The strings are Lua chunks run in the order setup,
// deletion, use.
struct HolderCase {
    const char* name;
    // Builds the holders, keeps a second handle of the shared child in `again` and drops the
    // script's own handles of the children.
    const char* setup;
    // Deletes the outer holder.
    const char* deletion;
    // Uses `again`.
    const char* use;
    // The whole message is compared, so it also fixes the class name that the handle is checked
    // against.
    const char* error;
};

TEST_F(SceneGraphLife, AChildHeldByTwoHoldersOneInsideTheOtherIsDeletedOnce)
{
    // In the first case `p` lists `c1` and `c2`, and `c1` lists `c2` as well, so index 1 of `p` is
    // the shared `c2`. In the second, `p` lists `c2` first, so index 0 is the shared one. The last
    // two cases differ only in whether the scene owns its children; the light must end in both.
    const HolderCase cases[] = {
        {"an entity listed by its parent and by a sibling",
            "p, c1, c2 = K.ScreenEntity(), K.ScreenEntity(), K.ScreenEntity()\n"
            "K.Entity_addChild(p, c1); K.Entity_addChild(p, c2); K.Entity_addChild(c1, c2)\n"
            "again = K.Entity_getChildAtIndex(p, 1); c1, c2 = nil, nil",
            "K.delete_Entity(p)", "K.Entity_getNumChildren(again)",
            "bad argument #1 to 'Entity_getNumChildren' (Entity expected, got null handle)"},
        {"an owning parent listing one child twice and through a sibling",
            "p, c1, c2 = K.ScreenEntity(), K.ScreenEntity(), K.ScreenEntity(); K.Entity_set_ownsChildren(p, true)\n"
            "K.Entity_addChild(p, c2); K.Entity_addChild(p, c1); K.Entity_addChild(p, c2); K.Entity_addChild(c1, c2)\n"
            "again = K.Entity_getChildAtIndex(p, 0)",
            "K.delete_Entity(p)", "K.Entity_getNumChildren(again)",
            "bad argument #1 to 'Entity_getNumChildren' (Entity expected, got null handle)"},
        {"a light that is a sphere's child and the scene's light",
            "s = K.Scene(); sphere = K.ScenePrimitive(2, 1, 16, 16); K.Scene_addEntity(s, sphere)\n"
            "light = K.SceneLight(0, s, 1, 1, 0, 0); K.Entity_addChild(sphere, light); K.Scene_addLight(s, light)\n"
            "again = K.Scene_getLight(s, 0); sphere, light = nil, nil",
            "K.delete_Scene(s)", "K.SceneLight_getIntensity(again)",
            "bad argument #1 to 'SceneLight_getIntensity' (SceneLight expected, got null handle)"},
        {"the same light in an owning scene",
            "s = K.Scene(); K.Scene_set_ownsChildren(s, true); sphere = K.ScenePrimitive(2, 1, 16, 16)\n"
            "K.Scene_addEntity(s, sphere); light = K.SceneLight(0, s, 1, 1, 0, 0)\n"
            "K.Entity_addChild(sphere, light); K.Scene_addLight(s, light)\n"
            "again = K.Scene_getLight(s, 0); sphere, light = nil, nil",
            "K.delete_Scene(s)", "K.SceneLight_getIntensity(again)",
            "bad argument #1 to 'SceneLight_getIntensity' (SceneLight expected, got null handle)"},
    };
    for (const HolderCase& holders : cases) {
        SCOPED_TRACE(holders.name);
        ASSERT_EQ(lua.run(holders.setup), "");
        // The dropped handles have to be finalised before the deletion. After that the child
        // depends on its holders alone, which is the state the test is about.
        collect();
        ASSERT_EQ(lua.run(holders.deletion), "");
        // `again` is still a handle and not nil, so the error must come from its having been
        // nulled when the child ended.
        EXPECT_EQ(lua.errorOf(holders.use), holders.error);
        // Collecting here makes the finaliser of the nulled handle run inside this case, so
        // trouble from it shows up under the right trace.
        ASSERT_EQ(lua.run("again = nil"), "");
        collect();
    }
}

TEST_F(SceneGraphLife, AHandlerDeletingTheEventItWasHandedEndsTheDeliveryWithoutFreeingItTwice)
{
    // Three handlers listen for code 5 on `d`, in the order borrowed, owned, last. The first
    // deletes through the `event` argument, the second through the global `kept`. Which names
    // reach `calls` shows where the delivery stopped.
    ASSERT_EQ(lua.run("calls = {}\n"
                      "function __handleEvent(object, event)\n"
                      "  calls[#calls + 1] = object.name\n"
                      "  if object.name == 'borrowed' then K.delete_Event(event) end\n"
                      "  if object.name == 'owned' then K.delete_Event(kept) end\n"
                      "end\n"
                      "d = K.Entity()\n"
                      "for _, name in ipairs({'borrowed', 'owned', 'last'}) do\n"
                      "  local object = {name = name}; object.__ptr = K.EventHandler(object); _G[name] = object\n"
                      "  K.EventDispatcher_addEventListener(d, object.__ptr, 5)\n"
                      "end"),
        "");
    // Through the handle it was handed a handler only lets go; through the script's own handle
    // it deletes the event, and the delivery ends there.
    ASSERT_EQ(lua.run("kept = K.Event(); K.EventDispatcher_dispatchEvent(d, kept, 5)"), "");
    // 'borrowed' did not end the event, or 'owned' would be missing; 'owned' did, so 'last' is
    // missing.
    EXPECT_EQ(lua.compare("table.concat(calls, ',')", "'borrowed,owned'"), "ok");
    EXPECT_EQ(lua.errorOf("K.Event_getEventCode(kept)"),
        "bad argument #1 to 'Event_getEventCode' (Event expected, got null handle)");
    // This dispatch leaves the event to the caller, yet a handler that deletes it through `kept`
    // must still stop the delivery at the same point.
    ASSERT_EQ(lua.run("calls = {}; kept = K.Event(); K.EventDispatcher_dispatchEventNoDelete(d, kept, 5)"), "");
    EXPECT_EQ(lua.compare("table.concat(calls, ',')", "'borrowed,owned'"), "ok");
    // With 'owned' removed, nothing deletes the event through the script's own handle, so the
    // delivery gets to 'last'. The event is made inside the call, so no global holds it.
    ASSERT_EQ(lua.run("calls = {}; K.EventDispatcher_removeEventListener(d, owned.__ptr, 5)\n"
                      "K.EventDispatcher_dispatchEvent(d, K.Event(), 5)"),
        "");
    EXPECT_EQ(lua.compare("table.concat(calls, ',')", "'borrowed,last'"), "ok");
    ASSERT_EQ(lua.run("K.delete_Entity(d)"), "");
}

TEST_F(SceneGraphLife, AnEventForgetsADispatcherThatEnded)
{
    // An event can get its dispatcher in two ways: `set` is told directly and `sent` gets it by
    // being dispatched. The NoDelete form is needed so that `sent` is still there to be asked.
    ASSERT_EQ(lua.run("set = K.Event(); e = K.Entity(); K.Event_setDispatcher(set, e)\n"
                      "sent = K.Event(); d = K.Entity(); K.EventDispatcher_dispatchEventNoDelete(d, sent, 7)"),
        "");
    // Without this check, the nil expected after the deletion could also mean that dispatching
    // never set the link.
    EXPECT_EQ(lua.compare("K.Event_getDispatcher(sent) ~= nil", "true"), "ok");
    ASSERT_EQ(lua.run("K.delete_Entity(e); K.delete_Entity(d)"), "");
    EXPECT_EQ(lua.compare("K.Event_getDispatcher(set)", "nil"), "ok");
    EXPECT_EQ(lua.compare("K.Event_getDispatcher(sent)", "nil"), "ok");
    // Only the link to the dispatcher is cleared; the event and its code 7 stay.
    EXPECT_EQ(lua.compare("K.Event_getEventCode(sent)", "7"), "ok");
}

// `links` is a chunk whose last call would close the cycle, and `refusal` is the one log line that
// call must write.
struct CycleCase {
    const char* name;
    const char* links;
    const char* refusal;
};

TEST_F(SceneGraphLife, LinksThatWouldCloseACycleAreRefusedWithOneLogLine)
{
    // In the first case the lists run p1, a, b, and adding `p1` to `b` would put it below itself.
    // As `p2` lists `a` too, the check must find `p1` whichever of the two `a` names as its
    // parent. The last two cases mix child lists with parent links, so each kind of link must be
    // checked against the other.
    const CycleCase cases[] = {
        {"a child list through a second parent",
            "K.Entity_addChild(p1, a); K.Entity_addChild(p2, a); K.Entity_addChild(a, b); K.Entity_addChild(b, p1)",
            "Entity: refused to add an entity below itself"},
        {"an entity as its own child", "K.Entity_addChild(a, a)", "Entity: refused to add an entity below itself"},
        {"an entity as its own parent", "K.Entity_setParentEntity(a, a)",
            "Entity: refused a parent that lies below the entity"},
        {"parent links round two entities", "K.Entity_setParentEntity(a, b); K.Entity_setParentEntity(b, a)",
            "Entity: refused a parent that lies below the entity"},
        {"a parent link round a child list", "K.Entity_addChild(a, b); K.Entity_setParentEntity(a, b)",
            "Entity: refused a parent that lies below the entity"},
        {"a child list round a parent link", "K.Entity_setParentEntity(a, b); K.Entity_addChild(a, b)",
            "Entity: refused to add an entity below itself"},
    };
    for (const CycleCase& cycle : cases) {
        SCOPED_TRACE(cycle.name);
        ASSERT_EQ(lua.run("p1, p2, a, b = K.Entity(), K.Entity(), K.Entity(), K.Entity()"), "");
        // Comparing with a list of one line fails on silence, on a repeated message and on a
        // refusal of one of the earlier, valid links.
        EXPECT_EQ(logOf(cycle.links), std::vector<std::string>{cycle.refusal});
        // These calls follow the links through the tree. If the refused link had been left half
        // made, they could go round without end, so their return is itself part of the test.
        for (const char* entity : {"p1", "p2", "a", "b"}) {
            EXPECT_EQ(lua.run(std::string("K.Entity_doUpdates(") + entity + "); K.Entity_getConcatenatedMatrix("
                          + entity + "); K.Entity_getCombinedPosition(" + entity + ")"),
                "");
        }
        // All four are deleted, so the next case starts with unlinked entities under the same
        // names.
        ASSERT_EQ(lua.run("for _, e in ipairs({p1, p2, a, b}) do K.delete_Entity(e) end"), "");
    }
}

// The loop hangs one entity below the last until a link is refused, which it notices because the
// new entity still has no parent. `depth` starts at 2 for the screen's root and `top`, and counts
// only links that were accepted. The refused entity is kept for the attempts that follow.
TEST_F(SceneGraphLife, ATreeDeeperThanTheStackTakesIsRefusedAtTheLinkThatWouldMakeIt)
{
    // A chain of the deepest tree drawn, updated and deleted; every link beyond refused.
    ASSERT_EQ(lua.run("screen = K.Screen(); top = K.ScreenEntity(); K.Entity_set_ownsChildren(top, true)\n"
                      "K.Screen_addChild(screen, top)\n"
                      "last = top; depth = 2\n"
                      "while true do\n"
                      "  local e = K.ScreenEntity(); K.Entity_set_ownsChildren(e, true); K.Entity_addChild(last, e)\n"
                      "  if K.Entity_getParentEntity(e) == nil then refused = e break end\n"
                      "  last = e; depth = depth + 1\n"
                      "end"),
        "");
    EXPECT_EQ(lua.compare("depth", "1000"), "ok") << "the screen's root, then 999 entities";
    // The refusals inside the loop were not captured, so the same link is tried again to read its
    // log line.
    EXPECT_EQ(logOf("K.Entity_addChild(last, refused)"),
        std::vector<std::string>{"Entity: refused a child that would make the tree deeper than 1000 entities"});
    // Drawing goes down all 1000 levels, so this run shows that the limit leaves enough stack for
    // it.
    ASSERT_EQ(lua.run("K.Screen_Render(screen)"), "");
    // More than 999 pushes means at least one for each of the 1000 levels, so the drawing did not
    // stop part of the way down.
    EXPECT_GT(renderer.count("pushMatrix"), 999);
    // Nor does a tree below the child count for less: a two-level tree fits one level higher only.
    ASSERT_EQ(lua.run("below = K.ScreenEntity(); K.Entity_addChild(refused, below)"), "");
    // The parent of `last` is at level 999. `refused` would be at 1000 and `below` at 1001, one
    // too deep.
    EXPECT_EQ(logOf("K.Entity_addChild(K.Entity_getParentEntity(last), refused)"),
        std::vector<std::string>{"Entity: refused a child that would make the tree deeper than 1000 entities"});
    // One level higher, the new parent is at 998, which puts `refused` at 999 and `below` at
    // exactly 1000.
    ASSERT_EQ(lua.run("K.Entity_addChild(K.Entity_getParentEntity(K.Entity_getParentEntity(last)), refused)"), "");
    // The refusals must not have cost `refused` its own child.
    EXPECT_EQ(lua.compare("K.Entity_getNumChildren(refused)", "1"), "ok");
    // `top` is deleted by its own handle after the screen. From there ownership runs down the
    // chain, so this also deletes the deepest tree allowed.
    ASSERT_EQ(lua.run("K.Screen_Render(screen); K.delete_Screen(screen); K.delete_Entity(top)"), "");
    EXPECT_EQ(lua.errorOf("K.Entity_getNumChildren(last)"),
        "bad argument #1 to 'Entity_getNumChildren' (Entity expected, got null handle)");
    // `below` goes too, because `refused` was set to own its children in the loop before its link
    // was turned down.
    EXPECT_EQ(lua.errorOf("K.Entity_getNumChildren(below)"),
        "bad argument #1 to 'Entity_getNumChildren' (Entity expected, got null handle)");
}

// Particles deep in a scene's tree respawn at their emitter's place: the emitter's update takes
// the place once for all of them, and drawing takes each entity's world values from the one
// drawing it. Before, each particle walked up the whole tree six times in a frame (its respawn
// place and scale, its colour, scale, roll and its parent's matrix), and a frame of a thousand
// emitters, each in the one before, took the fuzzer's programs hours.
TEST_F(SceneGraphLife, AFrameOfParticlesDeepInATreeWalksUpTheTreeOnlyForTheEmitter)
{
    // Each of the 300 links stands 1 to the right of its parent, so the emitter's world place is x
    // = 300. The 64 particles are made before the emitter is added to the chain, while its place
    // is still 0. `bodiesAt` compares with ==, which holds because sums of whole numbers this
    // small are exact.
    ASSERT_EQ(lua.run("scene = K.Scene(); K.Scene_set_ownsChildren(scene, true)\n"
                      "top = K.SceneEntity(); K.Entity_set_ownsChildren(top, true); K.Scene_addEntity(scene, top)\n"
                      "last = top\n"
                      "for _ = 1, 300 do\n"
                      "  local link = K.SceneEntity(); K.Entity_set_ownsChildren(link, true)\n"
                      "  K.Entity_setPosition(link, 1, 0, 0); K.Entity_addChild(last, link); last = link\n"
                      "end\n"
                      "local v = function() return K.Vector3(0, 0, 0) end\n"
                      "emitter = K.SceneParticleEmitter('default', 0, 0, 0.001, 64, v(), v(), v(), v())\n"
                      "K.Entity_addChild(last, emitter)\n"
                      "function bodiesAt(x)\n"
                      "  local found = 0\n"
                      "  for i = 0, K.Entity_getNumChildren(emitter) - 1 do\n"
                      "    local body = K.Entity_getChildAtIndex(emitter, i)\n"
                      "    if K.Vector3_get_x(K.Entity_getPosition(body)) == x then found = found + 1 end\n"
                      "  end\n"
                      "  return found\n"
                      "end"),
        "");
    // The emitter's clock starts with its first frame; its particles respawn in the second.
    core.clock += 100;
    core.updateCore();
    EXPECT_EQ(lua.compare("bodiesAt(0)", "64"), "ok") << "made where the emitter stood alone";
    // The count is kept by the class and not reset here, so the test takes the difference over one
    // frame.
    const std::size_t before = Korvid::Entity::parentLinksFollowed();
    core.clock += 100;
    core.updateCore();
    // The emitter's update walks up its 301 links twice: for its place and its scale.
    EXPECT_LE(Korvid::Entity::parentLinksFollowed() - before, 2 * 301u);
    // A frame that did nothing would also follow few links. These values show that it did its
    // work: all 64 particles moved from 0 to 300, the place of the emitter.
    lua.expectAll({
        {"K.ParticleEmitter_getNumParticles(K.SceneParticleEmitter_getEmitter(emitter))", "64"},
        {"K.Vector3_get_x(K.Matrix4_getPosition(K.Entity_getConcatenatedMatrix(emitter)))", "300"},
        {"bodiesAt(300)", "64"},
    });
    // Ownership is set on the scene, on `top` and on every link, so the deletion has to reach the
    // emitter at the bottom.
    ASSERT_EQ(lua.run("K.delete_Scene(scene)"), "");
    EXPECT_EQ(lua.errorOf("K.Entity_getNumChildren(emitter)"),
        "bad argument #1 to 'Entity_getNumChildren' (Entity expected, got null handle)");
}

TEST_F(SceneGraphLife, ADeathNoticeRunsWhenEveryHandleOfTheEndingObjectIsAlreadyNull)
{
    // The handler runs during the deletion and tries two ways to the ending object: the script's
    // second handle and the event's dispatcher. `pcall` turns each failure into a value, and
    // `select(2, ...)` skips its status to keep the message.
    ASSERT_EQ(lua.run("seen = {}\n"
                      "function __handleEvent(object, event)\n"
                      "  seen[#seen + 1] = select(2, pcall(K.ScreenMesh_getMesh, again))\n"
                      "  seen[#seen + 1] = select(2, pcall(K.Entity_getNumChildren, K.Event_getDispatcher(event)))\n"
                      "end\n"
                      "watcher = {}; watcher.__ptr = K.EventHandler(watcher)"),
        "");
    // The shape goes with its parent, or by its own handle (then the parent goes after).
    const std::pair<const char*, const char*> deletions[] = {
        {"K.delete_Entity(parent)", ""},
        {"K.delete_Entity(shape)", "K.delete_Entity(parent)"},
    };
    for (const auto& [deletion, cleanup] : deletions) {
        SCOPED_TRACE(deletion);
        // `seen` is emptied for each deletion while the one watcher is used again. `again` is
        // fetched from the parent's list, so it is a handle apart from `shape`.
        ASSERT_EQ(lua.run("seen = {}; parent = K.ScreenEntity(); K.Entity_set_ownsChildren(parent, true)\n"
                          "shape = K.ScreenShape(1, 10, 10); K.Entity_addChild(parent, shape)\n"
                          "K.EventDispatcher_addEventListener(shape, watcher.__ptr, 259)\n"
                          "again = K.Entity_getChildAtIndex(parent, 0)"),
            "");
        ASSERT_EQ(lua.run(deletion), "");
        // Two entries for one notice, so the handler ran exactly once in either way of deleting.
        EXPECT_EQ(lua.compare("#seen", "2"), "ok");
        // The function name is '?' because `pcall` calls the function directly, and Lua then has
        // no name for it.
        EXPECT_EQ(lua.compare("seen[1]", "\"bad argument #1 to '?' (ScreenMesh expected, got null handle)\""), "ok");
        EXPECT_EQ(lua.compare("seen[2]", "\"bad argument #1 to '?' (Entity expected, got null handle)\""), "ok");
        // The first case has nothing left to delete and runs an empty chunk, which does nothing.
        ASSERT_EQ(lua.run(cleanup), "");
    }
    // Deleted only here because both cases listen with it.
    ASSERT_EQ(lua.run("K.delete_EventHandler(watcher.__ptr)"), "");
}

// A holder and the entity it refers to, tested with the entity's listeners already gone.
struct ForgetCase {
    const char* name;
    // Makes `holder` refer to `e` and `other`, then takes every listener entry off `e`.
    const char* setup;
    // A chunk of statements that must end in a return, as its value is what gets compared.
    const char* afterwards;
    // A Lua expression, so a string carries its own quotes: '10' is text and 0 is a number.
    const char* expected;
};

TEST_F(SceneGraphLife, WhatRefersToAnEntityForgetsItsEndAfterItsListenersWereRemoved)
{
    // The scene keeps its one plain entity and loses the light, so the counts 1 and 0 join to
    // '10'. The line is expected at x = 0; as `e` stood at x = 5, a line still taking its place
    // from `e` could show it.
    const ForgetCase cases[] = {
        {"a scene's entity and light",
            "holder = K.Scene(); e = K.SceneLight(0, holder, 1)\n"
            "K.Scene_addEntity(holder, K.SceneEntity()); K.Scene_addLight(holder, e)",
            "K.Scene_Render(holder); return K.Scene_getNumEntities(holder) .. K.Scene_getNumLights(holder)", "'10'"},
        {"a screen line between two entities",
            "e, other = K.ScreenEntity(), K.ScreenEntity(); K.Entity_setPosition(e, 5, 6, 0)\n"
            "holder = K.ScreenLine_ScreenLineBetweenEntities(e, other)",
            "K.ScreenLine_Update(holder); K.ScreenLine_Render(holder)\n"
            "return K.Vector3_get_x(K.Entity_getPosition(holder))",
            "0"},
    };
    for (const ForgetCase& refer : cases) {
        SCOPED_TRACE(refer.name);
        ASSERT_EQ(lua.run(refer.setup), "");
        // With the handlers removed first, a holder that relied on a listener of its own on `e`
        // would hear nothing of the deletion. It has to learn of it in another way.
        ASSERT_EQ(lua.run("K.EventDispatcher_removeAllHandlers(e); K.delete_Entity(e)"), "");
        // `compare` takes an expression, so the statements are wrapped in a function that is
        // called on the spot.
        EXPECT_EQ(lua.compare("(function() " + std::string(refer.afterwards) + " end)()", refer.expected), "ok");
    }
    // An entity no holder lists outlives its dropped handle.
    ASSERT_EQ(lua.run("K.delete_Entity(other)"), "");
}

// `deleted` is the name of a Lua global, which the handler looks up in `_G` when it runs.
struct FrameCase {
    // What the first sprite's completion listener deletes.
    const char* deleted;
    // The completion listeners that ran in the frame, in order.
    const char* calls;
};

TEST_F(SceneGraphLife, TheFrameGoesOnWhenAnUpdatesListenerDeletesWhatTheFrameIsUsing)
{
    // `onceSprite` makes a sprite that plays a short animation once and listens for code 256, so
    // that the listener runs in the middle of an update. An object without `deletes` only records
    // its name. `delete_EventDispatcher` is used because one function then serves sprites,
    // entities and screens alike.
    ASSERT_EQ(lua.run("function __handleEvent(object)\n"
                      "  calls[#calls + 1] = object.name\n"
                      "  if object.deletes then K.delete_EventDispatcher(_G[object.deletes]) end\n"
                      "end\n"
                      "function onceSprite(name, deletes)\n"
                      "  local sprite = K.ScreenSprite('none')\n"
                      "  K.ScreenSprite_addAnimation(sprite, 'once', '0,0', 0.01)\n"
                      "  K.ScreenSprite_playAnimation(sprite, 'once', 0, true)\n"
                      "  local object = {name = name, deletes = deletes}; object.__ptr = K.EventHandler(object)\n"
                      "  K.EventDispatcher_addEventListener(sprite, object.__ptr, 256)\n"
                      "  handlers[#handlers + 1] = object.__ptr\n"
                      "  return sprite\n"
                      "end\n"
                      "manager = K.CoreServices_getScreenManager(K.CoreServices_getInstance())"),
        "");
    // The screens draw in the order made; the sprite's sibling comes after it and moves up into its
    // place. The screen does not own the parent: the parent's update goes on without the screen.
    const FrameCase cases[] = {
        {"sprite", "'sprite,sibling,witness'"},
        {"sibling", "'sprite,witness'"},
        {"parent", "'sprite,witness'"},
        {"screen", "'sprite,sibling,witness'"},
        {"other", "'sprite,sibling'"},
    };
    // `screen` holds `parent`, which holds `sprite` and then `sibling`; `other` holds `witness`.
    // Deleting `parent` therefore loses only the sibling's call, and deleting `other` only the
    // witness's, since its screen is gone before its turn.
    for (const FrameCase& frame : cases) {
        SCOPED_TRACE(frame.deleted);
        // `calls` and `handlers` are emptied first, because `onceSprite` appends to `handlers`.
        // Only the first sprite is given a name to delete; it is spliced in as a quoted Lua
        // string.
        ASSERT_EQ(lua.run(std::string("calls, handlers = {}, {}\n"
                                      "screen, other = K.Screen(), K.Screen(); parent = K.ScreenEntity()\n"
                                      "K.Screen_addChild(screen, parent)\n"
                                      "sprite = onceSprite('sprite', '")
                      + frame.deleted
                      + "'); K.Entity_addChild(parent, sprite)\n"
                        "sibling = onceSprite('sibling'); K.Entity_addChild(parent, sibling)\n"
                        "witness = onceSprite('witness'); K.Screen_addChild(other, witness)"),
            "");
        // The clock is set and not advanced, so every case starts at 1000 again with new sprites.
        for (uint32_t clock : {1000u, 2000u}) {
            core.clock = clock;
            ASSERT_EQ(lua.run("K.ScreenManager_Update(manager)"), "");
        }
        // The lists name each listener at most once, so the second update must not repeat a
        // completion.
        EXPECT_EQ(lua.compare("table.concat(calls, ',')", frame.calls), "ok");
        // One of the names was already deleted in the frame, and deleting through its null handle
        // would raise an error. `pcall` lets the loop go on to the others.
        ASSERT_EQ(lua.run("for _, name in ipairs({'screen', 'other', 'parent', 'sprite', 'sibling', 'witness'}) do\n"
                          "  pcall(K.delete_EventDispatcher, _G[name])\n"
                          "end\n"
                          "for _, handler in ipairs(handlers) do K.delete_EventHandler(handler) end"),
            "");
    }
}

TEST_F(SceneGraphLife, AScreensRootEntityIsPartOfTheScreenWhateverHandleReachesIt)
{
    // The script reaches the root through the parent of `shape`. Deleting it by that handle must
    // raise no error and must leave the screen its root. `holder` owns its children, so if it took
    // the root in, its own deletion would take the root along.
    ASSERT_EQ(lua.run("screen = K.Screen(); shape = K.ScreenShape(1, 10, 10); K.Screen_addChild(screen, shape)\n"
                      "root = K.Entity_getParentEntity(shape); K.delete_Entity(root)\n"
                      "holder = K.Entity(); K.Entity_set_ownsChildren(holder, true)"),
        "");
    // This handle comes from the screen itself and not from the shape, and it must be refused in
    // the same way.
    EXPECT_EQ(logOf("K.Entity_addChild(holder, K.Screen_get_rootEntity(screen))"),
        std::vector<std::string>{"Entity: refused to add an entity that is part of another object"});
    // Drawing goes through the root, so it would fail here if either deletion had ended it.
    ASSERT_EQ(lua.run("K.delete_Entity(holder); K.Screen_Render(screen)"), "");
    // The root must still list the shape, so the earlier `delete_Entity(root)` did not empty it
    // either.
    EXPECT_EQ(lua.compare("K.Entity_getNumChildren(K.Entity_getParentEntity(shape))", "1"), "ok");
    // The screen was not told to own its children, so the shape is deleted separately.
    ASSERT_EQ(lua.run("K.delete_Screen(screen); K.delete_Entity(shape)"), "");
}

TEST_F(SceneGraphLife, AnEchoDrawsNothingOfAnEntityThatEnded)
{
    // Both kinds of echo are set up side by side and drawn once while their entities exist, so
    // each has had its entity in use before it ends.
    ASSERT_EQ(lua.run("screen = K.Screen(); e = K.ScreenShape(1, 10, 10)\n"
                      "echo = P.ScreenEcho(e); K.Screen_addChild(screen, echo)\n"
                      "scene = K.Scene(); body = K.ScenePrimitive(0, 1, 1, 1)\n"
                      "sceneEcho = P.SceneEcho(body); K.Scene_addEntity(scene, sceneEcho)\n"
                      "K.Screen_Render(screen); K.Scene_Render(scene)"),
        "");
    // The recorder's count keeps growing, so the total after the first drawing is the mark to
    // compare with.
    const int drawn = renderer.count("drawArrays");
    // The entities end but the echoes stay in the screen and the scene, so the second drawing
    // still visits them.
    ASSERT_EQ(lua.run("K.delete_Entity(e); K.delete_Entity(body); K.Screen_Render(screen); K.Scene_Render(scene)"), "");
    EXPECT_EQ(renderer.count("drawArrays"), drawn) << "nothing drawn again";
    // The echoes themselves live on and answer nil, not a handle to something that has ended.
    EXPECT_EQ(lua.compare("P.ScreenEcho_getEntity(echo)", "nil"), "ok");
    EXPECT_EQ(lua.compare("P.SceneEcho_getEntity(sceneEcho)", "nil"), "ok");
    ASSERT_EQ(lua.run("K.delete_Screen(screen); K.delete_Scene(scene)"), "");
}

// An entity that owns its children deletes them first to last; a child's end may take others
// of them along (a child that also holds a later sibling), which are deleted once.
TEST_F(SceneGraphLife, AnOwningEntityDeletesItsChildrenInListOrder)
{
    // `watched` gives each entity a listener for code 259 that appends its name to `order`, so the
    // table shows the sequence in which the entities ended. The watchers are kept in a table so
    // that they can be deleted at the end.
    ASSERT_EQ(lua.run("function __handleEvent(object) order[#order + 1] = object.name end\n"
                      "watchers = {}\n"
                      "function watched(name)\n"
                      "  local e, watcher = K.ScreenEntity(), {name = name}\n"
                      "  watcher.__ptr = K.EventHandler(watcher); watchers[#watchers + 1] = watcher\n"
                      "  K.EventDispatcher_addEventListener(e, watcher.__ptr, 259)\n"
                      "  return e\n"
                      "end"),
        "");
    // In the second tree `p` lists a, b and c, and `a` owns `b` too. Deleting `a` first takes `b`
    // along, and b's notice comes before a's; `p` then goes on to `c` without a second 'b'.
    const std::pair<const char*, const char*> trees[] = {
        {"for _, name in ipairs({'a', 'b', 'c'}) do K.Entity_addChild(p, watched(name)) end", "a,b,c"},
        {"local a, b = watched('a'), watched('b'); K.Entity_set_ownsChildren(a, true)\n"
         "K.Entity_addChild(p, a); K.Entity_addChild(p, b); K.Entity_addChild(a, b)\n"
         "K.Entity_addChild(p, watched('c'))",
            "b,a,c"},
    };
    for (const auto& [tree, expected] : trees) {
        SCOPED_TRACE(tree);
        ASSERT_EQ(
            lua.run(std::string("order = {}; p = K.ScreenEntity(); K.Entity_set_ownsChildren(p, true)\n") + tree), "");
        // The tree chunks hold their entities only in locals and temporaries. Collecting finalises
        // those handles, so the entities are left to the tree before `p` is deleted.
        collect();
        ASSERT_EQ(lua.run("K.delete_Entity(p)"), "");
        // The joined names must match exactly, so a child deleted twice or left out fails as
        // surely as a wrong order.
        EXPECT_EQ(lua.compare("table.concat(order, ',')", std::string("'") + expected + "'"), "ok");
    }
    // The watchers go last, after the entities they listened to have ended.
    ASSERT_EQ(lua.run("for _, watcher in ipairs(watchers) do K.delete_EventHandler(watcher.__ptr) end"), "");
}

} // namespace
