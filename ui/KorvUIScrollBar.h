#pragma once

#include "KorvScreenEntity.h"
#include "KorvWatchedOwned.h"

namespace Korvid {

class UIBox;

// What the horizontal and the vertical scroll bar share: a skinned track with a skinned
// handle whose place along the bar is the value, 0 at the left or top end, 1 at the other.
// Every move of the handle (drag, track press, wheel, scrollTo, Scroll) only moves the
// handle; the next Update turns its position into the value and, when it moved, sends a
// plain EVENT_CHANGE from the bar. The track and the handle take input only while the
// bar's own processInputEvents is on, which its owner decides. Without its handle (deleted by
// someone else) the bar keeps its last value.
class UIScrollBar : public ScreenEntity {
public:
    ~UIScrollBar() override;

    // The value as the last Update left it.
    double getScrollValue() const { return scrollValue; }
    // Moves the handle to the fraction of the travel, unclamped until the next Update.
    void scrollTo(double value);
    // Moves the handle to the fraction scrollValue + amount; calls between two updates
    // do not add up.
    void Scroll(double amount);
    // The handle's length becomes newRatio times the bar's length (at least
    // minHandleSize); a ratio that is not finite counts as 1. An enabled bar pulls a
    // handle beyond the new end back to it.
    void setHandleRatio(double newRatio);

    // Turns the handle's position into the value and reports a move. With no travel at all
    // the value is 0 and the handle rests at the start.
    void Update() override;
    // Track presses step the handle; handle presses and releases drag it.
    void handleEvent(Event* event) override;

    // The smallest handle length; a new value holds from the next setHandleRatio.
    double minHandleSize;

protected:
    enum class Axis { Horizontal, Vertical };

    UIScrollBar(Axis axis, double barWidth, double barHeight, double initialRatio);

    // The handle's position along the bar; the last one seen once the handle is gone.
    double handlePosition() const;
    void setHandlePosition(double along);
    void setDragLimitsToTravel();

    Axis axis;
    double padding;
    double scrollValue = 0;
    double lastHandlePosition;
    double handleSize;
    double travel;
    WatchedOwned<UIBox> bgBox;
    WatchedOwned<UIBox> handleBox;

private:
    double length() const { return axis == Axis::Horizontal ? width : height; }
    void pressTrack(double along);
};

} // namespace Korvid
