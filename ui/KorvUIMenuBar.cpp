/*
 * Connects the strips of the entries with the popup that the holder opens. A press or move is
 * traced to its entry by entryOf, showMenuForEntry opens and fills the popup and listens to it,
 * and the popup's answer returns to handleEvent, which keeps the code and closes. currentMenu and
 * menuWatch are set and cleared together, so that the plain pointer does not outlive the popup it
 * names.
 */
#include "KorvUIMenuBar.h"

#include "KorvInputEvent.h"
#include "KorvScreenShape.h"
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
    announceEnd();
}

UIMenuBarEntry* UIMenuBar::addMenuBarEntry(String name)
{
    auto* entry = new UIMenuBarEntry(name);
    entries.emplace_back(entry);
    addChild(entry);
    entry->setPosition(nextEntryX, 0);
    // The sum is cut to a whole number: an entry 42.6 wide at 60 puts the next one at 102.
    nextEntryX = static_cast<int>(nextEntryX + entry->getWidth());
    for (int code : {EVENT_MOUSEDOWN, EVENT_MOUSEUP, EVENT_MOUSEUP_OUTSIDE, EVENT_MOUSEMOVE})
        entry->entryBg->addEventListener(this, code);
    return entry;
}

void UIMenuBar::showMenuForEntry(UIMenuBarEntry* entry)
{
    // The old popup is let go before the holder replaces it; otherwise its end would reach
    // menuEnded and close the bar in the middle of the switch.
    if (currentMenu)
        currentMenu->removeAllHandlersForListener(this);
    menuWatch.clear();
    currentMenu = nullptr;
    if (!globalMenu || !entry)
        return;
    // Opening deletes the menu open before, whose listeners may delete this bar or the entry.
    const Watched<UIMenuBar> self(this);
    const Watched<UIMenuBarEntry> shown(entry);
    UIMenu* opened = globalMenu->showMenu(entry->getPosition2D().x, BAR_HEIGHT, POPUP_WIDTH);
    if (!self || !shown || !opened)
        return;
    for (int code : {UIEVENT_OK, UIEVENT_CANCEL})
        opened->addEventListener(this, code);
    // The item's code becomes the row's _id, which handleEvent reads back when the row is chosen.
    for (const UIMenuBarEntryItem& item : entry->items)
        opened->addOption(item.name, item.code, nullptr);
    currentMenu = opened;
    menuWatch.watch(opened);
    // Deselect comes before Select because both may concern the same entry; the other way round
    // its highlight would end up hidden.
    if (currentEntry)
        currentEntry->Deselect();
    entry->Select();
    currentEntry = entry;
}

void UIMenuBar::closeCurrent()
{
    if (currentEntry)
        currentEntry->Deselect();
    currentEntry.reset();
    menuWatch.clear();
    currentMenu = nullptr;
}

void UIMenuBar::menuEnded(UIMenu*)
{
    closeCurrent();
}

void UIMenuBar::Resize(double barWidth, double)
{
    if (menuBarBg)
        menuBarBg->setShapeSize(barWidth, BAR_HEIGHT);
}

UIMenuBarEntry* UIMenuBar::entryOf(const EventDispatcher* dispatcher) const
{
    for (const WatchedOwned<UIMenuBarEntry>& entry : entries) {
        // The test for a missing strip keeps a null dispatcher from matching an entry whose strip
        // is gone.
        if (entry && entry->entryBg && dispatcher == entry->entryBg)
            return entry;
    }
    return nullptr;
}

void UIMenuBar::handleEvent(Event* event)
{
    const int code = event->getEventCode();
    if (currentMenu && event->getDispatcher() == currentMenu) {
        if (code != UIEVENT_OK && code != UIEVENT_CANCEL)
            return;
        const bool chosen = code == UIEVENT_OK;
        if (chosen) {
            if (UIMenuItem* item = currentMenu->getSelectedItem())
                selectedCode = item->_id;
        }
        // The code is copied before this call, which forgets the popup, and the event goes out
        // after it, so a listener finds the bar already closed and can open another popup.
        closeCurrent();
        if (chosen)
            dispatchOwnEvent(new UIEvent(), UIEVENT_OK);
        return;
    }
    UIMenuBarEntry* entry = entryOf(event->getDispatcher());
    // A move counts only while a popup is open and only over a different entry; without the second
    // test every move over the open entry would build its popup anew.
    if (entry && (code == EVENT_MOUSEDOWN || (code == EVENT_MOUSEMOVE && entry != currentEntry && currentMenu)))
        showMenuForEntry(entry);
}

} // namespace Korvid
