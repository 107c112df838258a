#pragma once

#include "KorvScreenEntity.h"
#include "KorvString.h"
#include "KorvWatchedOwned.h"

namespace Korvid {

class ScreenLabel;
class ScreenShape;
class Tween;
class UIBox;
class UIImageButton;

// The skinned window: a frame around a content area, a caption, a close button and a
// title bar that drags the window. It fades in and out, passes the focus among its
// focusable children with Tab and reports closing (UIEVENT_CLOSE) without hiding itself. A part
// someone else deleted is left out: without its title bar the window is not dragged, without its
// close button only Escape closes it.
class UIWindow : public ScreenEntity {
public:
    UIWindow(String caption, double width, double height);
    ~UIWindow() override;

    // Fade in (shown and enabled at once) and fade out (hidden when the fade completes).
    void showWindow();
    void hideWindow();
    // A new content size with the current padding; the title bar keeps its first width.
    void setWindowSize(double width, double height);
    void setWindowCaption(String caption);

    // Called when the close button or Escape closes the window, before the close event.
    virtual void onClose();

    void handleEvent(Event* event) override;
    // The first press gives the focus to the first focusable child.
    void onMouseDown(double x, double y) override;
    // Tab cycles the focus among the children; Escape closes when closeOnEscape is on.
    void onKeyDown(KorvKEY key, char16_t charCode) override;
    void onLoseFocus() override;

    double padding;
    double topPadding;
    bool closeOnEscape = false;
    double closeIconX;
    double closeIconY;

protected:
    WatchedOwned<ScreenLabel> captionLabel;
    // The tween manager deletes it once it completes.
    WatchedOwned<Tween> fadeTween;
    WatchedOwned<UIImageButton> closeButton;
    WatchedOwned<UIBox> frameBox;
    WatchedOwned<ScreenShape> titleBar;
    bool fadingOut = false;

private:
    // Answers whether the window is still there once the listeners ran.
    bool close();
    void startFade(double from, double to);
    void setOuterSize(double outerWidth, double outerHeight);
    void placeCloseButton();
};

} // namespace Korvid
