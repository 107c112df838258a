#pragma once

#include "KorvScreenEntity.h"
#include "KorvWatchedOwned.h"

namespace Korvid {

class UIMenu;

// Holds the one open popup menu: opens menus on request and retires the open one at the
// update after it reported ok or cancel. A menu replaced or hidden from a script's handler is
// deleted at the hub's next update (DeferredDeletion); the holder deletes an open menu when it
// goes. An open menu someone else deleted is no longer open.
class UIGlobalMenu : public ScreenEntity {
public:
    UIGlobalMenu();
    ~UIGlobalMenu() override;

    // Closes the open menu without an event and opens an empty one at (x, y). Null when the
    // holder went with the old menu (a listener of its end deleted it).
    UIMenu* showMenu(double x, double y, double menuWidth);
    // showMenu at the mouse position in window coordinates.
    UIMenu* showMenuAtMouse(double menuWidth);
    void hideMenu();
    UIMenu* getCurrentMenu() const { return currentMenu; }

    void handleEvent(Event* event) override;
    void Update() override;

    double defaultMenuWidth = 100;

protected:
    // The open menu ends with the holder.
    void leaveHoldersAtEnd() override;

private:
    bool willHideMenu = false;
    WatchedOwned<UIMenu> currentMenu;
};

} // namespace Korvid
