#pragma once

#include "KorvUIElement.h"
#include "KorvWatchedOwned.h"
#include "OSBasics.h"

namespace Korvid {

class ScreenImage;
class ScreenLabel;
class ScreenShape;

// One row of a file dialog's listing or sidebar: a translucent black bar that takes the
// presses, an icon (place, folder or file) and the entry's name, greyed when the row
// cannot be selected. The row deletes its parts with itself; without its bar it takes no
// presses.
class UIFileDialogEntry : public UIElement {
public:
    UIFileDialogEntry(OSFileEntry entry, bool canSelect, int rowWidth, bool isPlace);
    ~UIFileDialogEntry() override;

    // The selected look (black, alpha 0.5) and the plain one (alpha 0.1).
    void Select();
    void Deselect();

    bool canSelect;
    WatchedOwned<ScreenShape> background;
    WatchedOwned<ScreenLabel> label;
    OSFileEntry fileEntry;
    WatchedOwned<ScreenImage> icon;
};

} // namespace Korvid
