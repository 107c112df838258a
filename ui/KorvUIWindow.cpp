/*
 * Assembles a framed window and routes the events of its parts through one handler. The title bar
 * starts and stops dragging, the close button runs the close path, and the end of a fade settles
 * visibility. Outer sizes are derived from the content size, and setOuterSize carries them to the
 * fields, the hitbox and the close button.
 */
#include "KorvUIWindow.h"

#include "KorvInputEvent.h"
#include "KorvScreenLabel.h"
#include "KorvScreenShape.h"
#include "KorvTween.h"
#include "KorvUIBox.h"
#include "KorvUIEvent.h"
#include "KorvUIImageButton.h"
#include "KorvUITheme.h"

namespace Korvid {

namespace {
// The single-precision 0.01 s of a fade.
constexpr double FADE_SECONDS = static_cast<double>(0.01f);
} // namespace

UIWindow::UIWindow(String caption, double contentWidth, double contentHeight)
{
    setSnapToPixels(true);
    const String fontName = UITheme::text("uiWindowTitleFont");
    const int fontSize = UITheme::fontSize("uiWindowTitleFontSize");
    const UISkinInsets insets = UITheme::skinInsets("uiWindowSkin");
    padding = UITheme::number("uiWindowSkinPadding");
    topPadding = insets.top;
    // Padding counts on both sides but the top inset only once: content of 200 by 100 with padding
    // 8 and inset 24 gives 216 by 124.
    const double outerWidth = contentWidth + 2 * padding;
    const double outerHeight = contentHeight + topPadding;

    frameBox = new UIBox(
        UITheme::text("uiWindowSkin"), insets.top, insets.right, insets.bottom, insets.left, outerWidth, outerHeight);
    addChild(frameBox);

    titleBar = new ScreenShape(SHAPE_RECT, outerWidth, UITheme::number("uiWindowTitleBarHeight"));
    titleBar->setPosition(0, UITheme::number("uiWindowTitleBarOffset"));
    // Alpha 0 keeps the bar unseen; it is there to receive the mouse.
    titleBar->setColor(Color(0.0, 0.0, 0.0, 0.0));
    titleBar->setPositionMode(POSITION_TOPLEFT);
    titleBar->processInputEvents = true;
    addChild(titleBar);

    captionLabel = new ScreenLabel(caption, fontSize, fontName, 0, false);
    const double titleY = UITheme::number("uiWindowTitleY");
    captionLabel->setPosition(UITheme::number("uiWindowTitleX"), titleY);
    addChild(captionLabel);
    captionLabel->setColor(UITheme::color("uiWindowFontColor"));

    closeButton = new UIImageButton(UITheme::text("uiWindowCloseIcon"));
    addChild(closeButton);
    closeIconX = UITheme::number("uiCloseIconX");
    closeIconY = UITheme::number("uiCloseIconY");

    // The outside release is included so that a drag also ends when the button comes up off the
    // bar.
    for (int code : {EVENT_MOUSEUP, EVENT_MOUSEUP_OUTSIDE, EVENT_MOUSEDOWN})
        titleBar->addEventListener(this, code);
    closeButton->addEventListener(this, UIEVENT_CLICK);

    // Must follow the creation of the close button and the reading of its offsets, since placing
    // the button uses both.
    setOuterSize(outerWidth, outerHeight);
    focusable = true;
    blockMouseInput = true;
    processInputEvents = true;
}

// Each part takes itself out of the child list as it goes, so ownsChildren deletes none twice.
UIWindow::~UIWindow()
{
    announceEnd();
}

void UIWindow::setOuterSize(double outerWidth, double outerHeight)
{
    width = outerWidth;
    height = outerHeight;
    setHitbox(outerWidth, outerHeight);
    placeCloseButton();
}

void UIWindow::placeCloseButton()
{
    // Aligned to the right edge: width 216, a button 16 wide and closeIconX 6 give x = 194.
    if (closeButton)
        closeButton->setPosition(width - closeButton->getWidth() - closeIconX, closeIconY);
}

void UIWindow::startFade(double from, double to)
{
    // The tween writes to color.a through a pointer into this window. As fadeTween now holds the
    // new tween, a completion from an earlier one fails the source test in handleEvent.
    fadeTween.reset(new Tween(&color.a, Tween::EASE_INQUAD, from, to, FADE_SECONDS, false, true));
    fadeTween->addEventListener(this, EVENT_COMPLETE);
}

void UIWindow::showWindow()
{
    visible = true;
    enabled = true;
    // Cleared so that the end of this fade leaves the window shown, even if a fade out was under
    // way.
    fadingOut = false;
    startFade(0.0, 1.0);
}

void UIWindow::hideWindow()
{
    fadingOut = true;
    startFade(1.0, 0.0);
}

void UIWindow::setWindowSize(double contentWidth, double contentHeight)
{
    const double outerWidth = contentWidth + 2 * padding;
    const double outerHeight = contentHeight + topPadding;
    if (frameBox)
        frameBox->resizeBox(outerWidth, outerHeight);
    setOuterSize(outerWidth, outerHeight);
    dirtyMatrix(true);
}

void UIWindow::setWindowCaption(String caption)
{
    if (captionLabel)
        captionLabel->setText(caption);
}

void UIWindow::onClose() {}

bool UIWindow::close()
{
    // onClose or a listener may delete the window. The watcher then turns null, and the dispatch
    // is skipped instead of running on a dead object.
    const Watched<UIWindow> self(this);
    onClose();
    return self && dispatchOwnEvent(new UIEvent(), UIEVENT_CLOSE);
}

void UIWindow::handleEvent(Event* event)
{
    const EventDispatcher* source = event->getDispatcher();
    const int code = event->getEventCode();
    if (source == titleBar) {
        const InputEvent* input = InputEvent::of(event);
        if (code == EVENT_MOUSEDOWN && input) {
            const Vector2 grab = input->getMousePosition();
            startDrag(grab.x, grab.y);
        } else if (code == EVENT_MOUSEUP || code == EVENT_MOUSEUP_OUTSIDE) {
            stopDrag();
        }
    }
    // False from close() means the window is gone, so return before fadeTween or any other member
    // is touched.
    if (source == closeButton && code == UIEVENT_CLICK && !close())
        return;
    if (fadeTween && source == fadeTween && code == EVENT_COMPLETE) {
        if (fadingOut) {
            visible = false;
            enabled = false;
        }
        // The tween manager deletes it after this delivery.
        fadeTween.release();
    }
}

void UIWindow::onMouseDown(double, double)
{
    // Later presses leave the focus where it is instead of moving it back to the first child.
    if (hasFocus)
        return;
    hasFocus = true;
    for (unsigned i = 0; i < getNumChildren(); ++i) {
        auto* child = static_cast<ScreenEntity*>(getChildAtIndex(i));
        if (child && child->isFocusable()) {
            focusChild(child);
            return;
        }
    }
}

void UIWindow::onKeyDown(KorvKEY key, char16_t)
{
    // Tab needs the window to have focus; Escape depends on closeOnEscape alone.
    if (key == KEY_TAB && hasFocus)
        focusNextChild();
    else if (key == KEY_ESCAPE && closeOnEscape)
        close();
}

void UIWindow::onLoseFocus() {}

} // namespace Korvid
