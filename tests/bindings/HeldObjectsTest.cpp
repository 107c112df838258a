#include "../ui/WidgetHarness.h"
#include "KorvCoreServices.h"
#include "KorvLuaTestState.h"
#include "KorvScreen.h"
#include "KorvScreenManager.h"
#include "KorvScriptHandle.h"
#include "KorvcoreClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace Korvid;

namespace {

// A script beside the widget world, whose screen it reaches as `root`, its root entity.
class HeldObjects : public KorvTest::WidgetTest {
protected:
    void SetUp() override
    {
        Script::pushBorrowed(lua.L, Script::toWord(&world.screen->rootEntity), &Script::scriptClass<ScreenEntity>);
        lua_setglobal(lua.L, "root");
        ASSERT_EQ(lua.run("U = UI"), "");
    }

    void collect() { ASSERT_EQ(lua.run("collectgarbage('collect'); collectgarbage('collect')"), ""); }

    EventDispatcher* dispatcher(const std::string& expression)
    {
        return static_cast<EventDispatcher*>(static_cast<KorvBase*>(lua.wordOf(expression)));
    }

    KorvTest::LuaTestState lua;
};

// One container: `make` sets `holder` and gives it a child made in place, named `child` only
// until the collection; `use` works the holder with the child in it; `count` counts its
// children; `drop` deletes the holder.
struct Container {
    const char* name;
    const char* make;
    const char* use;
    const char* count;
    const char* drop;
};

const Container containers[] = {
    {"window",
        "holder = U.UIWindow('W', 200, 100); K.Entity_addChild(root, holder)\n"
        "child = U.UIButton('Go', 80); K.Entity_addChild(holder, child)",
        "U.UIWindow_showWindow(holder); U.UIWindow_setWindowSize(holder, 300, 200)", "K.Entity_getNumChildren(holder)",
        "U.delete_UIWindow(holder)"},
    {"vertical sizer",
        "holder = U.UIVSizer(200, 200, 80, true)\n"
        "child = U.UIVSizer(50, 50, 10, true); U.UIVSizer_addBottomChild(holder, child)",
        "U.UIElement_Resize(holder, 100, 100); U.UIVSizer_setMainHeight(holder, 30)",
        "K.Entity_getNumChildren(K.Entity_getChildAtIndex(holder, 1))", "U.delete_UIVSizer(holder)"},
    {"horizontal sizer",
        "holder = U.UIHSizer(200, 200, 80, true)\n"
        "child = U.UIElement(); U.UIHSizer_addLeftChild(holder, child)",
        "U.UIElement_Resize(holder, 100, 100); U.UIHSizer_setMainWidth(holder, 30)",
        "K.Entity_getNumChildren(K.Entity_getChildAtIndex(holder, 1))", "U.delete_UIHSizer(holder)"},
    {"scroll container",
        "child = U.UIElement(); U.UIElement_Resize(child, 400, 400)\n"
        "holder = U.UIScrollContainer(child, true, true, 100, 100); K.Entity_addChild(root, holder)",
        "U.UIScrollContainer_Resize(holder, 150, 150); U.UIScrollContainer_setScrollValue(holder, 0.5, 0.5)",
        "K.Entity_getNumChildren(holder)", "U.delete_UIScrollContainer(holder)"},
    {"widget parent",
        "holder = U.UIElement(); K.Entity_addChild(root, holder)\n"
        "child = U.UIButton('Go', 80); K.Entity_addChild(holder, child)",
        "U.UIElement_Resize(K.Entity_getChildAtIndex(holder, 0), 90, 30)", "K.Entity_getNumChildren(holder)",
        "U.delete_UIElement(holder)"},
    {"screen",
        "holder = K.Screen()\n"
        "child = K.ScreenSprite('sprite.png'); K.Screen_addChild(holder, child)",
        "K.Screen_Render(holder); "
        "K.ScreenSprite_setSpriteSize(K.Entity_getChildAtIndex(K.Screen_get_rootEntity(holder), 0), 8, 8)",
        "K.Entity_getNumChildren(K.Screen_get_rootEntity(holder))", "K.delete_Screen(holder)"},
    {"screen entity",
        "holder = K.ScreenEntity(); K.Entity_addChild(root, holder)\n"
        "child = K.ScreenShape(0, 10, 10); K.Entity_addChild(holder, child)",
        "K.Entity_transformAndRender(holder); K.Entity_setPosition(K.Entity_getChildAtIndex(holder, 0), 4, 4, 0)",
        "K.Entity_getNumChildren(holder)", "K.delete_ScreenEntity(holder)"},
    {"scene",
        "holder = K.Scene()\n"
        "child = K.ScenePrimitive(0, 1, 1, 1); K.Scene_addEntity(holder, child)",
        "K.Scene_Update(holder); K.Scene_Render(holder); K.Entity_setPosition(K.Scene_getEntity(holder, 0), 1, 2, 3)",
        "K.Scene_getNumEntities(holder)", "K.delete_Scene(holder)"},
    {"scene, a collected kind",
        "holder = K.Scene()\n"
        "child = K.SceneSoundListener(); K.Scene_addEntity(holder, child)",
        "K.Scene_Update(holder); K.Scene_Render(holder)", "K.Scene_getNumEntities(holder)", "K.delete_Scene(holder)"},
};

// The collector never deletes an object that a container holds: the child stays, works and
// goes with its holder.
TEST_F(HeldObjects, ACollectedChildStaysWithItsContainerAndGoesWithIt)
{
    for (const Container& container : containers) {
        SCOPED_TRACE(container.name);
        ASSERT_EQ(lua.run(container.make), "");
        const std::string children = std::to_string(static_cast<int>(lua.number(container.count)));
        KorvTest::DestructionWatch watch;
        dispatcher("child")->addEventListener(&watch, EVENT_DISPATCHER_DESTROYED);

        ASSERT_EQ(lua.run("child = nil"), "");
        collect();
        world.step(2);
        EXPECT_EQ(watch.destroyed, 0);
        EXPECT_EQ(lua.compare(container.count, children), "ok");
        EXPECT_EQ(lua.run(container.use), "");
        world.step(2);

        ASSERT_EQ(lua.run(container.drop), "");
        world.step(2);
        EXPECT_EQ(watch.destroyed, 1);
        ASSERT_EQ(lua.run("holder = nil"), "");
        collect();
    }
}

// The smallest script of the fault: a sizer's pane made in place and collected.
TEST_F(HeldObjects, ASizerLaysOutAPaneWhoseOnlyHandleWasCollected)
{
    EXPECT_EQ(lua.run("s = U.UIVSizer(200, 200, 80, true)\n"
                      "U.UIVSizer_addBottomChild(s, U.UIVSizer(50, 50, 10, true))\n"
                      "collectgarbage(); collectgarbage()\n"
                      "U.UIElement_Resize(s, 100, 100)\n"
                      "pane = K.Entity_getChildAtIndex(K.Entity_getChildAtIndex(s, 1), 0)"),
        "");
    EXPECT_EQ(lua.compare("K.ScreenEntity_getHeight(pane)", "19"), "ok");
    EXPECT_EQ(lua.run("U.delete_UIVSizer(s)"), "");
    EXPECT_EQ(lua.errorOf("K.ScreenEntity_getHeight(pane)").find("got null handle") != std::string::npos, true);
}

// A screen that the script made and let go of stays listed, drawn every frame with what it
// holds, until the screen manager deletes it at the hub's end (else LeakSanitizer reports it).
// A physics screen let go of leaves the manager and is deleted with what it holds.
TEST_F(HeldObjects, AScreenTheScriptLetGoOfStaysDrawnWithWhatItHolds)
{
    for (const auto& [made, stays] : {std::pair{"K.Screen()", true}, {"Physics2D.PhysicsScreen(10, 60)", false}}) {
        SCOPED_TRACE(made);
        ASSERT_EQ(
            lua.run(std::string("made = ") + made
                + "\n"
                  "K.Screen_addChild(made, K.ScreenLabel('held', 12)); K.Screen_addChild(made, U.UIButton('Go', 80))\n"
                  "label = K.Entity_getChildAtIndex(K.Screen_get_rootEntity(made), 0)"),
            "");
        auto* screen = static_cast<Screen*>(static_cast<KorvBase*>(lua.wordOf("made")));
        ASSERT_EQ(lua.run("made = nil"), "");
        collect();
        world.step(2);
        EXPECT_EQ(world.core.getServices()->getScreenManager()->lists(screen), stays);
        if (stays)
            EXPECT_EQ(screen->rootEntity.getNumChildren(), 2u);
        else
            EXPECT_NE(lua.errorOf("K.Entity_getParentEntity(label)").find("got null handle"), std::string::npos);
    }
}

// A held child that its holder lets go of stays alive, and the next holder deletes it.
TEST_F(HeldObjects, AHeldChildMovedToAnotherHolderGoesWithTheNewOne)
{
    ASSERT_EQ(lua.run("first, second = K.ScreenEntity(), K.ScreenEntity()\n"
                      "child = U.UIButton('Go', 80); K.Entity_addChild(first, child)"),
        "");
    KorvTest::DestructionWatch watch;
    dispatcher("child")->addEventListener(&watch, EVENT_DISPATCHER_DESTROYED);
    ASSERT_EQ(lua.run("child = nil"), "");
    collect();
    ASSERT_EQ(lua.run("moved = K.Entity_getChildAtIndex(first, 0)\n"
                      "K.Entity_removeChild(first, moved); K.Entity_addChild(second, moved)\n"
                      "K.delete_ScreenEntity(first)"),
        "");
    EXPECT_EQ(watch.destroyed, 0);
    EXPECT_EQ(lua.compare("K.ScreenEntity_getWidth(moved)", "80"), "ok");
    ASSERT_EQ(lua.run("K.delete_ScreenEntity(second)"), "");
    EXPECT_EQ(watch.destroyed, 1);
}

} // namespace
