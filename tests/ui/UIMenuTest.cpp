/*
 * Opens popup menus through a holder and checks which row the mouse lights, which events come out
 * and how long a menu lives. The holder has one current menu at a time. A menu that has reported
 * its result stays current until the holder's next update, and showing another replaces it. Mouse
 * tests step the world once after opening, because a new menu ignores the click that opened it.
 */
#include "WidgetHarness.h"

#include "KorvConfig.h"
#include "KorvCoreServices.h"
#include "KorvUIEvent.h"
#include "KorvUIGlobalMenu.h"
#include "KorvUIMenu.h"
#include "KorvUIMenuItem.h"
#include "KorvUITheme.h"

using namespace Korvid;

namespace {

// A menu holder at the screen's origin. With the default theme, rows are 22 high below a
// padding of 4 and the highlight reaches 1 beyond its row: a menu at (100, 100) has its
// row i under the screen y 105 + 22 i to 126 + 22 i.
class Menu : public KorvTest::WidgetTest {
protected:
    void SetUp() override { holder = world.make<UIGlobalMenu>(); }

    // Opens a menu with the rows "a", "b" and "c" at (100, 100), past its first update.
    UIMenu* openMenu()
    {
        UIMenu* menu = holder->showMenu(100, 100, 130);
        for (const char* code : {"a", "b", "c"})
            menu->addOption(String("Row ") + code, code, nullptr);
        recorder.listen(menu, {UIEVENT_OK, UIEVENT_CANCEL});
        world.step();
        return menu;
    }

    // The highlight is reached by position, as child 9 of the menu's child 0, so a change in the
    // order of those parts needs a new index here.
    static bool lit(UIMenu* menu) { return KorvTest::part(KorvTest::part(menu, 0), 9)->visible; }

    UIGlobalMenu* holder = nullptr;
};

TEST_F(Menu, LightsTheRowUnderTheMouseAndReportsItsChoice)
{
    UIMenu* menu = openMenu();
    // Row 1 covers y 127 to 148, so 130 lights "b". Further down, 103 is above the first row's 105
    // and lights nothing, and 160 falls in row 2, 149 to 170.
    world.moveTo(150, 130, 1000);
    EXPECT_TRUE(lit(menu));
    EXPECT_EQ(menu->getSelectedItem()->_id, "b");
    world.moveTo(150, 103, 1010);
    EXPECT_FALSE(lit(menu)) << "above the first row";
    EXPECT_EQ(menu->getSelectedItem()->_id, "a") << "an index before the first row gives the first";
    world.moveTo(150, 160, 1020);
    EXPECT_EQ(menu->getSelectedItem()->_id, "c");

    // The press alone makes the choice; no release is needed.
    world.press(150, 160, 1030);
    EXPECT_EQ(recorder.codesFrom(menu), std::vector<int>({UIEVENT_OK}));
    EXPECT_EQ(holder->getCurrentMenu(), menu) << "retired at the holder's next update";
    world.step();
    EXPECT_EQ(holder->getCurrentMenu(), nullptr);
    recorder.clear();
    // The mouse is still where "c" was, so a menu that lingered would answer this release.
    world.release(150, 160, 1040);
    EXPECT_TRUE(recorder.events.empty()) << "a deleted menu reports nothing";
}

TEST_F(Menu, CancelsOnAClickAwayFromTheRowsOrOnEscape)
{
    UIMenu* menu = openMenu();
    world.moveTo(150, 130, 1000);
    world.moveTo(600, 600, 1010);
    world.press(600, 600, 1020);
    EXPECT_EQ(recorder.codesFrom(menu), std::vector<int>({UIEVENT_CANCEL}));
    world.release(600, 600, 1030);
    world.step();

    UIMenu* fresh = holder->showMenu(0, 0, 100);
    recorder.listen(fresh, {UIEVENT_OK, UIEVENT_CANCEL});
    world.keyDown(KEY_ESCAPE, 27, 2000);
    EXPECT_EQ(recorder.codesFrom(fresh), std::vector<int>({UIEVENT_CANCEL})) << "Escape works before the first update";
}

TEST_F(Menu, IgnoresTheOpeningClickUntilItsFirstUpdate)
{
    UIMenu* menu = holder->showMenu(100, 100, 130);
    menu->addOption("Row", "a", nullptr);
    recorder.listen(menu, {UIEVENT_OK, UIEVENT_CANCEL});
    // Height 110 is on the first row, so the release would choose it if the menu were already
    // listening.
    world.release(150, 110, 1000);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(holder->showMenu(0, 0, 100)->getSelectedItem(), nullptr) << "a menu without rows";
    EXPECT_TRUE(recorder.events.empty()) << "the replaced menu went without an event";
}

// The listener stands for a script's handler: the engine calls it as a script call.
TEST_F(Menu, AMenuShownAgainFromItsOwnListenerReplacesTheOldOneSafely)
{
    UIMenu* menu = openMenu();
    KorvTest::DestructionWatch watch;
    menu->addEventListener(&watch, EVENT_DISPATCHER_DESTROYED);
    UIMenu* reopened = nullptr;
    recorder.onEvent = [&](Event*) {
        // Lives until the handler returns, so the old menu is replaced while a script call is
        // still under way.
        const DeferredDeletion::ScriptCall script;
        // Keeps a later event from opening another menu, so the pointer checked below stays the
        // first one.
        if (!reopened)
            reopened = holder->showMenu(10, 10, 100);
    };
    world.moveTo(150, 130, 1000);
    world.press(150, 130, 1010);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(watch.destroyed, 0) << "the old menu outlives its own dispatch";
    world.step();
    EXPECT_EQ(watch.destroyed, 1);
    EXPECT_EQ(holder->getCurrentMenu(), reopened);
}

TEST_F(Menu, ARowHeightOfZeroLightsNothingAndCancels)
{
    // Set before the menu is opened, so that it is laid out with rows of no height and no mouse
    // position can be divided into a row.
    CoreServices::getInstance()->getConfig()->setNumericValue(UITheme::NAMESPACE, "uiMenuItemHeight", 0);
    UIMenu* menu = openMenu();
    world.moveTo(104, 104, 1000);
    EXPECT_FALSE(lit(menu));
    world.click(104, 104, 1010);
    // The click's press and its release each cancel, because the menu remains in place until the
    // next update.
    EXPECT_EQ(recorder.count(menu, UIEVENT_CANCEL), 2);
}

TEST_F(Menu, TheHolderDeletesAnOpenMenuWhenItGoes)
{
    UIMenu* menu = openMenu();
    KorvTest::DestructionWatch watch;
    menu->addEventListener(&watch, EVENT_DISPATCHER_DESTROYED);
    world.release(holder);
    world.screen->removeChild(holder);
    // No step follows, so the count of 1 shows that the holder deletes its open menu while it is
    // being destroyed itself.
    delete holder;
    EXPECT_EQ(watch.destroyed, 1);
}

} // namespace
