#include "KorvUIMenuBar.h"

#include "KorvInputEvent.h"
#include "KorvScreenShape.h"
#include "KorvUIDeferredDeletion.h"
#include "KorvUIEvent.h"
#include "KorvUIGlobalMenu.h"
#include "KorvUIMenu.h"
#include "KorvUIMenuBarEntry.h"
#include "KorvUIMenuItem.h"

namespace Korvid {

namespace {
constexpr double BAR_HEIGHT = 25;
constexpr double POPUP_WIDTH = 130;
} // namespace

UIMenuBar::UIMenuBar(int barWidth, UIGlobalMenu* globalMenu)
    : globalMenu(globalMenu)
{
    menuBarBg = new ScreenShape(SHAPE_RECT, static_cast<double>(barWidth), BAR_HEIGHT);
    addChild(menuBarBg);
    menuBarBg->setColor(Color(0.0, 0.0, 0.0, 1.0));
    menuBarBg->setPositionMode(POSITION_TOPLEFT);
}

UIMenuBar::~UIMenuBar()
{
    if (currentMenu)
        currentMenu->removeAllHandlersForListener(this);
    delete menuBarBg;
    for (UIMenuBarEntry* entry : entries)
        delete entry;
}

UIMenuBarEntry* UIMenuBar::addMenuBarEntry(String name)
{
    auto* entry = new UIMenuBarEntry(name);
    entries.push_back(entry);
    addChild(entry);
    entry->setPosition(nextEntryX, 0);
    nextEntryX = static_cast<int>(nextEntryX + entry->getWidth());
    for (int code : {EVENT_MOUSEDOWN, EVENT_MOUSEUP, EVENT_MOUSEUP_OUTSIDE, EVENT_MOUSEMOVE})
        entry->entryBg->addEventListener(this, code);
    return entry;
}

void UIMenuBar::showMenuForEntry(UIMenuBarEntry* entry)
{
    if (currentMenu)
        currentMenu->removeAllHandlersForListener(this);
    currentMenu = globalMenu->showMenu(entry->getPosition2D().x, BAR_HEIGHT, POPUP_WIDTH);
    for (int code : {int(UIEVENT_OK), int(UIEVENT_CANCEL), int(EVENT_DISPATCHER_DESTROYED)})
        currentMenu->addEventListener(this, code);
    for (const UIMenuBarEntryItem& item : entry->items)
        currentMenu->addOption(item.name, item.code, nullptr);
    if (currentEntry)
        currentEntry->Deselect();
    entry->Select();
    currentEntry = entry;
}

void UIMenuBar::closeCurrent()
{
    if (currentEntry)
        currentEntry->Deselect();
    currentEntry = nullptr;
    currentMenu = nullptr;
}

void UIMenuBar::Resize(double barWidth, double)
{
    menuBarBg->setShapeSize(barWidth, BAR_HEIGHT);
}

void UIMenuBar::handleEvent(Event* event)
{
    const int code = event->getEventCode();
    if (currentMenu && event->getDispatcher() == currentMenu) {
        if (code == UIEVENT_OK) {
            if (UIMenuItem* item = currentMenu->getSelectedItem())
                selectedCode = item->_id;
            UIDeferredDeletion::dispatchFrom(this, new UIEvent(), UIEVENT_OK);
        }
        // The holder may also delete the menu for a menu opened by another widget.
        if (code == UIEVENT_OK || code == UIEVENT_CANCEL || code == EVENT_DISPATCHER_DESTROYED)
            closeCurrent();
        return;
    }
    for (UIMenuBarEntry* entry : entries) {
        if (event->getDispatcher() != entry->entryBg)
            continue;
        if (code == EVENT_MOUSEDOWN || (code == EVENT_MOUSEMOVE && entry != currentEntry && currentMenu))
            showMenuForEntry(entry);
        return;
    }
}

} // namespace Korvid
