/*
 * Fixes the shared sizer to the vertical axis, adding no state.
 */
#include "KorvUIVSizer.h"

namespace Korvid {

UIVSizer::UIVSizer(double width, double height, double mainHeight, bool mainOnTop)
    : UISizer(Axis::Vertical, width, height, mainHeight, mainOnTop)
{
}

} // namespace Korvid
