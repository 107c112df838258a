#pragma once

#include "KorvUIElement.h"
#include "KorvWatchedOwned.h"

#include <vector>

namespace Korvid {

class CoreInput;
class UIBox;
class UIMenuItem;

// An open popup list: lights the row under the mouse and reports the next press or
// release anywhere as ok (UIEVENT_OK, a row is lit) or cancel (UIEVENT_CANCEL), and Escape
// as cancel. Presses and releases before its first Update are ignored. A row someone else
// deleted keeps its place in the list, empty: choosing it chooses nothing.
class UIMenu : public UIElement {
public:
    explicit UIMenu(double menuWidth);
    ~UIMenu() override;

    // Appends a row and returns it; the menu owns it.
    UIMenuItem* addOption(String label, String _id, void* data);
    // The lit row; a row index before the first gives the first, past the last the last;
    // null without rows or when that row was deleted.
    UIMenuItem* getSelectedItem() const;

    void handleEvent(Event* event) override;
    // Clears ignoreClicks.
    void Update() override;

private:
    // Lights the row under the point; without the selector nothing is ever lit.
    void trackMouse(double y);
    bool isRowLit() const;
    void handleInput(Event* event);

    double menuItemHeight;
    double menuWidth;
    double selectorPadding;
    double nextItemY = 0;
    int selectedIndex = 0;
    // Holds the rows and takes the mouse moves.
    WatchedOwned<UIBox> menuBg;
    WatchedOwned<UIBox> selectorBox;
    double paddingX;
    double paddingY;
    bool ignoreClicks = true;
    std::vector<WatchedOwned<UIMenuItem>> items;
    // The hub's input state, only compared with the sources of events.
    const CoreInput* coreInput;
};

} // namespace Korvid
