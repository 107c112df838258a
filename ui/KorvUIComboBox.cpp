/*
 * Shows the selected item's label in a box and lets the user pick another from a menu. A press
 * reaches toggleDropDown(), which asks the global holder for a menu and adds one option per item,
 * with the item's index as its id. The menu's UIEVENT_OK comes back to handleEvent(), which turns
 * that id into an index again and selects the item. The box only watches the menu, which belongs
 * to the holder, and stops listening to it when it is finished or its items go.
 */
#include "KorvUIComboBox.h"

#include "KorvInputEvent.h"
#include "KorvScreenImage.h"
#include "KorvScreenLabel.h"
#include "KorvUIBox.h"
#include "KorvUIComboBoxItem.h"
#include "KorvUIEvent.h"
#include "KorvUIGlobalMenu.h"
#include "KorvUIMenu.h"
#include "KorvUIMenuItem.h"
#include "KorvUITheme.h"

#include <cmath>
#include <cstdlib>

namespace Korvid {

UIComboBox::UIComboBox(UIGlobalMenu* globalMenu, double comboWidth)
    : globalMenu(globalMenu)
{
    const String fontName = UITheme::text("uiComboBoxFont");
    const int fontSize = UITheme::fontSize("uiComboBoxFontSize");
    const String dropdownFile = UITheme::text("uiComboBoxDropdownImage");
    const String bgFile = UITheme::text("uiComboBoxBgImage");
    const UISkinInsets bgInsets = UITheme::skinInsets("uiComboBoxBg");
    const double textOffsetX = UITheme::number("uiComboBoxTextOffsetX");
    const double textOffsetY = UITheme::number("uiComboBoxTextOffsetY");
    const double dropX = UITheme::number("uiComboBoxDropX");
    const double dropY = UITheme::number("uiComboBoxDropY");

    arrowImage = new ScreenImage(dropdownFile);
    arrowImage->setPosition(comboWidth - arrowImage->getWidth() - dropX, dropY);
    boxHeight = UITheme::number("uiComboBoxHeight");
    backgroundBox =
        new UIBox(bgFile, bgInsets.top, bgInsets.right, bgInsets.bottom, bgInsets.left, comboWidth, boxHeight);
    addChild(backgroundBox);
    addChild(arrowImage);

    selectionLabel = new ScreenLabel("<None>", fontSize, fontName, 0, false);
    selectionLabel->positionAtBaseline = false;
    const double labelHeight = selectionLabel->getHeight();
    // Centres the label on the arrow's height and rounds down to a whole position: offset 2, arrow
    // height 20 and label height 12 give 2 + 10 - 6 = 6.
    selectionLabel->setPosition(
        textOffsetX, std::floor(textOffsetY + arrowImage->getHeight() * 0.5 - labelHeight * 0.5));
    addChild(selectionLabel);
    selectionLabel->setColor(UITheme::color("uiDefaultFontColor"));

    arrowImage->addEventListener(this, EVENT_MOUSEDOWN);
    arrowImage->processInputEvents = true;
    backgroundBox->addEventListener(this, EVENT_MOUSEDOWN);
    backgroundBox->processInputEvents = true;

    width = comboWidth;
    height = boxHeight;
}

UIComboBox::~UIComboBox()
{
    announceEnd();
}

int UIComboBox::addComboItem(const String& itemLabel, void* data)
{
    items.push_back(std::make_unique<UIComboBoxItem>(itemLabel, data));
    return static_cast<int>(items.size()) - 1;
}

int UIComboBox::addComboItem(const String& itemLabel)
{
    return addComboItem(itemLabel, nullptr);
}

void UIComboBox::clearItems()
{
    // Has to come with the clearing: the open menu's ids are indexes into the old list and could
    // pick a wrong item from a list filled anew.
    forgetMenu();
    items.clear();
}

UIComboBoxItem* UIComboBox::getItemAtIndex(unsigned int index) const
{
    return index < items.size() ? items[index].get() : nullptr;
}

UIComboBoxItem* UIComboBox::getSelectedItem() const
{
    // Before any selection, -1 becomes the largest unsigned value, which is beyond the list and so
    // gives null.
    return getItemAtIndex(static_cast<unsigned int>(selectedIndex));
}

void UIComboBox::setSelectedIndex(unsigned int index)
{
    if (index < items.size())
        selectItem(index);
}

String UIComboBox::getSelectionText() const
{
    return selectionLabel ? selectionLabel->getText() : String();
}

void UIComboBox::selectItem(unsigned int index)
{
    // Callers must pass an index within the list. Index and text are set before the report so that
    // listeners read the new selection, and nothing follows it because a listener may delete the
    // box.
    selectedIndex = static_cast<int>(index);
    if (selectionLabel)
        selectionLabel->setText(items[index]->label);
    dispatchOwnEvent(new UIEvent(), UIEVENT_CHANGE);
}

void UIComboBox::toggleDropDown()
{
    // Stops listening to the previous menu first, so that its closing cannot select anything.
    forgetMenu();
    if (!globalMenu)
        return;
    const Vector2 screenPosition = getScreenPosition();
    // Opening deletes the menu open before, whose listeners may delete this box.
    const Watched<UIComboBox> self(this);
    UIMenu* opened = globalMenu->showMenu(screenPosition.x, screenPosition.y - height, width);
    if (!self || !opened)
        return;
    for (size_t index = 0; index < items.size(); ++index)
        opened->addOption(items[index]->label, String::IntToString(static_cast<int>(index)), nullptr);
    // The holder deletes the menu after its ok or cancel, or when another widget opens one.
    opened->addEventListener(this, UIEVENT_OK);
    menu = opened;
}

void UIComboBox::forgetMenu()
{
    // Only removes this box as a listener and drops the handle; deleting the menu is left to the
    // holder.
    if (menu)
        menu->removeAllHandlersForListener(this);
    menu.reset();
}

void UIComboBox::handleEvent(Event* event)
{
    const EventDispatcher* source = event->getDispatcher();
    if (menu && source == menu) {
        if (event->getEventType() == "UIEvent" && event->getEventCode() == UIEVENT_OK) {
            // Fetched before forgetMenu() clears the handle. The option itself stays usable, since
            // forgetting does not delete the menu.
            UIMenuItem* chosen = menu->getSelectedItem();
            // The menu is finished: a release before the holder retires it chooses nothing.
            forgetMenu();
            if (chosen)
                setSelectedIndex(static_cast<unsigned int>(std::atoi(chosen->_id.c_str())));
        }
        return;
    }
    if (event->getEventCode() == EVENT_MOUSEDOWN && (source == arrowImage || source == backgroundBox))
        toggleDropDown();
}

} // namespace Korvid
