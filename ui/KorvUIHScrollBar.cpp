/*
 * Sets up the shared scroll bar with a horizontal axis.
 */
#include "KorvUIHScrollBar.h"

namespace Korvid {

UIHScrollBar::UIHScrollBar(double barWidth, double barHeight, double initialRatio)
    : UIScrollBar(Axis::Horizontal, barWidth, barHeight, initialRatio)
{
}

} // namespace Korvid
