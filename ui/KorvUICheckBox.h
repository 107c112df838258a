#pragma once

#include "KorvUIElement.h"
#include "KorvWatchedOwned.h"

namespace Korvid {

class ScreenImage;
class ScreenLabel;

// A two-state box: a checked and an unchecked image with a caption to their right. A
// press on the box or on the caption toggles it and reports UIEVENT_CHANGE.
class UICheckBox : public UIElement {
public:
    UICheckBox(const String& caption, bool checked);
    ~UICheckBox() override;

    bool isChecked() const { return checked; }
    // Sets the state and the images; reports nothing.
    void setChecked(bool value);
    // Toggles the state and reports UIEVENT_CHANGE.
    void changeCheck();
    // A copy of the caption's text; empty once the caption is gone.
    String getCaptionLabel() const;

    // Toggles on a press on the unchecked image (hidden or not) or on the caption.
    void handleEvent(Event* event) override;

private:
    bool checked;
    WatchedOwned<ScreenLabel> captionLabel;
    WatchedOwned<ScreenImage> checkedImage;
    WatchedOwned<ScreenImage> uncheckedImage;
};

} // namespace Korvid
