#pragma once

#include "KorvFollowed.h"
#include "KorvUIElement.h"
#include "KorvWatched.h"
#include "KorvWatchedOwned.h"

#include <vector>

namespace Korvid {

class ScreenShape;
class UIGlobalMenu;
class UIMenu;
class UIMenuBarEntry;

// A black strip 25 pixels high with a row of entries; pressing an entry opens its popup
// through the global menu holder, and moving over another entry while a popup is open
// switches to that entry's. A chosen item's code is kept and reported (UIEVENT_OK). The
// bar deletes its entries; one someone else deleted is left out. Once the holder is deleted,
// entries open nothing.
class UIMenuBar : public UIElement {
public:
    UIMenuBar(int width, UIGlobalMenu* globalMenu);
    ~UIMenuBar() override;

    // Appends an entry after the others, for the caller to fill with addItem.
    UIMenuBarEntry* addMenuBarEntry(String name);
    void showMenuForEntry(UIMenuBarEntry* entry);
    // The code of the item chosen last; empty until one is.
    String getSelectedItem() const { return selectedCode; }

    // Makes the strip width x 25; the height and the bar's own size stay.
    void Resize(double width, double height) override;
    void handleEvent(Event* event) override;

private:
    void closeCurrent();
    // The entry whose strip the dispatcher is; null when none.
    UIMenuBarEntry* entryOf(const EventDispatcher* dispatcher) const;

    // Closes the bar once the holder deletes its popup (or another widget replaces it).
    void menuEnded(UIMenu* menu);

    // The popup open for an entry, watched by menuWatch; the holder is the caller's.
    UIMenu* currentMenu = nullptr;
    Followed<&UIMenuBar::menuEnded> menuWatch{this};
    Watched<UIGlobalMenu> globalMenu;
    int nextEntryX = 0;
    String selectedCode;
    WatchedOwned<ScreenShape> menuBarBg;
    std::vector<WatchedOwned<UIMenuBarEntry>> entries;
    Watched<UIMenuBarEntry> currentEntry;
};

} // namespace Korvid
