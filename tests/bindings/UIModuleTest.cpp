/*
 * Drives the `UI` script module from Lua on a live widget screen and checks results, events and
 * object lifetimes. Scripts leave widgets in Lua globals; input then comes either through `world`,
 * which takes screen points and times, or through direct calls of module entries. Events reach the
 * global `__handleEvent`, which records them in `events` before it runs the test's own reaction.
 * Results are read back as Lua expressions or through the native object behind a handle. A test
 * that deletes a widget it listens to must also take it out of `listened`, because TearDown walks
 * that table.
 */
#include "../ui/WidgetHarness.h"
#include "KorvDeferredDeletion.h"
#include "KorvLuaTestState.h"
#include "KorvModuleNames.h"
#include "KorvScriptHandle.h"
#include "KorvUIColorPicker.h"
#include "KorvUIComboBoxItem.h"
#include "KorvUIEvent.h"
#include "KorvUIGlobalMenu.h"
#include "KorvUIHSizer.h"
#include "KorvUIMenu.h"
#include "KorvUIMenuItem.h"
#include "KorvUIScrollContainer.h"
#include "KorvUITextInput.h"
#include "KorvUITree.h"
#include "KorvUITreeEvent.h"
#include "KorvUIVScrollBar.h"
#include "KorvUIWindow.h"
#include "KorvcoreClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace Korvid;

namespace {

TEST(UIModule, HoldsExactlyTheListedEntriesAndHandleTables)
{
    KorvTest::LuaTestState lua;
    KorvTest::expectModuleAsListed(lua.L, "UI");
}

// A script on the widget world's screen, known to it as `screen`. `listen(widget, id,
// codes...)` names a widget and records the listed events it sends in `events` ({id, code,
// type}), running the reaction `onEvent` inside the delivery when it is set; `count(id, code)`
// counts the recorded events, `place(widget, parent, x, y)` adds a widget at a position and
// `icon` names an image of the theme.
class UIScript : public KorvTest::WidgetTest {
protected:
    void SetUp() override
    {
        // The screen belongs to `world`, so Lua gets a borrowed handle that must not delete it.
        Script::pushBorrowed(lua.L, Script::toWord<Screen>(world.screen.get()), &Script::scriptClass<Screen>);
        lua_setglobal(lua.L, "screen");
        // An event is stored as plain values (id, code, type), so it can still be counted after
        // its widget or the event object has gone. The record is made before `onEvent` runs, which
        // keeps the count right when the reaction deletes the sender. The id is set on the widget
        // itself, because the dispatcher is all that an event gives to tell senders apart.
        ASSERT_EQ(lua.run("U = UI\n"
                          "events, listened = {}, {}\n"
                          "function __handleEvent(_, event)\n"
                          "  events[#events + 1] = {id = K.Entity_get_id(K.Event_getDispatcher(event)),\n"
                          "    code = K.Event_getEventCode(event), type = K.Event_getEventType(event)}\n"
                          "  if onEvent then onEvent(event) end\n"
                          "end\n"
                          "listener = {}; listener.__ptr = K.EventHandler(listener)\n"
                          "function listen(widget, id, ...)\n"
                          "  K.Entity_set_id(widget, id); listened[widget] = true\n"
                          "  for _, code in ipairs({...}) do\n"
                          "    K.EventDispatcher_addEventListener(widget, listener.__ptr, code)\n"
                          "  end\n"
                          "end\n"
                          "function count(id, code) local n = 0\n"
                          "  for _, e in ipairs(events) do if e.id == id and e.code == code then n = n + 1 end end\n"
                          "  return n\n"
                          "end\n"
                          "function place(widget, parent, x, y)\n"
                          "  K.ScreenEntity_setPosition(widget, x, y); K.Entity_addChild(parent, widget)\n"
                          "end\n"
                          "root = K.Screen_get_rootEntity(screen)\n"
                          "icon = 'UIThemes/default/file_icon.png'"),
            "");
    }

    void TearDown() override
    {
        // The listener comes off each widget still listed before its handler is deleted; otherwise
        // a widget that outlives this script would keep a listener that is gone.
        EXPECT_EQ(lua.run("for widget in pairs(listened) do\n"
                          "  K.EventDispatcher_removeAllHandlersForListener(widget, listener.__ptr)\n"
                          "end\n"
                          "K.delete_EventHandler(listener.__ptr)"),
            "");
    }

    // The native object behind a Lua expression. The word is first cast to KorvBase, the type it
    // was stored as, and then down to T, so the compiler can adjust the address where the base
    // does not lie at the start of T. Nothing is checked at run time: the expression must really
    // name a T.
    template <class T>
    T* object(const std::string& expression)
    {
        return static_cast<T*>(static_cast<KorvBase*>(lua.wordOf(expression)));
    }

    // The screen point at (dx, dy) from the widget's top left corner.
    std::pair<int, int> spot(const std::string& widget, double dx, double dy)
    {
        // The corner is read at the time of the call, so a point must be worked out again after
        // its widget has moved. Fractions are cut off, not rounded.
        const Vector2 corner = object<ScreenEntity>(widget)->getScreenPosition();
        return {static_cast<int>(corner.x + dx), static_cast<int>(corner.y + dy)};
    }

    // Halves the size as it is now: an 80 by 23 button with its corner at (50, 50) gives (90, 61),
    // the half pixel of 61.5 being cut off.
    std::pair<int, int> centreOf(const std::string& widget)
    {
        auto* entity = object<ScreenEntity>(widget);
        return spot(widget, entity->getWidth() / 2, entity->getHeight() / 2);
    }

    void clickAt(std::pair<int, int> point, int32_t time) { world.click(point.first, point.second, time); }

