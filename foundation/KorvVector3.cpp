/*
 * Computes lengths, unit vectors and angles in single precision, keeping zero lengths out of the
 * divisions.
 */
#include "KorvVector3.h"

#include "KorvMath.h"

#include <algorithm>

namespace Korvid {

double Vector3::length() const
{
    return singlePrecisionRoot(x * x + y * y + z * z);
}

void Vector3::Normalize()
{
    double l = length();
    if (l > KORV_NORMALIZE_MIN_LENGTH)
        *this *= 1.0 / l;
}

double Vector3::angleBetween(const Vector3& v) const
{
    constexpr float minimumLengthProduct = 1e-6f;
    // A zero vector gives 0 / 1e-6 = 0, so its angle to another is about pi / 2.
    double cosine = dot(v) / std::max(length() * v.length(), double(minimumLengthProduct));
    return singlePrecisionAcos(std::clamp(cosine, -1.0, 1.0));
}

} // namespace Korvid
