/*
 * Checks a combo box's item list, its selection and the menu it opens through a shared menu
 * holder. Opening builds a menu from the current items, with each item's index as the option's id,
 * and a chosen option leads back through that index to the selection and a change event. The menu
 * belongs to the holder, which lets go of it in a later world step and not during the press. The
 * tests therefore step the world after opening and again before they expect the menu to be gone.
 */
#include "WidgetHarness.h"

#include "KorvUIComboBox.h"
#include "KorvUIComboBoxItem.h"
#include "KorvUIEvent.h"
#include "KorvUIGlobalMenu.h"
#include "KorvUIMenu.h"
#include "KorvUIMenuItem.h"
#include "KorvWatched.h"

#include <vector>

using namespace Korvid;

namespace {

// A combo box 150 wide at (100, 200) over a menu holder at the screen's origin, with the
// items "Red", "Green" and "Blue". The default theme makes the box 24 high, so its menu
// opens at (100, 176); menu rows are 22 high below a padding of 4, row i under the screen
// y 181 + 22 i to 202 + 22 i. The holder lies under the box, so presses on the box's own
// rows (up to y 224) reach the box first.
class ComboBox : public KorvTest::WidgetTest {
protected:
    void SetUp() override
    {
        holder = world.make<UIGlobalMenu>();
        combo = world.make<UIComboBox>(holder, 150);
        combo->setPosition(100, 200);
        for (const char* label : {"Red", "Green", "Blue"})
            combo->addComboItem(label);
        recorder.listen(combo, {UIEVENT_CHANGE});
    }

    // Presses the box and lets the menu pass its first update.
    UIMenu* openMenu(int time)
    {
        world.press(120, 210, time);
        world.release(120, 210, time + 10);
        world.step();
        return holder->getCurrentMenu();
    }
    // The middle of a row: row 0 spans 181 to 202, giving 191. Row 1, at 213, lies behind the box
    // itself, so tests that choose an option while the box is in place press row 0 or row 2.
    static int rowY(int row) { return 191 + 22 * row; }

