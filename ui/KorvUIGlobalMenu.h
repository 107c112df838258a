#pragma once

#include "KorvScreenEntity.h"

namespace Korvid {

class UIMenu;

// Holds the one open popup menu: opens menus on request and retires the open one at the
// update after it reported ok or cancel. A menu replaced or hidden while events are being
// delivered is deleted after that delivery; the holder deletes an open menu when it goes.
class UIGlobalMenu : public ScreenEntity {
public:
    UIGlobalMenu();
    ~UIGlobalMenu() override;

    // Closes the open menu without an event and opens an empty one at (x, y).
    UIMenu* showMenu(double x, double y, double menuWidth);
    // showMenu at the mouse position in window coordinates.
    UIMenu* showMenuAtMouse(double menuWidth);
    void hideMenu();
    UIMenu* getCurrentMenu() const { return currentMenu; }

    void handleEvent(Event* event) override;
    void Update() override;

    double defaultMenuWidth = 100;

private:
    bool willHideMenu = false;
    UIMenu* currentMenu = nullptr;
};

} // namespace Korvid
