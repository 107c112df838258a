/*
 * Turns raw mouse and key events into a lit row and an answer. Moves over the background box reach
 * trackMouse, which shows or hides the selector and stores a row index; presses, releases and
 * Escape come from the core input and reach handleInput. The two paths meet in the selector's
 * visibility: a click means ok exactly while the selector shows, and getSelectedItem then turns
 * the stored index into a row.
 */
#include "KorvUIMenu.h"

#include "KorvCore.h"
#include "KorvCoreInput.h"
#include "KorvCoreServices.h"
#include "KorvInputEvent.h"
#include "KorvUIBox.h"
#include "KorvUIEvent.h"
#include "KorvUIMenuItem.h"
#include "KorvUITheme.h"

#include <algorithm>
#include <cmath>

namespace Korvid {

UIMenu::UIMenu(double menuWidth)
    : menuWidth(menuWidth)
{
    menuItemHeight = UITheme::number("uiMenuItemHeight");
    paddingX = UITheme::number("uiMenuPaddingX");
    paddingY = UITheme::number("uiMenuPaddingY");

    const String bgImage = UITheme::text("uiMenuBgImage");
    const UISkinInsets bgInsets = UITheme::skinInsets("uiMenuBg");
    menuBg =
        new UIBox(bgImage, bgInsets.top, bgInsets.right, bgInsets.bottom, bgInsets.left, menuWidth, menuItemHeight);
    menuBg->setPosition(0, 0);
    addChild(menuBg);

    const String selectorImage = UITheme::text("uiMenuSelectorBgImage");
    const UISkinInsets selectorInsets = UITheme::skinInsets("uiMenuSelectorBg");
    menuBg->blockMouseInput = true;
    selectorPadding = UITheme::number("uiMenuSelectorPadding");
    selectorBox = new UIBox(selectorImage, selectorInsets.top, selectorInsets.right, selectorInsets.bottom,
        selectorInsets.left, menuWidth - 2 * paddingX, menuItemHeight + 2 * selectorPadding);
    menuBg->addChild(selectorBox);
    selectorBox->blockMouseInput = true;
    selectorBox->visible = false;

    for (int code : {EVENT_MOUSEMOVE, EVENT_MOUSEDOWN, EVENT_MOUSEOUT})
        menuBg->addEventListener(this, code);
    menuBg->processInputEvents = true;
    CoreInput* input = CoreServices::getInstance()->getCore()->getInput();
    for (int code : {EVENT_MOUSEDOWN, EVENT_MOUSEUP, EVENT_KEYDOWN})
        input->addEventListener(this, code);
    coreInput = input;

    width = menuWidth;
    height = menuItemHeight;
}

UIMenu::~UIMenu()
{
    // Called from the destructor's body because the members, among them the boxes and rows, are
    // still alive here and are destroyed only afterwards.
    announceEnd();
}

UIMenuItem* UIMenu::addOption(String label, String _id, void* data)
{
    auto* item = new UIMenuItem(label, _id, data, menuWidth, menuItemHeight);
    items.emplace_back(item);
    if (menuBg)
        menuBg->addChild(item);
    else
        addChild(item);
    // The row takes the current offset before it grows. With a row height of 20 and paddingY 5,
    // the first two rows sit at 5 and 25, and the box ends up 2 * 20 + 2 * 5 = 50 high.
    item->setPosition(0, paddingY + nextItemY);
    nextItemY += menuItemHeight;
    if (menuBg)
        menuBg->resizeBox(menuWidth, nextItemY + 2 * paddingY);
    return item;
}

UIMenuItem* UIMenu::getSelectedItem() const
{
    if (items.empty())
        return nullptr;
    // The empty case must be gone by now: last would be -1, and std::clamp is undefined when its
    // upper bound lies below the lower one.
    const int last = static_cast<int>(items.size()) - 1;
    return items[static_cast<size_t>(std::clamp(selectedIndex, 0, last))];
}

// With a row height of 20, paddingY 4 and selectorPadding 2, a y of 50 gives (50 - 2 - 4) / 20 =
// 2.2, so row 2, and the selector goes to 2 * 20 + 4 - 2 = 42.
void UIMenu::trackMouse(double y)
{
    // A row height of 0 gives no finite index: nothing is lit.
    const double row = std::floor((y - selectorPadding - paddingY) / menuItemHeight);
    const bool onRow = std::isfinite(row) && row >= 0 && row < static_cast<double>(items.size());
    if (!selectorBox)
        return;
    selectorBox->visible = onRow;
    if (!std::isfinite(row))
        return;
    // Bounded before the cast because converting a double outside the range of int is undefined.
    // The index is stored even when it lies off the rows, so readers must clamp it.
    selectedIndex = static_cast<int>(std::max(std::min(row, 1e9), -1e9));
    if (onRow)
        selectorBox->setPosition(paddingX, selectedIndex * menuItemHeight + paddingY - selectorPadding);
}

void UIMenu::handleInput(Event* event)
{
    const int code = event->getEventCode();
    if (code == EVENT_KEYDOWN) {
        const InputEvent* key = InputEvent::of(event);
        if (key && key->getKey() == KEY_ESCAPE)
            dispatchOwnEvent(new UIEvent(), UIEVENT_CANCEL);
        return;
    }
    if ((code == EVENT_MOUSEDOWN || code == EVENT_MOUSEUP) && !ignoreClicks)
        dispatchOwnEvent(new UIEvent(), isRowLit() ? UIEVENT_OK : UIEVENT_CANCEL);
}

void UIMenu::handleEvent(Event* event)
{
    // The source is checked before the code because a press over the menu can arrive both from the
    // core input and from menuBg. Only the first is answered; the second matches no branch below.
    if (event->getDispatcher() == coreInput) {
        handleInput(event);
        return;
    }
    if (event->getDispatcher() != menuBg)
        return;
    const InputEvent* input = InputEvent::of(event);
    if (event->getEventCode() == EVENT_MOUSEMOVE && input)
        trackMouse(input->getMousePosition().y);
    else if (event->getEventCode() == EVENT_MOUSEOUT && selectorBox)
        selectorBox->visible = false;
}

bool UIMenu::isRowLit() const
{
    return selectorBox && selectorBox->visible;
}

void UIMenu::Update()
{
    // The press that opens a menu could otherwise still reach handleInput and cancel the menu at
    // once.
    ignoreClicks = false;
}

} // namespace Korvid
