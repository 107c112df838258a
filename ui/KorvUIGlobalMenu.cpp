/*
 * Keeps at most one popup menu and separates its report from its removal. handleEvent only sets
 * willHideMenu when the menu reports ok or cancel, and Update then calls hideMenu. showMenu hides
 * the old menu before it makes a new one.
 */
#include "KorvUIGlobalMenu.h"

#include "KorvCore.h"
#include "KorvCoreInput.h"
#include "KorvCoreServices.h"
#include "KorvDeferredDeletion.h"
#include "KorvUIEvent.h"
#include "KorvUIMenu.h"

namespace Korvid {

UIGlobalMenu::UIGlobalMenu()
{
    processInputEvents = true;
}

UIGlobalMenu::~UIGlobalMenu()
{
    announceEnd();
}

void UIGlobalMenu::leaveHoldersAtEnd()
{
    hideMenu();
    ScreenEntity::leaveHoldersAtEnd();
}

UIMenu* UIGlobalMenu::showMenu(double x, double y, double menuWidth)
{
    // Listeners of the old menu's end may delete this holder.
    const Watched<UIGlobalMenu> self(this);
    hideMenu();
    if (!self)
        return nullptr;
    auto* menu = new UIMenu(menuWidth);
    menu->addEventListener(this, UIEVENT_OK);
    menu->addEventListener(this, UIEVENT_CANCEL);
    addChild(menu);
    menu->setPosition(x, y);
    currentMenu = menu;
    return menu;
}

UIMenu* UIGlobalMenu::showMenuAtMouse(double menuWidth)
{
    const Vector2 mouse = CoreServices::getInstance()->getCore()->getInput()->getMousePosition();
    return showMenu(mouse.x, mouse.y, menuWidth);
}

void UIGlobalMenu::hideMenu()
{
    // Cleared even when no menu is open, so an old request cannot close a menu opened later.
    willHideMenu = false;
    if (!currentMenu)
        return;
    // Released before the deletion, so code reached by the menu's end finds no open menu here.
    UIMenu* menu = currentMenu.release();
    // A menu waiting for deletion can no longer set willHideMenu against its successor.
    menu->removeAllHandlersForListener(this);
    // The menu may be the one whose event a script's handler hears.
    DeferredDeletion::deleteNowOrLater(menu);
}

void UIGlobalMenu::handleEvent(Event* event)
{
    if (!currentMenu || event->getDispatcher() != currentMenu || event->getEventType() != "UIEvent")
        return;
    if (event->getEventCode() == UIEVENT_OK || event->getEventCode() == UIEVENT_CANCEL)
        willHideMenu = true;
}

void UIGlobalMenu::Update()
{
    if (willHideMenu)
        hideMenu();
}

} // namespace Korvid