    KorvTest::LuaTestState lua;
};

// One window with many kinds of control is worked by pushed mouse and key input alone, and the
// script must see every change through events and getters.
TEST_F(UIScript, AWindowOfControlsBuiltByTheScriptReportsPushedInputToIt)
{
    // The menu holder goes on the root after the window, and the picker stands at x 400, to the
    // right of the 300 wide window, so that neither the combo box's menu nor the picker lies under
    // the window's controls. Each widget listens for the code it is expected to send, under an id
    // equal to its Lua name except for `files`, whose id is 'tree'.
    ASSERT_EQ(
        lua.run("window = U.UIWindow('Panel', 300, 360)\n"
                "place(window, root, 40, 40); U.UIWindow_showWindow(window)\n"
                "U.UIWindow_set_closeOnEscape(window, true)\n"
                "holder = U.UIGlobalMenu(); place(holder, root, 0, 0)\n"
                "button = U.UIButton('Go', 80); place(button, window, 20, 40)\n"
                "check = U.UICheckBox('Sound', false); place(check, window, 20, 80)\n"
                "slider = U.UIHSlider(0, 100, 200); place(slider, window, 20, 120)\n"
                "combo = U.UIComboBox(holder, 150); place(combo, window, 20, 160)\n"
                "for _, colour in ipairs({'Red', 'Green', 'Blue'}) do U.UIComboBox_addComboItem(combo, colour) end\n"
                "tree = U.UITreeContainer(icon, 'Files', 200, 100); place(tree, window, 20, 200)\n"
                "files = U.UITreeContainer_getRootNode(tree)\n"
                "U.UITree_addTreeChild(files, icon, 'a.txt'); U.UITree_addTreeChild(files, icon, 'b.txt')\n"
                "U.UITree_toggleCollapsed(files)\n"
                "field = U.UITextInput(false, 200, 20); place(field, window, 20, 310)\n"
                "picker = U.UIColorPicker(); place(picker, root, 400, 40)\n"
                "swatch = U.UIColorBox(picker, K.Color(1, 0, 0, 1), 40, 20); place(swatch, window, 240, 40)\n"
                "listen(swatch, 'swatch', 2564)\n"
                "listen(window, 'window', 2561)\n"
                "listen(field, 'field', 2564)\n"
                "listen(button, 'button', 2560)\n"
                "listen(check, 'check', 2564)\n"
                "listen(slider, 'slider', 2564)\n"
                "listen(combo, 'combo', 2564)\n"
                "listen(files, 'tree', 2817)"),
        "");
    world.step(10);

    clickAt(centreOf("button"), 1000);
    clickAt(spot("check", 4, 4), 1100);
    // The slider starts at its minimum, so its grip is at the left end. Dragging it 100 of the 200
    // pixels covers half of the range 0 to 100, hence the value of 50 expected below, give or take
    // 1 for whole pixels.
    const auto grip = spot("slider", 0, 3);
    world.drag(grip.first, grip.second, grip.first + 100, grip.second, 1200);
    // The combo box opens its menu one box height above itself: rows 22 high below a padding of 4.
    clickAt(spot("combo", 20, 10), 1400);
    world.step();
    // Counted from the box's corner: 24 up to the menu's top, 4 of padding, two rows of 22 skipped
    // and 11 to the middle of the third. That is y = 35, on the row with index 2, 'Blue'.
    const auto blue = spot("combo", 60, -24 + 4 + 2 * 22 + 11);
    // The pointer moves onto the row before the click, since a menu's selected row is the one the
    // pointer has lit.
    world.moveTo(blue.first, blue.second, 1500);
    clickAt(blue, 1510);
    // Tree rows are 20 high: the second file lies 40 below the root's row.
    clickAt(spot("files", 60, 50), 1600);
    // The swatch opens the picker; a press on the picker's square, 11 + 32 from its left and 17 + 96
    // from its top, picks a colour that the swatch follows.
    clickAt(centreOf("swatch"), 1650);
    clickAt(spot("picker", 11 + 32, 17 + 96), 1660);
    clickAt(spot("field", 20, 10), 1700);
    // The loop runs over the literal's whole array, terminator included, so after 'o' and 'k' a
    // key with code 0 is pressed too. The field must still read 'ok'.
    for (char16_t key : u"ok") {
        world.keyDown(key, key, 1750);
        world.keyUp(key, key, 1760);
    }
    world.step();
    // Controls that report once for each action are held to an exact count; even the whole drag of
    // the slider makes one change. The field, the tree and the swatch may report several times for
    // one action, so they only get a lower bound. The swatch's green is compared with the picker's
    // own value, because the exact colour depends on the pixel that was hit.
    lua.expectAll({
        {"count('button', 2560)", "1"},
        {"count('check', 2564)", "1"},
        {"U.UICheckBox_isChecked(check)", "true"},
        {"U.UICheckBox_getCaptionLabel(check)", "'Sound'"},
        {"count('slider', 2564)", "1"},
        {"math.abs(U.UIHSlider_getSliderValue(slider) - 50) <= 1", "true"},
        {"count('combo', 2564)", "1"},
        {"U.UIComboBox_getSelectedIndex(combo)", "2"},
        {"U.UIComboBoxItem_get_label(U.UIComboBox_getSelectedItem(combo))", "'Blue'"},
        {"count('tree', 2817) > 0", "true"},
        {"U.UITree_getLabelText(U.UITree_getSelectedNode(files))", "'b.txt'"},
        {"U.UITextInput_getText(field)", "'ok'"},
        {"K.Entity_get_visible(picker)", "true"},
        {"count('swatch', 2564) > 0", "true"},
        {"K.Color_get_g(U.UIColorBox_getSelectedColor(swatch))",
            "K.Color_get_g(U.UIColorPicker_getSelectedColor(picker))"},
        {"K.Color_get_r(U.UIColorBox_getSelectedColor(swatch)) < 0.5", "true"},
        {"count('field', 2564) >= 2", "true"},
        {"events[1].type", "'UIEvent'"},
    });

    // Escape comes last because it closes the window that all the input above needs. The report
    // depends on `closeOnEscape`, which the script switched on at the start.
    world.keyDown(KEY_ESCAPE, 27, 1800);
    EXPECT_EQ(lua.compare("count('window', 2561)", "1"), "ok");
}

// Follows a popup menu from its opening to its end: the options, their user data, the choice by
// mouse, and what the holder keeps as its current menu.
TEST_F(UIScript, APopupMenuFilledByTheScriptReportsTheChosenRow)
{
    // The chosen id is read inside the delivery, while the menu still exists; after the release
    // the holder retires the menu and there would be nothing left to ask.
    ASSERT_EQ(lua.run("holder = U.UIGlobalMenu(); place(holder, root, 0, 0)\n"
                      "menu = U.UIGlobalMenu_showMenu(holder, 100, 100, 130)\n"
                      "U.UIMenu_addOption(menu, 'Open', 'open')\n"
                      "keep = K.Vector3(1, 2, 3)\n"
                      "quit = U.UIMenu_addOption(menu, 'Quit', 'quit', keep)\n"
                      "listen(menu, 'menu', 2562, 2563)\n"
                      "function onEvent(event)\n"
                      "  if K.Event_getEventCode(event) == 2562 then\n"
                      "    chosen = U.UIMenuItem_get__id(U.UIMenu_getSelectedItem(menu))\n"
                      "  end\n"
                      "end"),
        "");
    auto* menu = object<UIMenu>("menu");
    EXPECT_EQ(object<UIGlobalMenu>("holder")->getCurrentMenu(), menu);
    // The option keeps the native pointer of the script's vector, not a copy, so `keep` has to
    // stay referenced in Lua for as long as the pointer is of use.
    EXPECT_EQ(object<UIMenuItem>("quit")->data, lua.wordOf("keep"));
    EXPECT_EQ(menu->getSelectedItem()->data, nullptr) << "a row without user data holds null";
    world.step();

    // Rows are 22 high below a padding of 4: the second row lies under y 127 to 148.
    world.moveTo(150, 138, 1000);
    // The press is sent apart from the release, and the checks between them show that the choice
    // is reported on the press already.
    world.press(150, 138, 1010);
    lua.expectAll({
        {"count('menu', 2562)", "1"},
        {"chosen", "'quit'"},
        {"U.UIMenuItem_get_label(quit)", "'Quit'"},
    });
    // The menu is about to be retired, so it leaves `listened` now; TearDown would otherwise call
    // an entry on a handle whose menu has gone.
    ASSERT_EQ(lua.run("listened[menu] = nil"), "");
    world.release(150, 138, 1020);
    world.step();
    EXPECT_EQ(object<UIGlobalMenu>("holder")->getCurrentMenu(), nullptr) << "the holder retires the chosen menu";

    // Opening a second menu while the first is still open makes the second the current one. The
    // entry that opens at the mouse takes no position, only a width.
    ASSERT_EQ(lua.run("first = U.UIGlobalMenu_showMenu(holder, 0, 0, 90)\n"
                      "second = U.UIGlobalMenu_showMenuAtMouse(holder, 90)"),
        "");
    EXPECT_EQ(object<UIGlobalMenu>("holder")->getCurrentMenu(), object<UIMenu>("second"));
    // The update after hiding gives the holder the chance to finish with the menu before its
    // current menu is checked.
    ASSERT_EQ(lua.run("U.UIGlobalMenu_hideMenu(holder); U.UIGlobalMenu_Update(holder)"), "");
    EXPECT_EQ(object<UIGlobalMenu>("holder")->getCurrentMenu(), nullptr);
}

// Pins how the entries convert what Lua hands them: field setters are lenient, method and
// constructor arguments strict, optional arguments fall back to their defaults, and value results
// are copies.
TEST_F(UIScript, OptionalArgumentsFieldsAndValueResultsFollowTheModuleRules)
{
    // Several arguments have the wrong type on purpose. Setters of fields convert without an
    // error: the table given as a label becomes '', the number 3 as an id becomes '3', 'wide' as a
    // padding becomes 0, '9' as a handle size becomes 9, and 0 as a switch becomes true, as Lua
    // counts 0 as true. The optional height 'high' counts as not given.
    ASSERT_EQ(lua.run("button = U.UIButton('Go', 80)\n"
                      "tall = U.UIButton('Go', 80, 'high')\n"
                      "window = U.UIWindow('W', 100, 50)\n"
                      "bar = U.UIVScrollBar(12, 100, 0.5)\n"
                      "content = K.ScreenEntity()\n"
                      "view = U.UIScrollContainer(content, false, true, 100, 80)\n"
                      "U.UIScrollContainer_setContentSize(view, 100, 400)\n"
                      "size = U.UIScrollContainer_getContentSize(view)\n"
                      "K.Vector2_set_x(size, 7)\n"
                      "row = U.UIMenuItem('Row', 'r', size, 100, 20)\n"
                      "U.UIMenuItem_set__id(row, 3)\n"
                      "U.UIMenuItem_set_label(row, {})\n"
                      "U.UIWindow_set_padding(window, 'wide')\n"
                      "U.UIWindow_set_topPadding(window, 6)\n"
                      "U.UIWindow_set_closeOnEscape(window, 0)\n"
                      "U.UIVScrollBar_set_minHandleSize(bar, '9')\n"
                      "holder = U.UIGlobalMenu()"),
        "");
    // Both buttons are 23 high, the default, whether the height was left out or was no number. The
    // size handed out by the container was changed to x = 7, yet the container still answers 100,
    // so the script holds a copy. The metatable checks show that a widget gets the table of the
    // `UI` module, while a vector returned from it gets that of `Korvcore`.
    lua.expectAll({
        {"K.ScreenEntity_getHeight(button)", "23"},
        {"K.ScreenEntity_getHeight(tall)", "23"},
        {"debug.getmetatable(button)", "debug.getregistry()['UI.UIButton']"},
        {"debug.getmetatable(size)", "debug.getregistry()['Korvcore.Vector2']"},
        {"K.Vector2_get_x(U.UIScrollContainer_getContentSize(view))", "100"},
        {"K.Vector2_get_y(size)", "400"},
        {"U.UIMenuItem_get__id(row)", "'3'"},
        {"U.UIMenuItem_get_label(row)", "''"},
        {"U.UIWindow_get_padding(window)", "0"},
        {"U.UIWindow_get_topPadding(window)", "6"},
        {"U.UIWindow_get_closeOnEscape(window)", "true"},
        {"U.UIVScrollBar_get_minHandleSize(bar)", "9"},
        {"U.UIGlobalMenu_get_defaultMenuWidth(holder)", "100"},
        {"U.UIScrollContainer_getVScrollWidth(view) > 0", "true"},
    });
    // The row was given the `size` vector as user data and must hold that very object.
    EXPECT_EQ(object<UIMenuItem>("row")->data, lua.wordOf("size"));
    EXPECT_NE(lua.errorOf("U.UIMenuItem('Row', 'r', nil, 100, 20)").find("bad argument #3"), std::string::npos)
        << "the row's own constructor requires its user data";
    // The same kind of numeric string that the field setter above took as 9 is refused here, since
    // a method's number argument must be a number. Positions count the object as #1.
    EXPECT_NE(lua.errorOf("U.UIVScrollBar_Resize(bar, '50')").find("bad argument #2"), std::string::npos);
    // The content stays its owner's: listed by the container, it outlives a collected handle.
    EXPECT_EQ(lua.run("U.delete_UIScrollContainer(view); K.delete_ScreenEntity(content)"), "");
}

// User data passed in with a tree node or a combo item must come back as the same object, and an
// index outside a list must answer nil, not an error.
TEST_F(UIScript, TreeAndComboEntriesHandUserDataThroughAndAnswerNilOutsideTheirLists)
{
    // `plain` leaves out the optional user data and `kept` passes it, which gives the two answers
    // compared below, nil and the same pointer. The combo box ends with index 1 selected, a choice
    // that the clearing further down takes the ground from.
    ASSERT_EQ(lua.run("keep = K.Vector3(1, 2, 3)\n"
                      "node = U.UITree(icon, 'root', 200)\n"
                      "plain = U.UITree_addTreeChild(node, icon, 'plain')\n"
                      "kept = U.UITree_addTreeChild(node, icon, 'kept', keep)\n"
                      "event = U.UITreeEvent(kept)\n"
                      "item = U.UIComboBoxItem('Tea', keep)\n"
                      "U.UIComboBoxItem_set_label(item, 5)\n"
                      "holder = U.UIGlobalMenu()\n"
                      "combo = U.UIComboBox(holder, 100)\n"
                      "U.UIComboBox_addComboItem(combo, 'One'); U.UIComboBox_addComboItem(combo, 'Two')\n"
                      "U.UIComboBox_setSelectedIndex(combo, 1)"),
        "");
    // With two entries the indexes 0 and 1 are good; 2, the first one past the end, and -1 are
    // both tried. The label set as the number 5 reads back as the string '5'.
    lua.expectAll({
        {"U.UITree_getUserData(plain)", "nil"},
        {"U.UITree_getNumTreeChildren(node)", "2"},
        {"U.UITree_getLabelText(U.UITree_getTreeChild(node, 1))", "'kept'"},
        {"U.UITree_getTreeChild(node, 2)", "nil"},
        {"U.UITree_getTreeChild(node, -1)", "nil"},
        {"K.Event_getEventType(event)", "'UITreeEvent'"},
        {"U.UIComboBoxItem_get_label(item)", "'5'"},
        {"U.UIComboBox_getNumItems(combo)", "2"},
        {"U.UIComboBox_getItemAtIndex(combo, 2)", "nil"},
        {"U.UIComboBoxItem_get_label(U.UIComboBox_getSelectedItem(combo))", "'Two'"},
    });
    EXPECT_EQ(lua.wordOf("U.UITree_getUserData(kept)"), lua.wordOf("keep"));
    EXPECT_EQ(object<UITreeEvent>("event")->treeNode, object<UITree>("kept"));
    EXPECT_EQ(object<UIComboBoxItem>("item")->data, lua.wordOf("keep"));
    // An item made by the script itself must name its user data, unlike one made through
    // addComboItem, where it may be left out.
    EXPECT_NE(lua.errorOf("U.UIComboBoxItem('Tea')").find("bad argument #2"), std::string::npos);

    // Clearing deletes the items: the handles the script holds of them are cleared.
    ASSERT_EQ(lua.run("one, two = U.UIComboBox_getItemAtIndex(combo, 0), U.UIComboBox_getItemAtIndex(combo, 1)\n"
                      "U.UIComboBox_clearItems(combo)"),
        "");
    // Clearing leaves the selected index at 1, but no item lies there any more, so the selected
    // item is nil. Callers must not take an index of 0 or more as proof of an item.
    lua.expectAll({
        {"U.UIComboBox_getSelectedIndex(combo)", "1"},
        {"U.UIComboBox_getSelectedItem(combo)", "nil"},
    });
    // The script still holds `one`, but its item is gone. Using the handle raises an error instead
    // of reading freed memory.
    EXPECT_NE(lua.errorOf("U.UIComboBoxItem_get_label(one)").find("got null handle"), std::string::npos);
    // Deleting through a handle that was already cleared is allowed and does nothing.
    ASSERT_EQ(lua.run("U.delete_UIComboBoxItem(two)"), "");
    ASSERT_EQ(lua.run("U.UITree_removeTreeChild(node, plain); U.UITree_clearTree(node)"), "");
    world.step();
    EXPECT_EQ(lua.compare("U.UITree_getNumTreeChildren(node)", "0"), "ok");
}

// A multi-line input resized to a height that is no number keeps its text and one line of
// buffer at least (before, the line count became an int out of range).
TEST_F(UIScript, AnEditorResizedToAHeightThatIsNoNumberKeepsItsText)
{
    // In Lua 0/0 gives a NaN and 1/0 infinity, neither with an error, so both pass the check for a
    // number and reach the resize itself.
    ASSERT_EQ(lua.run("editor = U.UITextInput(true, 300, 200)\n"
                      "U.UITextInput_setText(editor, 'one\\ntwo')\n"
                      "U.UITextInput_Resize(editor, 300, 0/0)\n"
                      "U.UITextInput_Resize(editor, 300, 1/0)"),
        "");
    lua.expectAll(
        {{"U.UITextInput_getText(editor)", "'one\\ntwo'"}, {"U.UITextInput_getLineText(editor, 1)", "'two'"}});
}

// Covers the text entries that search, replace, select and classify characters, and the type check
// on the highlighter argument.
TEST_F(UIScript, TextInputEntriesEditFindAndRefuseAnythingButAHighlighter)
{
    // The first search only selects, so `found` and `text` are stored before the second search,
    // which also replaces. That one turns 'one two' into 'three two' and leaves the 'one' on the
    // second line alone.
    ASSERT_EQ(lua.run("editor = U.UITextInput(true, 300, 200)\n"
                      "line = U.UITextInput(false, 200, 20)\n"
                      "U.UITextInput_setText(editor, 'one two\\none')\n"
                      "U.UITextInput_findString(editor, 'one')\n"
                      "found = U.UITextInput_getSelectionText(editor)\n"
                      "text = U.UITextInput_getText(editor)\n"
                      "U.UITextInput_findString(editor, 'one', true, 'three')\n"
                      "U.UITextInput_set_useStrongHinting(editor, 'yes')\n"
                      "U.UITextInput_setTextColor(editor, K.Color(1, 0, 0, 1))"),
        "");
    // A line number past the end answers an empty string, and a single-line input has no scroll
    // container. Code 65 is 'A' and 33 is '!'. The last row chains calls with `or`: entries
    // without a result count as nil, so Lua goes on to the next one, and all three run in order
    // within one expression.
    lua.expectAll({
        {"found", "'one'"},
        {"text", "'one two\\none'"},
        {"U.UITextInput_getText(editor)", "'three two\\none'"},
        {"U.UITextInput_getLineText(editor, 1)", "'one'"},
        {"U.UITextInput_getLineText(editor, 7)", "''"},
        {"U.UITextInput_getScrollContainer(line)", "nil"},
        {"U.UIScrollContainer_getVScrollWidth(U.UITextInput_getScrollContainer(editor)) >= 0", "true"},
        {"U.UITextInput_isNumberOrCharacter(line, 65)", "true"},
        {"U.UITextInput_isNumberOrCharacter(line, 33)", "false"},
        {"U.UITextInput_get_useStrongHinting(editor)", "true"},
        {"(U.UITextInput_selectAll(line) or U.UITextInput_insertText(line, 'a') or U.UITextInput_getText(line))",
            "'a'"},
    });
    // Two values of other classes, a widget, nil and a plain table: each must be stopped by the
    // argument check before anything is stored in the editor.
    for (const char* highlighter : {"K.Vector3(0, 0, 0)", "editor", "nil", "{}", "K.Color(0, 0, 0, 0)"}) {
        EXPECT_NE(lua.errorOf(std::string("U.UITextInput_setSyntaxHighlighter(editor, ") + highlighter + ")")
                      .find("bad argument #2"),
            std::string::npos)
            << highlighter;
    }
    EXPECT_NE(lua.errorOf("U.UITextInput_isNumberOrCharacter(65)").find("bad argument #1"), std::string::npos)
        << "the object's place comes first";
}

// A script that changes the type of the picker's shapes (reached through the child lists)
// leaves its square without corners to paint: the picker goes on picking (before, the first
// polygon of an empty mesh was read).
TEST_F(UIScript, APickerWhoseSquareAScriptReshapedGoesOnPicking)
{
    // The function walks the whole tree of children, not just the first level. The `pcall` is
    // needed because not every child is a shape, and the entry raises an error for the others.
    // Afterwards hue 120 at full saturation and value must still work out as pure green, (0, 1,
    // 0).
    ASSERT_EQ(lua.run("picker = U.UIColorPicker(); place(picker, root, 0, 0)\n"
                      "local function reshape(entity)\n"
                      "  for i = 0, K.Entity_getNumChildren(entity) - 1 do\n"
                      "    local child = K.Entity_getChildAtIndex(entity, i)\n"
                      "    pcall(K.ScreenShape_setShapeType, child, 99)\n"
                      "    reshape(child)\n"
                      "  end\n"
                      "end\n"
                      "reshape(picker)\n"
                      "U.UIColorPicker_setSaturationAndValue(picker, 1, 1)\n"
                      "U.UIColorPicker_setHue(picker, 120)"),
        "");
    lua.expectAll({{"K.Color_get_r(U.UIColorPicker_getSelectedColor(picker))", "0"},
        {"K.Color_get_g(U.UIColorPicker_getSelectedColor(picker))", "1"}});
}

// Colours cross the module's border as copies, and the flag of updateSelectedColor decides whether
// the text fields are rewritten.
TEST_F(UIScript, ColourEntriesBoxTheirColoursAndRewriteTheFieldsUnlessToldNot)
{
    // The green of the returned colour is set to 0 straight away; the picker must still answer 1
    // afterwards. The picker is also listened to from before it is shown, for the count at the end
    // of the test.
    ASSERT_EQ(lua.run("picker = U.UIColorPicker(); place(picker, root, 0, 0)\n"
                      "listen(picker, 'picker', 2561)\n"
                      "U.UIWindow_showWindow(picker)\n"
                      "U.UIColorPicker_setPickerColor(picker, K.Color(0, 1, 0, 1))\n"
                      "colour = U.UIColorPicker_getSelectedColor(picker)\n"
                      "K.Color_set_g(colour, 0)\n"
                      "swatch = U.UIColorBox(picker, K.Color(0.5, 0.5, 0.5, 1), 40, 20)\n"
                      "U.UIColorBox_setBoxColor(swatch, K.Color(0, 0, 1, 1))"),
        "");
    // The long row uses `or` to run two calls without results before it reads the colour. At full
    // saturation and value, hue 400 must still give a red of 1, as hue 40 and hue 360 do.
    lua.expectAll({
        {"debug.getmetatable(colour)", "debug.getregistry()['Korvcore.Color']"},
        {"K.Color_get_g(U.UIColorPicker_getSelectedColor(picker))", "1"},
        {"K.Color_get_b(U.UIColorBox_getSelectedColor(swatch))", "1"},
        {"(U.UIColorPicker_setHue(picker, 400) or U.UIColorPicker_setSaturationAndValue(picker, 1, 1)"
         " or K.Color_get_r(U.UIColorPicker_getSelectedColor(picker)))",
            "1"},
    });
    // A channel typed beyond 255 is read clamped; only a rewrite of the fields shows that.
    auto* red = static_cast<UITextInput*>(KorvTest::part(object<ScreenEntity>("picker"), 12));
    struct Case {
        const char* call;
        const char* redField;
    };
    // Left out, the flag means true, and 0 is true as well by Lua's rule, so both rewrite the
    // typed 300 as 255. Only an explicit false leaves the field as it was typed.
    for (const Case& c : {Case{"U.UIColorPicker_updateSelectedColor(picker, false)", "300"},
             Case{"U.UIColorPicker_updateSelectedColor(picker, 0)", "255"},
             Case{"U.UIColorPicker_updateSelectedColor(picker)", "255"}}) {
        // Typed anew for each case, since a rewrite in the case before would have left 255 behind.
        red->setText("300");
        ASSERT_EQ(lua.run(c.call), "");
        EXPECT_EQ(red->getText(), c.redField) << c.call;
    }

    // Called directly, onClose hides and disables the picker but sends no close event, hence the
    // count of 0.
    ASSERT_EQ(lua.run("U.UIWindow_onClose(picker)"), "");
    lua.expectAll({
        {"K.Entity_get_visible(picker)", "false"},
        {"K.Entity_get_enabled(picker)", "false"},
        {"count('picker', 2561)", "0"},
    });
}

// Channel values far outside 0 to 1 must end as 0 or 255 in the text field.
TEST_F(UIScript, AColourBeyondTheChannelsShowsInTheFieldsClamped)
{
    struct Case {
        const char* colour;
        const char* redField;
    };
    // Scaled to 255 these values do not fit an int, and C++ leaves such a conversion undefined, so
    // the limit has to apply before the value becomes an int. -2^31 gives 0, 2^32 gives 255, and
    // NaN, which fails every comparison, has to come out as 0.
    for (const Case& c : {Case{"K.Color(-2^31, 0, 0, 1)", "0"}, Case{"K.Color(2^32, 0, 0, 1)", "255"},
             Case{"K.Color(0/0, 0, 0, 1)", "0"}}) {
        // Each case builds a new picker, so no text from the case before can pass for the result.
        ASSERT_EQ(lua.run(std::string("picker = U.UIColorPicker(); place(picker, root, 0, 0)\n"
                                      "U.UIColorPicker_setPickerColor(picker, ")
                      + c.colour + ")"),
            "");
        auto* red = static_cast<UITextInput*>(KorvTest::part(object<ScreenEntity>("picker"), 12));
        EXPECT_EQ(red->getText(), c.redField) << c.colour;
    }
}

// Entries of a base class, called with a handle of a derived class, must run the derived class's
// override.
TEST_F(UIScript, VirtualEntriesRunTheOverrideOfTheHandlesClass)
{
    // The sizer is resized through the entry of UIElement. If that ran the base version, the
    // sizer's own size would change but its panes would not be laid out.
    ASSERT_EQ(lua.run("sizer = U.UIHSizer(300, 100, 120, true)\n"
                      "left, right = U.UIElement(), U.UIElement()\n"
                      "U.UIHSizer_addLeftChild(sizer, left); U.UIHSizer_addRightChild(sizer, right)\n"
                      "U.UIElement_Resize(sizer, 500, 100)\n"
                      "content = K.ScreenEntity()\n"
                      "view = U.UIScrollContainer(content, false, true, 100, 80)\n"
                      "U.UIElement_Resize(view, 200, 160)\n"
                      "bar = U.UIVScrollBar(12, 100, 0.5)\n"
                      "U.UIVScrollBar_Resize(bar, 60.7)"),
        "");
    // The left pane keeps the main width of 120. The right one gets roughly the other 380 of 500;
    // at the first width of 300 it had at most 180, so more than 300 proves a new layout. The
    // bar's height of 60.7 is cut to 60.
    lua.expectAll({
        {"K.ScreenEntity_getWidth(left)", "120"},
        {"K.ScreenEntity_getWidth(right) > 300", "true"},
        {"K.ScreenEntity_getWidth(sizer)", "500"},
        {"K.ScreenEntity_getHeight(bar)", "60"},
    });
    // The container's bar follows the new height of 160, so the call through the base entry
    // reached the container's own layout.
    EXPECT_DOUBLE_EQ(object<UIScrollContainer>("view")->getVScrollBar()->getHeight(), 160);
    ASSERT_EQ(lua.run("U.UIElement_Resize(view, 200, 2^31)"), "");
    EXPECT_DOUBLE_EQ(object<UIScrollContainer>("view")->getVScrollBar()->getHeight(), 0)
        << "a height beyond the int range gives the bar none";
    EXPECT_NE(lua.errorOf("U.UIElement_Resize(U.UIBox('box.png', 1, 1, 1, 1, 10, 10), 5, 5)").find("bad argument #1"),
        std::string::npos)
        << "the box is no UIElement";
    EXPECT_EQ(lua.run("U.delete_UIScrollContainer(view); K.delete_ScreenEntity(content)"), "");
}

// A pane that would hold the sizer itself is refused as any child below itself is, and the
// layout goes on with the panes it has.
TEST_F(UIScript, ASizerRefusesItselfOrAnAncestorAsAPaneWithOneLogLine)
{
    // `inner` is the left pane of `outer`, which gives the loop below both kinds of cycle: a sizer
    // inside itself and a sizer inside its own descendant.
    ASSERT_EQ(lua.run("outer = U.UIHSizer(300, 100, 120, true); inner = U.UIVSizer(100, 100, 40, true)\n"
                      "U.UIHSizer_addLeftChild(outer, inner)"),
        "");
    for (const char* loop : {"U.UIHSizer_addLeftChild(outer, outer)", "U.UIHSizer_addRightChild(outer, outer)",
             "U.UIVSizer_addTopChild(inner, outer)", "U.UIVSizer_addBottomChild(inner, inner)"}) {
        // The capture is restarted for each call, so every refusal has to log its line exactly
        // once.
        testing::internal::CaptureStderr();
        EXPECT_EQ(lua.run(loop), "") << loop;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Entity: refused to add an entity below itself\n") << loop;
    }
    // The layout must still know its one good pane: the main width of 150 becomes the width of
    // `inner`, and the new height of 80 its height.
    ASSERT_EQ(lua.run("U.UIHSizer_setMainWidth(outer, 150); U.UIHSizer_Resize(outer, 400, 80)"), "");
    lua.expectAll({
        {"K.ScreenEntity_getWidth(inner)", "150"},
        {"K.ScreenEntity_getHeight(inner)", "80"},
    });
}

// A widget that is on no screen has no renderer to move: the entity entry does nothing.
TEST_F(UIScript, AdjustingAWidgetsMatrixForChildrenOffScreenDoesNothing)
{
    EXPECT_EQ(lua.run("box = U.UIBox('box.png', 1, 1, 1, 1, 10, 10)\n"
                      "K.Entity_adjustMatrixForChildren(box); K.ScreenEntity_adjustMatrixForChildren(box)"),
        "");
}

// A handle of the wrong class must end in an argument error, never in a native call on an object
// of another type.
TEST_F(UIScript, EntriesRefuseHandlesOfOtherClasses)
{
    ASSERT_EQ(lua.run("sizer = U.UIHSizer(300, 100, 120, true)\n"
                      "hbar, vbar = U.UIHScrollBar(100, 12, 0.5), U.UIVScrollBar(12, 100, 0.5)\n"
                      "plain = K.ScreenEntity()"),
        "");
    // The first two objects are entities but not UI elements, so being on the same branch of the
    // class tree is not enough. A vertical bar does not pass for a horizontal one. A table that
    // carries its object in `__ptr` is judged by that object, and nil is refused as well.
    for (const char* call : {
             "U.UIHSizer_addLeftChild(sizer, U.UIBox('box.png', 1, 1, 1, 1, 10, 10))",
             "U.UIHSizer_addLeftChild(sizer, plain)",
             "U.UIHScrollBar_scrollTo(vbar, 0.5)",
             "U.UIHSizer_addLeftChild(sizer, {__ptr = plain})",
             "U.UIHSizer_addLeftChild(sizer, nil)",
         }) {
        EXPECT_NE(lua.errorOf(call).find("bad argument #"), std::string::npos) << call;
    }
    // The refused calls took nothing over, so `plain` is still the script's to delete.
    EXPECT_EQ(lua.run("K.delete_ScreenEntity(plain)"), "");
}

// A widget whose handle is collected while a window holds it stays in the window and goes
// with it; one that nothing holds goes at once.
TEST_F(UIScript, ACollectedWidgetStaysWhileHeldAndGoesWithItsHolder)
{
    ASSERT_EQ(lua.run("window = U.UIWindow('W', 200, 100); place(window, root, 0, 0)\n"
                      "button = U.UIButton('Go', 80); place(button, window, 10, 40)\n"
                      "loose = U.UIButton('Loose', 80)"),
        "");
    auto* window = object<UIWindow>("window");
    // The number of children, button included, is kept to show later that collecting the handle
    // took nothing out of the window.
    const unsigned parts = window->getNumChildren();
    // The watches count how often their widget reports its destruction, which still works after
    // the Lua handles have gone.
    KorvTest::DestructionWatch held;
    object<ScreenEntity>("button")->addEventListener(&held, EVENT_DISPATCHER_DESTROYED);
    KorvTest::DestructionWatch unheld;
    object<ScreenEntity>("loose")->addEventListener(&unheld, EVENT_DISPATCHER_DESTROYED);
    // The assignment sets both names to nil, as Lua fills up missing values. Two collections are
    // run because the first calls the finalizers and only the next one can free the userdata that
    // was kept alive for them.
    ASSERT_EQ(lua.run("button, loose = nil; collectgarbage(); collectgarbage()"), "");
    EXPECT_EQ(held.destroyed, 0);
    EXPECT_EQ(unheld.destroyed, 1);
    EXPECT_EQ(window->getNumChildren(), parts);
    // The window must get through its frames with a button that no Lua handle refers to any more.
    world.step(2);

    // The second delete goes through a handle that the first one cleared and must do nothing. The
    // held button then goes with its window exactly once, and the root ends up empty.
    ASSERT_EQ(lua.run("U.delete_UIWindow(window); U.delete_UIWindow(window); window = nil; collectgarbage()"), "");
    EXPECT_EQ(held.destroyed, 1);
    EXPECT_EQ(world.screen->rootEntity.getNumChildren(), 0u);
}

// A sizer keeps its panes beside its child list: a pane that a script deletes is forgotten,
// and the sizer lays out without it.
TEST_F(UIScript, ASizerForgetsAPaneDeletedByTheScript)
{
    // The top pane is passed as a temporary, so its handle is collected here while the sizer holds
    // it, and it has to survive. The bottom pane is deleted outright and has to leave the sizer's
    // records as well as its child list.
    ASSERT_EQ(lua.run("sizer = U.UIVSizer(200, 200, 80, true)\n"
                      "U.UIVSizer_addTopChild(sizer, U.UIVSizer(50, 50, 10, true))\n"
                      "pane = U.UIElement(); U.UIVSizer_addBottomChild(sizer, pane)\n"
                      "U.delete_UIElement(pane); collectgarbage(); collectgarbage()"),
        "");
    world.step(2);
    // Both calls make the sizer lay out its panes again and would reach the deleted one if the
    // sizer still remembered it.
    EXPECT_EQ(lua.run("U.UIElement_Resize(sizer, 100, 100); U.UIVSizer_setMainHeight(sizer, 30)"), "");
    EXPECT_EQ(lua.run("U.delete_UIVSizer(sizer)"), "");
}

// Deletion from within the widget's own delivery is split in two: it leaves the scene graph at
// once, while the object itself lives on until the next update.
TEST_F(UIScript, AWidgetDeletedInsideItsOwnEventLeavesAtOnceAndGoesAtTheNextUpdate)
{
    // The reaction takes the button out of `listened` before deleting it, so TearDown does not
    // meet it.
    ASSERT_EQ(lua.run("button = U.UIButton('Go', 80); place(button, root, 50, 50)\n"
                      "listen(button, 'button', 2560)\n"
                      "function onEvent() listened[button] = nil; U.delete_UIButton(button) end"),
        "");
    KorvTest::DestructionWatch watch;
    object<ScreenEntity>("button")->addEventListener(&watch, EVENT_DISPATCHER_DESTROYED);
    const auto centre = centreOf("button");
    world.press(centre.first, centre.second, 1000);
    // The release completes the click and runs the reaction. No frame is stepped before the checks
    // below, so they see the state between the removal and the real deletion.
    world.release(centre.first, centre.second, 1050);
    EXPECT_EQ(lua.compare("#events", "1"), "ok");
    EXPECT_EQ(watch.destroyed, 0) << "the button is still delivering";
    EXPECT_EQ(DeferredDeletion::pendingCount(), 1);
    EXPECT_EQ(world.screen->rootEntity.getNumChildren(), 0u) << "but already out of the scene graph";
    world.step();
    EXPECT_EQ(watch.destroyed, 1);
    EXPECT_EQ(DeferredDeletion::pendingCount(), 0);
    // The handle outlived its button: deleting through it again, or collecting it, must not delete
    // a second time.
    EXPECT_EQ(lua.run("U.delete_UIButton(button); button = nil; collectgarbage()"), "");
}

// A part of a widget (a caption, a skin, a bar, a row, a node) that the script reaches through the
// child list and deletes leaves the widget, which goes on without it and deletes the rest once.
TEST_F(UIScript, APartDeletedByTheScriptLeavesItsWidgetWhichGoesOnWithoutIt)
{
    struct Case {
        // Makes the widget `w`, which goes on the screen unless it has a parent.
        const char* widget;
        // The part, reached from `w`.
        const char* part;
        // Uses of the widget once the part is gone, after a click on its centre when `click`.
        bool click;
        const char* use;
        // What the script then sees.
        const char* expression;
        // Also a Lua expression, evaluated when it is compared, so it may depend on the widget
        // itself, as in `120 + 2 * U.UIWindow_get_padding(w)`.
        const char* expected;
    };
    // Parts are named by child index, which follows the order in which each widget adds them, so a
    // change of that order must be followed here. Some widgets come up several times because the
    // result depends on the part: a button without part 2 still reports its click, one without
    // part 0 reports none.
    const Case cases[] = {
        {"w = U.UIButton('Go', 80)", "K.Entity_getChildAtIndex(w, 2)", true, "U.UIButton_Update(w)", "count('w', 2560)",
            "1"},
        {"w = U.UIButton('Go', 80)", "K.Entity_getChildAtIndex(w, 0)", true, "U.UIButton_Update(w)", "count('w', 2560)",
            "0"},
        {"w = U.UICheckBox('Go', false)", "K.Entity_getChildAtIndex(w, 0)", false, "U.UICheckBox_changeCheck(w)",
            "U.UICheckBox_getCaptionLabel(w)", "''"},
        {"w = U.UICheckBox('Go', false)", "K.Entity_getChildAtIndex(w, 2)", false,
            "U.UICheckBox_changeCheck(w); U.UICheckBox_setChecked(w, false)", "U.UICheckBox_isChecked(w)", "false"},
        {"w = U.UIImageButton(icon)", "K.Entity_getChildAtIndex(w, 1)", true, "", "count('w', 2560)", "0"},
        {"w = U.UIHSlider(0, 100, 200)", "K.Entity_getChildAtIndex(w, 2)", true,
            "U.UIHSlider_setSliderValue(w, 50); U.UIHSlider_Update(w)", "U.UIHSlider_getSliderValue(w)", "50"},
        {"w = U.UIWindow('W', 100, 80)", "K.Entity_getChildAtIndex(w, 2)", false,
            "U.UIWindow_setWindowCaption(w, 'X'); U.UIWindow_setWindowSize(w, 120, 90)", "K.ScreenEntity_getWidth(w)",
            "120 + 2 * U.UIWindow_get_padding(w)"},
        {"w = U.UIWindow('W', 100, 80); U.UIWindow_set_closeOnEscape(w, true)", "K.Entity_getChildAtIndex(w, 3)", false,
            "U.UIWindow_setWindowSize(w, 120, 90); U.UIWindow_onKeyDown(w, 27, 27)", "count('w', 2561)", "1"},
        {"w = U.UIVScrollBar(12, 100, 0.5)", "K.Entity_getChildAtIndex(w, 1)", true,
            "U.UIVScrollBar_scrollTo(w, 0.5); U.UIVScrollBar_setHandleRatio(w, 0.2); U.UIVScrollBar_Update(w)\n"
            "U.UIVScrollBar_Resize(w, 80); U.UIVScrollBar_scrollDownOneTick(w)",
            "U.UIVScrollBar_getScrollValue(w)", "0"},
        {"w = U.UIHScrollBar(100, 12, 0.5)", "K.Entity_getChildAtIndex(w, 0)", true,
            "U.UIHScrollBar_scrollTo(w, 1); U.UIHScrollBar_Update(w)", "U.UIHScrollBar_getScrollValue(w)", "1"},
        {"content = K.ScreenEntity(); K.ScreenEntity_setWidth(content, 400); K.ScreenEntity_setHeight(content, 400)\n"
         "w = U.UIScrollContainer(content, true, true, 100, 80)",
            "K.Entity_getChildAtIndex(w, 1)", false,
            "U.UIScrollContainer_setScrollValue(w, 1, 1); U.UIScrollContainer_Resize(w, 90, 70)\n"
            "U.UIScrollContainer_scrollVertical(w, 0.1); U.UIScrollContainer_onMouseWheelDown(w, 0, 0)",
            "U.UIScrollContainer_getVScrollWidth(w)", "0"},
        {"content = K.ScreenEntity(); K.ScreenEntity_setWidth(content, 400); K.ScreenEntity_setHeight(content, 400)\n"
         "w = U.UIScrollContainer(content, true, true, 100, 80)",
            "content", false, "U.UIScrollContainer_setScrollValue(w, 1, 1); U.UIScrollContainer_Update(w)",
            "U.UIScrollContainer_getVScrollWidth(w) > 0", "true"},
        {"w = U.UIHSizer(300, 100, 120, true)", "K.Entity_getChildAtIndex(w, 1)", false,
            "U.UIHSizer_addLeftChild(w, U.UIElement()); U.UIHSizer_setMainWidth(w, 100); U.UIHSizer_Resize(w, 200, 80)",
            "K.ScreenEntity_getWidth(w)", "200"},
        {"menus = U.UIGlobalMenu(); w = U.UIComboBox(menus, 150); U.UIComboBox_addComboItem(w, 'A')",
            "K.Entity_getChildAtIndex(w, 2)", true, "U.UIComboBox_setSelectedIndex(w, 0)",
            "U.UIComboBox_getSelectedIndex(w)", "0"},
        {"w = U.UITextInput(false, 200, 20)", "K.Entity_getChildAtIndex(w, 0)", true,
            "U.UITextInput_setText(w, 'hello'); U.UITextInput_Resize(w, 150, 20)\n"
            "U.UITextInput_setBackgroundColor(w, K.Color(1, 1, 1, 1))",
            "U.UITextInput_getText(w)", "'hello'"},
        {"w = U.UITextInput(false, 200, 20)", "K.Entity_getChildAtIndex(K.Entity_getChildAtIndex(w, 1), 3)", true,
            "U.UITextInput_setText(w, 'hello'); U.UITextInput_Update(w); U.UITextInput_setCursorColor(w, K.Color(0, 0, "
            "0, 1))",
            "U.UITextInput_getText(w)", "'hello'"},
        {"w = U.UITextInput(false, 200, 20)", "K.Entity_getChildAtIndex(K.Entity_getChildAtIndex(w, 1), 4)", true,
            "U.UITextInput_setText(w, 'hello'); U.UITextInput_selectAll(w)", "U.UITextInput_getSelectionText(w)",
            "'hello'"},
        {"w = U.UITextInput(false, 200, 20)", "K.Entity_getChildAtIndex(w, 1)", true,
            "U.UITextInput_setText(w, 'hello'); U.UITextInput_insertText(w, '!')", "U.UITextInput_getText(w)",
            "'hello!'"},
        {"w = U.UITextInput(true, 200, 100)", "K.Entity_getChildAtIndex(w, 2)", true,
            "U.UITextInput_setText(w, 'a\\nb'); U.UITextInput_Resize(w, 150, 80); U.UITextInput_showLine(w, 1, true)\n"
            "U.UITextInput_enableLineNumbers(w, true)",
            "U.UITextInput_getText(w)", "'a\\nb'"},
        {"w = U.UITree(icon, 'root', 200); U.UITree_addTreeChild(w, icon, 'leaf')", "K.Entity_getChildAtIndex(w, 0)",
            true, "U.UITree_setSelected(w); U.UITree_Resize(w, 150)",
            "U.UITree_getLabelText(U.UITree_getSelectedNode(w))", "'root'"},
        {"w = U.UITree(icon, 'root', 200); U.UITree_addTreeChild(w, icon, 'leaf')", "K.Entity_getChildAtIndex(w, 4)",
            false, "U.UITree_setLabelText(w, 'X'); U.UITree_setIcon(w, icon); U.UITree_toggleCollapsed(w)",
            "U.UITree_getLabelText(w)", "'X'"},
        {"w = U.UITree(icon, 'root', 200); U.UITree_addTreeChild(w, icon, 'leaf')", "U.UITree_getTreeChild(w, 0)",
            false, "U.UITree_toggleCollapsed(w); U.UITree_refreshTree(w); U.UITree_clearTree(w)",
            "U.UITree_getNumTreeChildren(w)", "0"},
        {"w = U.UITreeContainer(icon, 'Files', 200, 100)", "U.UITreeContainer_getRootNode(w)", false,
            "U.UITreeContainer_Resize(w, 150, 90)", "U.UITreeContainer_getRootNode(w)", "nil"},
        {"w = U.UIColorPicker()", "K.Entity_getChildAtIndex(w, 12)", false,
            "U.UIColorPicker_setPickerColor(w, K.Color(1, 0, 0, 1)); U.UIColorPicker_rebuildFromTextInputs(w)",
            "K.Color_get_r(U.UIColorPicker_getSelectedColor(w))", "0"},
        {"w = U.UIColorPicker()", "K.Entity_getChildAtIndex(w, 6)", false,
            "U.UIColorPicker_setSaturationAndValue(w, 1, 1); U.UIColorPicker_setHue(w, 120); U.UIColorPicker_Update(w)",
            "K.Color_get_g(U.UIColorPicker_getSelectedColor(w))", "1"},
        {"picker = U.UIColorPicker(); w = U.UIColorBox(picker, K.Color(0, 0, 0, 1), 40, 20)",
            "K.Entity_getChildAtIndex(w, 1)", true, "U.UIColorBox_setBoxColor(w, K.Color(0, 0, 1, 1))",
            "K.Color_get_b(U.UIColorBox_getSelectedColor(w))", "1"},
        {"menus = U.UIGlobalMenu(); w = U.UIGlobalMenu_showMenu(menus, 0, 0, 100); U.UIMenu_addOption(w, 'A', 'a')",
            "K.Entity_getChildAtIndex(w, 0)", false, "U.UIMenu_addOption(w, 'B', 'b'); U.UIMenu_Update(w)",
            "U.UIMenuItem_get__id(U.UIMenu_getSelectedItem(w))", "'a'"},
        {"menus = U.UIGlobalMenu(); w = U.UIGlobalMenu_showMenu(menus, 0, 0, 100); U.UIMenu_addOption(w, 'A', 'a')",
            "U.UIMenu_getSelectedItem(w)", false, "U.UIMenu_addOption(w, 'B', 'b')", "U.UIMenu_getSelectedItem(w)",
            "nil"},
        {"w = U.UIBox('box.png', 1, 1, 1, 1, 10, 10)", "K.Entity_getChildAtIndex(w, 4)", false,
            "U.UIBox_resizeBox(w, 30, 20)", "K.ScreenEntity_getWidth(w)", "30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.widget) + " without " + c.part);
        // A menu opened through its holder already has a parent and stays there; other widgets go
        // on the root. The event list is emptied after the listener is set, so only what follows
        // counts. Every part is deleted through the entry of ScreenEntity, whatever its own class
        // is.
        ASSERT_EQ(lua.run(std::string(c.widget)
                      + "\nif not K.Entity_getParentEntity(w) then place(w, root, 10, 10) end\n"
                        "listen(w, 'w', 2560, 2561); events = {}\n"
                        "part = "
                      + c.part + "; K.delete_ScreenEntity(part)"),
            "");
        // The handle to the part is cleared at once, before any frame has run.
        EXPECT_NE(lua.errorOf("K.Entity_getNumChildren(part)").find("got null handle"), std::string::npos);
        // One frame without the part before it is used, and one after, so both the update and the
        // drawing have to cope with the gap.
        world.step();
        if (c.click)
            clickAt(centreOf("w"), 1000);
        ASSERT_EQ(lua.run(c.use), "");
        world.step();
        EXPECT_EQ(lua.compare(c.expression, c.expected), "ok");
        // The widget leaves `listened` while its handle still works. Scroll content is not owned
        // by its container and goes separately; in the case where it was the deleted part, this
        // second delete finds a cleared handle. Setting `content` to nil keeps it out of the next
        // case.
        ASSERT_EQ(lua.run("listened[w] = nil; K.delete_ScreenEntity(w)\n"
                          "if content then K.delete_ScreenEntity(content) end\n"
                          "w, content = nil, nil; collectgarbage()"),
            "");
        world.step();
    }
    // Checked after all cases: none of them may leave a widget or a part on the root.
    EXPECT_EQ(world.screen->rootEntity.getNumChildren(), 0u);
}

// A listener of a widget's event may delete the widget, the entity that holds it or the screen
// it is on: the widget ends the delivery without touching what went and reports nothing more.
TEST_F(UIScript, AListenerMayDeleteTheWidgetTheEntityHoldingItOrItsScreen)
{
    struct Source {
        // Makes `w`, which goes into `holder` unless it has a parent.
        const char* widget;
        // The event that `send` must raise, and the only one that is listened for.
        int code;
        // Makes `w` report: Lua, or "click:" and the entity to click, or "press" for a press and
        // release away from everything.
        const char* send;
    };
    // Every row names one way by which a widget reports. The widgets of some rows need preparation
    // first: the two key rows of the single-line input give it the focus through `holder`, and the
    // colour box opens its picker so that a change of hue reaches it.
    const Source sources[] = {
        {"w = U.UIButton('Go', 80)", UIEVENT_CLICK, "click:w"},
        {"w = U.UICheckBox('Go', false)", UIEVENT_CHANGE, "U.UICheckBox_changeCheck(w)"},
        {"w = U.UIComboBox(menus, 100); U.UIComboBox_addComboItem(w, 'A')", UIEVENT_CHANGE,
            "U.UIComboBox_setSelectedIndex(w, 0)"},
        {"w = U.UITextInput(true, 100, 60)", UIEVENT_CHANGE, "U.UITextInput_setText(w, 'x\\ny')"},
        {"w = U.UITextInput(false, 100, 20); K.ScreenEntity_focusChild(holder, w)", UIEVENT_CHANGE,
            "U.UITextInput_onKeyDown(w, 65, 65)"},
        {"w = U.UITextInput(false, 100, 20); K.ScreenEntity_focusChild(holder, w)", EVENT_CANCEL,
            "U.UITextInput_onKeyDown(w, 27, 27)"},
        {"w = U.UIWindow('W', 100, 80)", UIEVENT_CLOSE, "click:K.Entity_getChildAtIndex(w, 3)"},
        {"w = U.UIWindow('W', 100, 80); U.UIWindow_set_closeOnEscape(w, true)", UIEVENT_CLOSE,
            "U.UIWindow_onKeyDown(w, 27, 27)"},
        {"w = U.UIHSlider(0, 100, 100)", UIEVENT_CHANGE,
            "K.Entity_setPositionX(K.Entity_getChildAtIndex(w, 2), 50); U.UIHSlider_Update(w)"},
        {"w = U.UIVScrollBar(12, 100, 0.5)", EVENT_CHANGE, "U.UIVScrollBar_scrollTo(w, 1); U.UIVScrollBar_Update(w)"},
        {"content = K.ScreenEntity(); K.ScreenEntity_setHeight(content, 400)\n"
         "w = U.UIScrollContainer(content, false, true, 100, 80)",
            EVENT_CHANGE,
            "U.UIScrollContainer_setScrollValue(w, 0, 1); U.UIVScrollBar_Update(K.Entity_getChildAtIndex(w, 1))"},
        {"w = U.UITree(icon, 'root', 100); leaf = U.UITree_addTreeChild(w, icon, 'leaf')", UITREEEVENT_SELECTED,
            "U.UITree_setSelected(leaf)"},
        {"w = U.UITree(icon, 'root', 100); leaf = U.UITree_addTreeChild(w, icon, 'leaf')", UITREEEVENT_NEED_REFRESH,
            "U.UITree_toggleCollapsed(leaf)"},
        {"picker = U.UIColorPicker(); K.Entity_addChild(holder, picker)\n"
         "w = U.UIColorBox(picker, K.Color(0, 0, 0, 1), 20, 20); U.UIColorBox_showColorPicker(w)",
            UIEVENT_CHANGE, "U.UIColorPicker_setHue(picker, 100)"},
        {"w = U.UIColorPicker()", COLOR_PICKER_CHANGE, "U.UIColorPicker_setHue(w, 100)"},
        {"w = U.UIGlobalMenu_showMenu(menus, 0, 0, 100); U.UIMenu_Update(w)", UIEVENT_CANCEL, "press"},
    };
    // What the listener deletes. `name` appears only in the trace, `deletion` is the Lua that runs
    // inside the delivery.
    struct Victim {
        const char* name;
        const char* deletion;
    };
    // From the inside outwards. The last two take `w` along, because the holder and the screen's
    // root entity are both set to own their children.
    const Victim victims[] = {{"the widget", "K.delete_ScreenEntity(w)"},
        {"its holder", "K.delete_ScreenEntity(holder)"}, {"its screen", "K.delete_Screen(s)"}};
    // Runs on through all the cases, so no input carries an earlier time than the input before it.
    int32_t time = 1000;
    for (const Source& source : sources) {
        for (const Victim& victim : victims) {
            SCOPED_TRACE(std::string(source.widget) + " deleting " + victim.name);
            // Every case gets its own screen `s`, since one of the victims is the screen itself
            // and the world's own must survive. `holder` and `menus` exist before the source's
            // script runs, because several sources refer to them.
            ASSERT_EQ(lua.run("s = K.Screen(); K.Entity_set_ownsChildren(K.Screen_get_rootEntity(s), true)\n"
                              "holder = K.ScreenEntity(); K.Entity_set_ownsChildren(holder, true)\n"
                              "K.ScreenEntity_set_processInputEvents(holder, true)\n"
                              "K.ScreenEntity_setPosition(holder, 20, 20); K.Screen_addChild(s, holder)\n"
                              "menus = U.UIGlobalMenu(); K.Entity_addChild(holder, menus)\n"
                          + std::string(source.widget)
                          + "\nif not K.Entity_getParentEntity(w) then K.Entity_addChild(holder, w) end"),
                "");
            // A widget's first frame may report (the colour picker places its selectors).
            world.step();
            // The listener is added only now, after the first frame, so early reports are not
            // counted. `done` lets the deletion run once: a further event would be recorded and
            // spoil the count, but not delete again.
            ASSERT_EQ(lua.run("events = {}; listen(w, 'w', " + std::to_string(source.code)
                          + ")\n"
                            "function onEvent() if not done then done = true; "
                          + victim.deletion + " end end"),
                "");
            const std::string send = source.send;
            // Searching backwards from position 0 finds the prefix only at the very start. The six
            // characters of "click:" are then cut off, and the rest is a Lua expression for the
            // entity to click, evaluated now.
            if (send.rfind("click:", 0) == 0) {
                clickAt(centreOf(send.substr(6)), time);
            } else if (send == "press") {
                // Well clear of the menu, which is 100 wide and opens close to the screen's top
                // left corner; such a press makes the menu cancel.
                world.press(600, 600, time);
                world.release(600, 600, time + 10);
            } else {
                ASSERT_EQ(lua.run(send), "");
            }
            time += 1000;
            // Exactly one: the event was recorded before the deletion ran, and the widget sent no
            // more of them on its way out.
            EXPECT_EQ(lua.compare("count('w', " + std::to_string(source.code) + ")", "1"), "ok");
            EXPECT_EQ(lua.compare("done", "true"), "ok");
            // A widget deleted inside its own delivery goes at a later update, so frames are run
            // before its handle is checked.
            world.step(2);
            EXPECT_NE(lua.errorOf("K.Entity_getNumChildren(w)").find("got null handle"), std::string::npos);
            // The reaction is removed first, so the deletions here cannot start it again. Where
            // the listener already deleted the screen, `s` is a cleared handle and deleting it
            // does nothing; in the other cases it takes `holder` and `menus` with it.
            ASSERT_EQ(lua.run("listened[w] = nil; onEvent, done = nil, nil\n"
                              "K.delete_Screen(s); if content then K.delete_ScreenEntity(content) end\n"
                              "s, holder, menus, w, content = nil, nil, nil, nil, nil; collectgarbage()"),
                "");
            world.step();
        }
    }
}

// The combo box owns its items: a script's delete through a result only lets go, clearing ends
// them, and a menu opened on the old items chooses nothing once they are cleared.
TEST_F(UIScript, AComboBoxKeepsItsItemsFromTheScriptAndAMenuOfClearedItemsChoosesNothing)
{
    // `red` is deleted through a handle that the box gave out, which must not end the item. The
    // menu is then opened on the three items and stays open for the steps below.
    ASSERT_EQ(lua.run("menus = U.UIGlobalMenu(); place(menus, root, 0, 0)\n"
                      "combo = U.UIComboBox(menus, 150); place(combo, root, 20, 100); listen(combo, 'combo', 2564)\n"
                      "for _, name in ipairs({'Red', 'Green', 'Blue'}) do U.UIComboBox_addComboItem(combo, name) end\n"
                      "red = U.UIComboBox_getItemAtIndex(combo, 0); U.delete_UIComboBoxItem(red)\n"
                      "U.UIComboBox_toggleDropDown(combo)"),
        "");
    EXPECT_NE(lua.errorOf("U.UIComboBoxItem_get_label(red)").find("got null handle"), std::string::npos)
        << "the handle let go";
    lua.expectAll({
        {"U.UIComboBoxItem_get_label(U.UIComboBox_getItemAtIndex(combo, 0))", "'Red'"},
        {"U.UIComboBox_getNumItems(combo)", "3"},
    });
    // The items go while the menu still shows them. 'Tea' is added so that index 0 is filled
    // again: a menu that went by the index alone would now choose 'Tea' for the row 'Red'.
    ASSERT_EQ(lua.run("green = U.UIComboBox_getItemAtIndex(combo, 1); U.UIComboBox_clearItems(combo)\n"
                      "U.UIComboBox_addComboItem(combo, 'Tea')"),
        "");
    // Clearing ends the items for good, so this handle is cleared too, though the script never
    // deleted it.
    EXPECT_NE(lua.errorOf("U.UIComboBoxItem_get_label(green)").find("got null handle"), std::string::npos);
    world.step();
    // The open menu's first row, 'Red': rows are 22 high below a padding of 4, one box height
    // above the box.
    const auto row = spot("combo", 60, -24 + 4 + 11);
    // The box stands at (20, 100), so the point is (80, 91): 24 up, 4 of padding and 11 to the
    // middle of the row.
    world.moveTo(row.first, row.second, 1000);
    clickAt(row, 1010);
    world.step();
    // The click closes the menu, as the holder has no children left, but it neither selects an
    // item nor reports a change.
    lua.expectAll({
        {"count('combo', 2564)", "0"},
        {"U.UIComboBox_getSelectedIndex(combo)", "-1"},
        {"U.UIComboBox_getSelectedItem(combo)", "nil"},
        {"K.Entity_getNumChildren(menus)", "0"},
    });
    // The box is not stuck after the empty choice: the item added since can be selected as usual.
    ASSERT_EQ(lua.run("U.UIComboBox_setSelectedIndex(combo, 0)"), "");
    EXPECT_EQ(lua.compare("U.UIComboBoxItem_get_label(U.UIComboBox_getSelectedItem(combo))", "'Tea'"), "ok");
}

// A script that takes the listener entries off a menu, a colour picker, a menu holder or a tree
// node takes nothing the widgets that use them rely on: the widgets still learn of their end.
TEST_F(UIScript, WidgetsLearnOfTheEndOfTheirMenuPickerAndHolderWhateverTheirListenersAre)
{
    // The listeners of the menu are removed before it is hidden. If the combo box missed that end,
    // it would take the menu for open, and the next toggle would try to close it instead of
    // opening a new one. The picker is likewise stripped of its listeners and deleted while the
    // swatch still uses it.
    ASSERT_EQ(lua.run("menus = U.UIGlobalMenu(); place(menus, root, 0, 0)\n"
                      "combo = U.UIComboBox(menus, 150); place(combo, root, 20, 100)\n"
                      "U.UIComboBox_addComboItem(combo, 'Red')\n"
                      "U.UIComboBox_toggleDropDown(combo)\n"
                      "menu = K.Entity_getChildAtIndex(menus, 0)\n"
                      "K.EventDispatcher_removeAllHandlers(menu); U.UIGlobalMenu_hideMenu(menus)\n"
                      "U.UIComboBox_toggleDropDown(combo)\n"
                      "picker = U.UIColorPicker(); place(picker, root, 300, 0)\n"
                      "swatch = U.UIColorBox(picker, K.Color(1, 0, 0, 1), 40, 20); place(swatch, root, 20, 200)\n"
                      "U.UIColorBox_showColorPicker(swatch)\n"
                      "K.EventDispatcher_removeAllHandlers(picker); U.delete_UIColorPicker(picker)"),
        "");
    EXPECT_EQ(lua.compare("K.Entity_getNumChildren(menus)", "1"), "ok") << "the combo box opened a new menu";
    // The open menu deleted by the script itself: neither the box nor the holder keeps it.
    ASSERT_EQ(lua.run("K.delete_ScreenEntity(K.Entity_getChildAtIndex(menus, 0)); U.UIGlobalMenu_hideMenu(menus)\n"
                      "U.UIComboBox_toggleDropDown(combo)"),
        "");
    EXPECT_EQ(lua.compare("K.Entity_getNumChildren(menus)", "1"), "ok");
    world.step();
    // The swatch is clicked with its picker gone, so it must have forgotten the picker and open
    // nothing.
    clickAt(centreOf("swatch"), 1000);
    // Now the holder itself goes, with the combo box's menu still open on it. Toggling and then
    // clicking the box must cope with having neither.
    ASSERT_EQ(lua.run("U.UIColorBox_setBoxColor(swatch, K.Color(0, 0, 1, 1)); U.UIColorBox_showColorPicker(swatch)\n"
                      "K.EventDispatcher_removeAllHandlers(menus); U.delete_UIGlobalMenu(menus)\n"
                      "U.UIComboBox_toggleDropDown(combo)"),
        "");
    world.step();
    clickAt(centreOf("combo"), 2000);
    // The deleted leaf is both a child and the selected node, so the tree has two references to
    // drop before it is refreshed and resized.
    ASSERT_EQ(lua.run("tree = U.UITree(icon, 'root', 200); leaf = U.UITree_addTreeChild(tree, icon, 'leaf')\n"
                      "U.UITree_toggleCollapsed(tree); U.UITree_setSelected(leaf)\n"
                      "K.EventDispatcher_removeAllHandlers(leaf); U.delete_UITree(leaf)\n"
                      "U.UITree_refreshTree(tree); U.UITree_Resize(tree, 150)"),
        "");
    world.step();
    // The widgets keep their own state when the others end: the swatch still takes a new colour,
    // the box has nothing selected, and the tree has neither the child nor the selection.
    lua.expectAll({
        {"K.Color_get_b(U.UIColorBox_getSelectedColor(swatch))", "1"},
        {"U.UIComboBox_getSelectedIndex(combo)", "-1"},
        {"U.UITree_getNumTreeChildren(tree)", "0"},
        {"U.UITree_getSelectedNode(tree)", "nil"},
    });
}

// Parent links of tree nodes lead to a root: a parent below the node itself is refused with a
// log line, and the tree goes on as before.
TEST_F(UIScript, ATreeNodeRefusesAParentBelowItself)
{
    // A chain of three, top, mid and leaf, so that a loop can be tried at different depths.
    ASSERT_EQ(lua.run("top = U.UITree(icon, 'top', 200); mid = U.UITree_addTreeChild(top, icon, 'mid')\n"
                      "leaf = U.UITree_addTreeChild(mid, icon, 'leaf')"),
        "");
    // The node itself, a grandchild and a direct child are offered as the parent, so the check has
    // to follow the links all the way up and not just one step.
    for (const char* loop :
        {"U.UITree_setParent(top, top)", "U.UITree_setParent(top, leaf)", "U.UITree_setParent(mid, leaf)"}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(lua.run(loop), "") << loop;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "UITree: refused a parent below the node itself\n") << loop;
    }
    // Proper changes must log nothing: a selected leaf is removed, and a node from outside the
    // tree gets `top` as its parent.
    testing::internal::CaptureStderr();
    ASSERT_EQ(lua.run("U.UITree_setSelected(leaf); U.UITree_removeTreeChild(mid, leaf)\n"
                      "other = U.UITree(icon, 'other', 200); U.UITree_setParent(other, top)"),
        "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Removing the selected leaf from `mid` also clears the selection that `top`, two levels up,
    // answers with.
    lua.expectAll({
        {"U.UITree_getNumTreeChildren(mid)", "0"},
        {"U.UITree_getSelectedNode(top)", "nil"},
    });
}

// A script that sends one tree event object again, as a layout and then as a selection, has
// both answered by the parent, once each although the parent is registered twice on the child.
TEST_F(UIScript, ATreeEventAScriptSendsAgainIsAnsweredAtEverySend)
{
    // The codes are handed to Lua from the C++ constants, so the script below follows them if
    // their values change.
    ASSERT_EQ(lua.run("REFRESH, SELECTED = " + std::to_string(UITREEEVENT_NEED_REFRESH) + ", "
                  + std::to_string(UITREEEVENT_SELECTED)),
        "");
    // The explicit listeners come on top of those that adding the child has set. Sending without
    // deleting keeps the one event object alive for all three sends, so whatever mark an answer
    // leaves on it must not silence the next send.
    ASSERT_EQ(lua.run("top = U.UITree(icon, 'top', 200); leaf = U.UITree_addTreeChild(top, icon, 'leaf')\n"
                      "K.EventDispatcher_addEventListener(leaf, top, REFRESH)\n"
                      "K.EventDispatcher_addEventListener(leaf, top, SELECTED)\n"
                      "listen(top, 'top', REFRESH)\n"
                      "event = U.UITreeEvent(leaf)\n"
                      "K.EventDispatcher_dispatchEventNoDelete(leaf, event, REFRESH)\n"
                      "K.EventDispatcher_dispatchEventNoDelete(leaf, event, REFRESH)\n"
                      "K.EventDispatcher_dispatchEventNoDelete(leaf, event, SELECTED)"),
        "");
    // Two layout sends with one answer each make 2. An answer for every registration would give
    // more, and an event answered only once in its life would give 1.
    EXPECT_EQ(lua.number("count('top', REFRESH)"), 2);
    EXPECT_EQ(lua.wordOf("U.UITree_getSelectedNode(top)"), lua.wordOf("leaf"));
}

// Every child of a screen entity is a screen entity: a scene entity offered to a window is
// refused with one log line (before, the window's press took it for a screen entity), and the
// window goes on focusing its first focusable child.
TEST_F(UIScript, AWindowRefusesASceneEntityAsAChild)
{
    // The window's own parts are counted first, so that the test need not know how many there are.
    ASSERT_EQ(lua.run("window = U.UIWindow('', 28, 5)\n"
                      "children = K.Entity_getNumChildren(window)\n"
                      "mesh = K.SceneMesh('x')"),
        "");
    testing::internal::CaptureStderr();
    ASSERT_EQ(lua.run("K.Entity_addChild(window, mesh)"), "");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "ScreenEntity: refused a child that is not a screen entity\n");
    // The press goes straight to the window's handler, which looks through its children for one to
    // focus; this is the walk that a child of another kind would upset.
    ASSERT_EQ(lua.run("field = U.UITextInput(false, 20, 10); K.Entity_addChild(window, field)\n"
                      "U.UIWindow_onMouseDown(window, 15, 17)"),
        "");
    // The one child gained is the field. The mesh has no parent, so the refusal left no half-made
    // link on its side either.
    lua.expectAll({
        {"K.Entity_getNumChildren(window) == children + 1", "true"},
        {"K.Entity_getParentEntity(mesh)", "nil"},
        {"K.ScreenEntity_get_hasFocus(field)", "true"},
    });
    // Since the window never took the mesh, the script has to delete it itself.
    ASSERT_EQ(lua.run("K.delete_SceneMesh(mesh); U.delete_UIWindow(window)"), "");
}

// A sizer that owns its children deletes its panes in the order they were put in.
TEST_F(UIScript, AnOwningSizerDeletesItsPanesInTheOrderTheyCameIn)
{
    // This replaces the shared `__handleEvent` for the test: each pane gets a watcher table of its
    // own, and the handler adds that table's name to `order`. The table `watchers` keeps the
    // watchers from being collected. The panes themselves have no lasting handle, so the
    // collections leave them to the sizer alone.
    ASSERT_EQ(lua.run("order, watchers = {}, {}\n"
                      "function __handleEvent(object) order[#order + 1] = object.name end\n"
                      "function pane(name)\n"
                      "  local e, watcher = U.UIElement(), {name = name}\n"
                      "  watcher.__ptr = K.EventHandler(watcher); watchers[#watchers + 1] = watcher\n"
                      "  K.EventDispatcher_addEventListener(e, watcher.__ptr, 259)\n"
                      "  return e\n"
                      "end\n"
                      "sizer = U.UIVSizer(200, 200, 80, true); K.Entity_set_ownsChildren(sizer, true)\n"
                      "U.UIVSizer_addBottomChild(sizer, pane('bottom')); U.UIVSizer_addTopChild(sizer, pane('top'))\n"
                      "collectgarbage(); collectgarbage()\n"
                      "U.delete_UIVSizer(sizer)"),
        "");
    // The bottom pane was added first and goes first, so the order is that of adding and not that
    // of the layout from top to bottom.
    EXPECT_EQ(lua.compare("table.concat(order, ',')", "'bottom,top'"), "ok");
    // The handlers are deleted only after the sizer, because the panes report to them as they go.
    ASSERT_EQ(lua.run("for _, watcher in ipairs(watchers) do K.delete_EventHandler(watcher.__ptr) end"), "");
}

} // namespace
