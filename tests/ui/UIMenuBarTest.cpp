/*
 * Works a menu bar whose popups are shown by a separate holder. Pressing an entry opens its popup,
 * moving over another entry then switches to that one's, and releasing on a row makes the bar keep
 * the row's code and report OK. The bar's highlight changes at once, while a finished popup goes
 * at a later world step, so the tests step between actions. The last tests take away the popup, an
 * entry or the holder from outside and check that the bar copes.
 */
#include "WidgetHarness.h"

#include "KorvCoreServices.h"
#include "KorvFontManager.h"
#include "KorvScreenShape.h"
#include "KorvUIEvent.h"
#include "KorvUIGlobalMenu.h"
#include "KorvUIMenu.h"
#include "KorvUIMenuBar.h"
#include "KorvUIMenuBarEntry.h"
#include "KorvUIMenuItem.h"

#include <cmath>

using namespace Korvid;

namespace {

// A bar 400 wide over a menu holder, both at the screen's origin, with the entries "File"
// (two items) and "Edit" (no items).
class MenuBar : public KorvTest::WidgetTest {
protected:
    void SetUp() override
    {
        CoreServices::getInstance()->getFontManager()->registerFont(
            "sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        // The holder comes first because the bar's constructor takes it.
        holder = world.make<UIGlobalMenu>();
        bar = world.make<UIMenuBar>(400, holder);
        file = bar->addMenuBarEntry("File");
        file->addItem("Open", "open");
        file->addItem("Save", "save");
        edit = bar->addMenuBarEntry("Edit");
        recorder.listen(bar, {UIEVENT_OK});
    }

    // Gives a screen x because the bar lies at the origin. The tests pair it with y 12, about the
    // middle of a bar 25 high.
    int entryMiddle(UIMenuBarEntry* entry) const
    {
        return static_cast<int>(entry->getPosition2D().x + entry->getWidth() / 2);
    }
    static double highlight(UIMenuBarEntry* entry) { return entry->entryBg->color.a; }

    UIMenuBar* bar = nullptr;
    UIGlobalMenu* holder = nullptr;
    UIMenuBarEntry* file = nullptr;
    UIMenuBarEntry* edit = nullptr;
};

TEST_F(MenuBar, PlacesEntriesSideBySide)
{
    EXPECT_GT(file->getWidth(), 20);
    EXPECT_DOUBLE_EQ(file->getPosition2D().x, 0);
    // An entry's width is cut to a whole number before the next is placed: a width of 43.6 would
    // put "Edit" at 43.
    EXPECT_DOUBLE_EQ(edit->getPosition2D().x, std::trunc(file->getWidth()));
}

TEST_F(MenuBar, PressingAnEntryOpensItsMenuBelowTheBar)
{
    world.press(entryMiddle(file), 12, 1000);
    UIMenu* menu = holder->getCurrentMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_DOUBLE_EQ(menu->getPosition2D().x, 0);
    EXPECT_DOUBLE_EQ(menu->getPosition2D().y, 25);
    EXPECT_EQ(menu->getSelectedItem()->_id, "open");
    EXPECT_DOUBLE_EQ(highlight(file), 1.0);

    // Watches the first popup itself, since a changed current menu would not prove that the old
    // one was deleted.
    KorvTest::DestructionWatch fileMenu;
    menu->addEventListener(&fileMenu, EVENT_DISPATCHER_DESTROYED);
    world.moveTo(entryMiddle(edit), 12, 1010);
    ASSERT_NE(holder->getCurrentMenu(), nullptr);
    EXPECT_EQ(holder->getCurrentMenu()->getSelectedItem(), nullptr) << "the Edit menu has no rows";
    EXPECT_DOUBLE_EQ(highlight(file), 0.0);
    EXPECT_DOUBLE_EQ(highlight(edit), 1.0);
    world.step();
    EXPECT_EQ(fileMenu.destroyed, 1) << "moving over another entry switches menus";
}

TEST_F(MenuBar, ChoosingARowKeepsItsCodeAndCancellingKeepsTheLastOne)
{
    world.press(entryMiddle(file), 12, 1000);
    // A popup ignores mouse releases until its first update, so without this step the release
    // below would choose nothing.
    world.step();
    // The second row lies 4 + 22 below the popup's top at y 25.
    world.release(30, 25 + 4 + 22 + 10, 1010);
    EXPECT_EQ(recorder.count(bar, UIEVENT_OK), 1);
    EXPECT_EQ(bar->getSelectedItem(), "save");
    EXPECT_DOUBLE_EQ(highlight(file), 0.0);
    world.step();
    EXPECT_EQ(holder->getCurrentMenu(), nullptr);

    world.press(entryMiddle(edit), 12, 2000);
    world.step();
    // Released away from the popup, this cancels: the OK count stays at 1 and the code from the
    // first choice is kept.
    world.release(300, 300, 2010);
    EXPECT_EQ(recorder.count(bar, UIEVENT_OK), 1);
    EXPECT_EQ(bar->getSelectedItem(), "save");
    EXPECT_DOUBLE_EQ(highlight(edit), 0.0);
}

TEST_F(MenuBar, MovingOverEntriesWithoutAMenuOpensNothing)
{
    world.moveTo(entryMiddle(file), 12, 1000);
    world.moveTo(entryMiddle(edit), 12, 1010);
    EXPECT_EQ(holder->getCurrentMenu(), nullptr);
}

TEST_F(MenuBar, AMenuReplacedByAnotherWidgetLeavesTheBarClosed)
{
    world.press(entryMiddle(file), 12, 1000);
    // The popup has had no update yet, so it ignores this release and stays open.
    world.release(entryMiddle(file), 12, 1010);
    // The new menu comes from the holder directly and belongs to no entry. The bar must notice
    // that its own popup is gone, or the move below would switch menus.
    holder->showMenu(0, 0, 100);
    EXPECT_DOUBLE_EQ(highlight(file), 0.0);
    world.moveTo(entryMiddle(edit), 12, 1020);
    EXPECT_DOUBLE_EQ(highlight(edit), 0.0) << "no menu of the bar is open";
}

// The bar learns of its popup's end however the popup's listener entries were changed.
TEST_F(MenuBar, APopupDeletedAfterItsListenersWereRemovedLeavesTheBarClosed)
{
    world.press(entryMiddle(file), 12, 1000);
    world.release(entryMiddle(file), 12, 1010);
    ASSERT_NE(holder->getCurrentMenu(), nullptr);
    holder->getCurrentMenu()->removeAllHandlers();
    holder->hideMenu();
    EXPECT_DOUBLE_EQ(highlight(file), 0.0);
    world.moveTo(entryMiddle(edit), 12, 1020);
    EXPECT_EQ(holder->getCurrentMenu(), nullptr) << "no menu of the bar is open";
    // Closed does not mean disabled: a fresh press opens a popup again.
    world.press(entryMiddle(edit), 12, 1030);
    EXPECT_DOUBLE_EQ(highlight(edit), 1.0);
    ASSERT_NE(holder->getCurrentMenu(), nullptr);
}

// An entry someone else deleted leaves the bar; the holder deleted first leaves the entries inert.
TEST_F(MenuBar, AnEntryOrHolderDeletedElsewhereLeavesTheBarWorking)
{
    world.press(entryMiddle(file), 12, 1000);
    world.release(entryMiddle(file), 12, 1010);
    // The entry goes while its popup is open. The popup survives it, which is why the move onto
    // "Edit" still switches.
    delete file;
    EXPECT_EQ(bar->getNumChildren(), 2u) << "the strip and the Edit entry";
    world.moveTo(entryMiddle(edit), 12, 1020);
    EXPECT_DOUBLE_EQ(highlight(edit), 1.0) << "the open menu switches to Edit";
    // The world must let go of the holder before the delete. The bar outlives it, so the later
    // press has nowhere to show a menu and no OK may come.
    world.release(holder);
    delete holder;
    world.press(entryMiddle(edit), 12, 2000);
    world.release(entryMiddle(edit), 12, 2010);
    world.step();
    EXPECT_EQ(recorder.count(bar, UIEVENT_OK), 0);
}

} // namespace
