#pragma once

#include "KorvUIElement.h"
#include "KorvWatchedOwned.h"

namespace Korvid {

class ScreenLabel;
class UIBox;

// The push button: a skin with a centred caption, a second skin shown while the button
// has the keyboard focus, a one-pixel pressed look, and a click (UIEVENT_CLICK) when the
// mouse is pressed and released on it without leaving it in between. Presses reach it through
// the normal skin: without that part it takes no clicks.
class UIButton : public UIElement {
public:
    UIButton(const String& text, double width, double height);
    ~UIButton() override;

    // Shows the focused skin while the button has the focus, the normal one otherwise.
    void Update() override;
    // Follows the presses, releases and moves on the normal skin.
    void handleEvent(Event* event) override;

private:
    void showPressed();
    void showReleased();

    double labelX;
    double labelY;
    WatchedOwned<UIBox> skinBox;
    WatchedOwned<UIBox> focusedSkinBox;
    WatchedOwned<ScreenLabel> captionLabel;
    bool pressed = false;
};

} // namespace Korvid
