/*
 * Sets up the shared sizer with a horizontal axis.
 */
#include "KorvUIHSizer.h"

namespace Korvid {

UIHSizer::UIHSizer(double width, double height, double mainWidth, bool mainOnLeft)
    : UISizer(Axis::Horizontal, width, height, mainWidth, mainOnLeft)
{
}

} // namespace Korvid
