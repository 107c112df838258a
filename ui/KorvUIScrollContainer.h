#pragma once

#include "KorvUIElement.h"
#include "KorvVector2.h"
#include "KorvWatched.h"
#include "KorvWatchedOwned.h"

namespace Korvid {

class UIHScrollBar;
class UIVScrollBar;

// Shows a larger entity, its content, clipped to a view of the container's own size and
// moved by a vertical and a horizontal scroll bar. The content stays its owner's; both
// bars always exist and are owned, a bar the container was built without stays disabled.
// The content follows the bars at their next update and the container then reports a
// plain EVENT_CHANGE. Only the vertical bar takes mouse input. A deleted content or bar is left
// out: the bars scroll nothing, a missing bar stays at 0.
class UIScrollContainer : public UIElement {
public:
    UIScrollContainer(ScreenEntity* content, bool hScroll, bool vScroll, double width, double height);
    ~UIScrollContainer() override;

    // Sets the handle ratios to view size over content size; a bar whose content fits
    // (a content size of 0 fits too) is disabled and scrolled to 0, else enabled.
    void setContentSize(double newWidth, double newHeight);
    Vector2 getContentSize() const { return Vector2(contentWidth, contentHeight); }
    // The vertical bar's width while it is enabled, else 0.
    double getVScrollWidth() const;
    // Clamps both to 0..1 and scrolls the horizontal bar, then the vertical one.
    void setScrollValue(double xScroll, double yScroll);
    // Steps in fractions of the bar's travel.
    void scrollHorizontal(double amount);
    void scrollVertical(double amount);

    // New view size: the vertical bar follows the right edge and the new height.
    void Resize(double newWidth, double newHeight) override;
    // Clips the content to the view.
    void Update() override;
    // Moves the content when a bar reports a change.
    void handleEvent(Event* event) override;
    // While the vertical bar is enabled, steps it one tick.
    void onMouseWheelUp(double x, double y) override;
    void onMouseWheelDown(double x, double y) override;

    UIVScrollBar* getVScrollBar() const { return vScrollBar; }
    UIHScrollBar* getHScrollBar() const { return hScrollBar; }
    ScreenEntity* getContent() const { return content; }

private:
    // Sets the handle ratio, then disables and rewinds a bar whose content fits and enables
    // it otherwise when the container was built with it.
    template <typename Bar>
    static void followRatio(Bar* bar, double ratio, bool built);

    double defaultScrollSize;
    double contentWidth = 0;
    double contentHeight = 0;
    Watched<ScreenEntity> content;
    bool hasHScrollBar;
    bool hasVScrollBar;
    WatchedOwned<UIVScrollBar> vScrollBar;
    WatchedOwned<UIHScrollBar> hScrollBar;
};

} // namespace Korvid
