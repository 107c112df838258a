#pragma once

#include "KorvUIElement.h"
#include "KorvWatchedOwned.h"

namespace Korvid {

class ScreenLabel;

// One row of a popup menu: a caption, the code by which the caller knows the row and the
// caller's data, which the row never looks at.
class UIMenuItem : public UIElement {
public:
    // The width is not used; the height centres the caption.
    UIMenuItem(String label, String _id, void* data, double itemWidth, double itemHeight);
    ~UIMenuItem() override;

    void* data;
    String label;
    String _id;

private:
    WatchedOwned<ScreenLabel> itemLabel;
};

} // namespace Korvid
