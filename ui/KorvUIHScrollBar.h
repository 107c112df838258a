#pragma once

#include "KorvUIScrollBar.h"

namespace Korvid {

// The horizontal scroll bar: the handle's x carries the value. Its hit rectangle stays
// the screen entity's default.
class UIHScrollBar : public UIScrollBar {
public:
    // initialRatio is the handle's length as a fraction of the width (above 1 taken as 1).
    UIHScrollBar(double width, double height, double initialRatio);
};

} // namespace Korvid
