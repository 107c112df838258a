/*
 * Computes a vector's length, scales it to unit length unless it is too short, and measures signed
 * angles.
 */
#include "KorvVector2.h"

#include "KorvMath.h"

#include <cmath>

namespace Korvid {

double Vector2::length() const
{
    return singlePrecisionRoot(x * x + y * y);
}

void Vector2::Normalize()
{
    double l = length();
    if (l > KORV_NORMALIZE_MIN_LENGTH)
        *this *= 1.0 / l;
}

double Vector2::angle(const Vector2& v) const
{
    double difference = std::atan2(v.y, v.x) - std::atan2(y, x);
    // Brings the difference into -pi to pi: from 170 to -170 degrees, -340 becomes 20.
    while (difference > KORV_PI)
        difference -= KORV_TWO_PI;
    while (difference < -KORV_PI)
        difference += KORV_TWO_PI;
    return difference;
}

} // namespace Korvid
