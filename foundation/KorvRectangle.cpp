/*
 * Overwrites all four fields as given; negative sizes are kept.
 */
#include "KorvRectangle.h"

namespace Korvid {

void Rectangle::setRect(double newX, double newY, double newW, double newH)
{
    x = newX;
    y = newY;
    w = newW;
    h = newH;
}

} // namespace Korvid
