#pragma once

#include "KorvUIScrollBar.h"

namespace Korvid {

// The vertical scroll bar: the handle's y carries the value; track presses step half a
// handle length, and the mouse wheel over the bar steps 5 units.
class UIVScrollBar : public UIScrollBar {
public:
    // initialRatio is the handle's length as a fraction of the height (above 1 taken as 1).
    UIVScrollBar(double width, double height, double initialRatio);

    // Moves the handle 5 units up or down, within the travel.
    void scrollUpOneTick();
    void scrollDownOneTick();
    void onMouseWheelUp(double x, double y) override;
    void onMouseWheelDown(double x, double y) override;

    // A new height for the bar and its track, placed anew; the handle and the value stay.
    void Resize(int newHeight);

private:
    static constexpr double TICK = 5;
};

} // namespace Korvid
