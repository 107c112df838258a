#pragma once

#include "KorvUIElement.h"
#include "KorvWatched.h"
#include "KorvWatchedOwned.h"

#include <memory>
#include <vector>

namespace Korvid {

class ScreenImage;
class ScreenLabel;
class UIBox;
class UIComboBoxItem;
class UIGlobalMenu;
class UIMenu;

// A drop-down list: a skinned box showing the selected item's label with an arrow at its
// right. A press on the box or the arrow opens a menu of the items through the global menu
// holder; choosing an option selects its item and reports UIEVENT_CHANGE. Once the holder is
// deleted, presses open nothing.
class UIComboBox : public UIElement {
public:
    UIComboBox(UIGlobalMenu* globalMenu, double comboWidth);
    // Deletes every item still listed; leaves an open menu to the holder.
    ~UIComboBox() override;

    // Appends an item and returns its index.
    int addComboItem(const String& itemLabel, void* data);
    int addComboItem(const String& itemLabel);
    // Deletes the items and leaves the selected index and the shown text as they are. A menu
    // of the items still open chooses nothing.
    void clearItems();
    unsigned int getNumItems() const { return static_cast<unsigned int>(items.size()); }
    // Null for an index not below getNumItems().
    UIComboBoxItem* getItemAtIndex(unsigned int index) const;
    // -1 before any selection.
    int getSelectedIndex() const { return selectedIndex; }
    // Null when the selected index is not in the list.
    UIComboBoxItem* getSelectedItem() const;
    // Selects an item in the list and reports UIEVENT_CHANGE, also when it was selected
    // already; an index out of range changes nothing.
    void setSelectedIndex(unsigned int index);
    // Opens a new menu one box height above the box, closing whatever menu was open.
    void toggleDropDown();
    // The text shown in the box; empty once its label is gone.
    String getSelectionText() const;

    void handleEvent(Event* event) override;

private:
    void selectItem(unsigned int index);
    void forgetMenu();

    // The menu opened last, until the holder deletes it; the holder is the script's.
    Watched<UIMenu> menu;
    Watched<UIGlobalMenu> globalMenu;
    std::vector<std::unique_ptr<UIComboBoxItem>> items;
    int selectedIndex = -1;
    WatchedOwned<ScreenLabel> selectionLabel;
    double boxHeight;
    WatchedOwned<UIBox> backgroundBox;
    WatchedOwned<ScreenImage> arrowImage;
};

} // namespace Korvid