    UIGlobalMenu* holder = nullptr;
    UIComboBox* combo = nullptr;
};

TEST_F(ComboBox, StartsWithNothingSelected)
{
    UIComboBox* empty = world.make<UIComboBox>(holder, 80);
    EXPECT_EQ(empty->getSelectedIndex(), -1);
    EXPECT_EQ(empty->getSelectedItem(), nullptr);
    EXPECT_EQ(empty->getSelectionText(), "<None>");
    EXPECT_EQ(empty->getNumItems(), 0u);
    EXPECT_DOUBLE_EQ(empty->getWidth(), 80);
    EXPECT_DOUBLE_EQ(empty->getHeight(), 24);
}

TEST_F(ComboBox, AddingItemsGivesTheirIndexesAndKeepsTheirData)
{
    int data = 7;
    // SetUp has already added three items, so the new one gets index 3.
    EXPECT_EQ(combo->addComboItem("Alpha", &data), 3);
    EXPECT_EQ(combo->getNumItems(), 4u);
    struct Case {
        unsigned index;
        const char* label;
        void* data;
    };
    for (const Case& c : std::vector<Case>{{0, "Red", nullptr}, {2, "Blue", nullptr}, {3, "Alpha", &data}}) {
        ASSERT_NE(combo->getItemAtIndex(c.index), nullptr);
        EXPECT_EQ(combo->getItemAtIndex(c.index)->label, c.label);
        EXPECT_EQ(combo->getItemAtIndex(c.index)->data, c.data);
    }
    EXPECT_EQ(combo->getItemAtIndex(4), nullptr);
}

TEST_F(ComboBox, SelectingByIndexShowsTheLabelAndReportsEveryTime)
{
    combo->setSelectedIndex(1);
    EXPECT_EQ(combo->getSelectedIndex(), 1);
    EXPECT_EQ(combo->getSelectedItem()->label, "Green");
    EXPECT_EQ(combo->getSelectionText(), "Green");
    combo->setSelectedIndex(1);
    EXPECT_EQ(recorder.count(combo, UIEVENT_CHANGE), 2) << "selecting the selected item reports again";

    // One past the last item: the selection stays as it was and nothing is reported.
    combo->setSelectedIndex(3);
    EXPECT_EQ(combo->getSelectedIndex(), 1);
    EXPECT_EQ(recorder.count(combo, UIEVENT_CHANGE), 2);
}

TEST_F(ComboBox, ClearingDeletesTheItemsAndKeepsTheShownText)
{
    // Taken before the clearing, since the item cannot be fetched from the list afterwards.
    const Watched<UIComboBoxItem> blue(combo->getItemAtIndex(2));
    combo->setSelectedIndex(1);
    combo->clearItems();
    EXPECT_EQ(combo->getNumItems(), 0u);
    // The index outlives the items, so it does not prove that something is selected;
    // getSelectedItem does, as it gives null here.
    EXPECT_EQ(combo->getSelectedIndex(), 1);
    EXPECT_EQ(combo->getSelectedItem(), nullptr);
    EXPECT_EQ(combo->getSelectionText(), "Green");
    EXPECT_EQ(blue.get(), nullptr) << "the items went with the list";
}

TEST_F(ComboBox, APressOpensAMenuOfTheItemsOneBoxHeightAbove)
{
    world.press(120, 210, 1000);
    UIMenu* menu = holder->getCurrentMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_DOUBLE_EQ(menu->getPosition2D().x, 100);
    // The box's y less its height: 200 - 24 = 176.
    EXPECT_DOUBLE_EQ(menu->getPosition2D().y, 176);
    EXPECT_DOUBLE_EQ(menu->getWidth(), 150);
    world.release(120, 210, 1010);
    world.step();

    // An option's id is its item's index written as text.
    const char* codes[] = {"0", "1", "2"};
    for (int row = 0; row < 3; ++row) {
        world.moveTo(150, rowY(row), 1100 + 10 * row);
        EXPECT_EQ(menu->getSelectedItem()->_id, codes[row]);
    }
    EXPECT_TRUE(recorder.events.empty()) << "opening reports nothing";
}

TEST_F(ComboBox, ThePressOnTheArrowOpensTheMenuToo)
{
    world.press(100 + 150 - 10, 212, 1000);
    EXPECT_NE(holder->getCurrentMenu(), nullptr);
}

TEST_F(ComboBox, ChoosingAnOptionSelectsItsItemOnceAndCancellingChangesNothing)
{
    openMenu(1000);
    world.click(150, rowY(2), 1100);
    EXPECT_EQ(combo->getSelectedIndex(), 2);
    EXPECT_EQ(combo->getSelectionText(), "Blue");
    EXPECT_EQ(recorder.count(combo, UIEVENT_CHANGE), 1) << "the release after the choosing press chooses nothing";
    world.step();
    EXPECT_EQ(holder->getCurrentMenu(), nullptr);

    openMenu(2000);
    // A point outside both the box and its menu, which cancels the menu.
    world.click(600, 600, 2100);
    world.step();
    EXPECT_EQ(holder->getCurrentMenu(), nullptr);
    EXPECT_EQ(combo->getSelectedIndex(), 2);
    EXPECT_EQ(recorder.count(combo, UIEVENT_CHANGE), 1);
}

TEST_F(ComboBox, AnOptionNoLongerInTheListIsIgnored)
{
    openMenu(1000);
    combo->clearItems();
    combo->addComboItem("Only");
    // The open menu still shows its three old rows, so this press brings back index 2 while the
    // list now holds a single item at index 0. An index out of range must be dropped.
    world.press(150, rowY(2), 1100);
    EXPECT_EQ(combo->getSelectedIndex(), -1);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(ComboBox, AnEmptyComboBoxOpensAMenuFromWhichNothingCanBeChosen)
{
    UIComboBox* empty = world.make<UIComboBox>(holder, 80);
    empty->setPosition(400, 400);
    recorder.listen(empty, {UIEVENT_CHANGE});
    world.click(410, 410, 1000);
    world.step();
    ASSERT_NE(holder->getCurrentMenu(), nullptr);
    EXPECT_EQ(holder->getCurrentMenu()->getSelectedItem(), nullptr);
    // This menu opens at 400 - 24 = 376, so a first row would lie from 381 to 402, just where this
    // click goes.
    world.click(420, 390, 1100);
    EXPECT_EQ(empty->getSelectedIndex(), -1);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(ComboBox, AnotherComboBoxTakesTheMenuOverAndTheFirstHearsNoMore)
{
    UIComboBox* other = world.make<UIComboBox>(holder, 150);
    other->setPosition(400, 200);
    other->addComboItem("One");
    recorder.listen(other, {UIEVENT_CHANGE});
    UIMenu* first = openMenu(1000);
    ASSERT_NE(first, nullptr);
    // Tells of the menu's end without going through its pointer, which must not be used once the
    // holder has deleted it.
    KorvTest::DestructionWatch watch;
    first->addEventListener(&watch, EVENT_DISPATCHER_DESTROYED);

    world.click(420, 210, 1100);
    world.step();
    EXPECT_EQ(watch.destroyed, 1) << "the holder deleted the first menu";
    world.click(450, rowY(0), 1200);
    EXPECT_EQ(other->getSelectedIndex(), 0);
    EXPECT_EQ(combo->getSelectedIndex(), -1);
    EXPECT_EQ(recorder.count(combo, UIEVENT_CHANGE), 0);

    world.step();
    // The first menu was deleted while combo still had it open, so this call must open a new one
    // and not act on the old pointer.
    combo->toggleDropDown();
    world.step();
    world.click(150, rowY(2), 1300);
    EXPECT_EQ(combo->getSelectedIndex(), 2) << "a combo box whose menu was deleted opens a new one";
}

TEST_F(ComboBox, ADeletedComboBoxHearsNothingFromItsOpenMenu)
{
    UIMenu* menu = openMenu(1000);
    world.release(combo);
    delete combo;
    // With the box gone nothing covers row 1 any more, so the press reaches the menu. The menu is
    // the holder's and outlives the box, so the choice must find no listener left and still close
    // the menu.
    world.click(150, rowY(1), 1100);
    EXPECT_EQ(holder->getCurrentMenu(), menu);
    world.step();
    EXPECT_EQ(holder->getCurrentMenu(), nullptr);
}

TEST_F(ComboBox, AHandlerMayDeleteTheComboBoxOnItsChange)
{
    // The handler will delete the box, so the world gives up its ownership first. The box stays on
    // the screen and still takes the presses below.
    world.release(combo);
    KorvTest::DestructionWatch watch;
    combo->addEventListener(&watch, EVENT_DISPATCHER_DESTROYED);
    recorder.onEvent = [this](Event*) { KorvTest::deleteFromAScript(combo); };
    openMenu(1000);
    world.click(150, rowY(0), 1100);
    EXPECT_EQ(recorder.count(combo, UIEVENT_CHANGE), 1);
    // The handler runs inside the box's own change event, itself inside the menu's ok. Destroying
    // the box at once would leave both calls returning into a dead object, so the deletion waits
    // for the next step.
    EXPECT_EQ(watch.destroyed, 0) << "still alive while the menu's ok is delivered";
    world.step();
    EXPECT_EQ(watch.destroyed, 1);
}

TEST_F(ComboBox, ResizingChangesTheNextMenuButNotTheSkin)
{
    combo->Resize(200, 30);
    // Part 0, the skin, keeps the width it was built with. The new size shows in the next menu,
    // which is 200 wide and opens at 200 - 30 = 170.
    EXPECT_DOUBLE_EQ(KorvTest::part(combo, 0)->getWidth(), 150);
    combo->toggleDropDown();
    EXPECT_DOUBLE_EQ(holder->getCurrentMenu()->getWidth(), 200);
    EXPECT_DOUBLE_EQ(holder->getCurrentMenu()->getPosition2D().y, 170);
}

} // namespace
