#pragma once

#include "KorvUIElement.h"
#include "KorvWatchedOwned.h"

namespace Korvid {

class ScreenImage;
class ScreenShape;

// A button drawn as one image, without caption or theme: it darkens under the mouse and
// while pressed, and reports a click (UIEVENT_CLICK) for a press and release on it.
class UIImageButton : public UIElement {
public:
    explicit UIImageButton(String imageName);
    ~UIImageButton() override;

    // Follows the presses, releases and crossings of the input rectangle.
    void handleEvent(Event* event) override;

private:
    void tint(double grey);

    // Takes the presses: without it the button takes none.
    WatchedOwned<ScreenShape> buttonRect;
    WatchedOwned<ScreenImage> buttonImage;
    bool pressed = false;
};

} // namespace Korvid
