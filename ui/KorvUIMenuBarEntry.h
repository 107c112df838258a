#pragma once

#include "KorvUIElement.h"
#include "KorvWatchedOwned.h"

#include <vector>

namespace Korvid {

class ScreenLabel;
class ScreenShape;

// One row of a menu bar entry's popup, kept as a plain record until the popup opens.
struct UIMenuBarEntryItem {
    String name;
    String code;
};

// A named entry of the menu bar: its caption over a highlight strip that takes the mouse,
// and the items of its popup. Without its strip the entry takes no presses.
class UIMenuBarEntry : public UIElement {
public:
    explicit UIMenuBarEntry(String name);
    ~UIMenuBarEntry() override;

    void addItem(String name, String code);
    // Shows the highlight opaque or transparent.
    void Select();
    void Deselect();

    WatchedOwned<ScreenShape> entryBg;
    std::vector<UIMenuBarEntryItem> items;

private:
    WatchedOwned<ScreenLabel> entryLabel;
};

} // namespace Korvid
