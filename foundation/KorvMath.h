#pragma once

#include <cmath>

namespace Korvid {

// The engine's angle constants. They are deliberately short of full precision, and every
// angle conversion uses exactly these values.
constexpr double KORV_PI = 3.14159265;
constexpr double KORV_TWO_PI = 6.2831853;
constexpr double KORV_DEG_TO_RAD = 0.0174532925;
constexpr double KORV_RAD_TO_DEG = 57.2957795;

// Normalising skips vectors whose length is at or below this.
constexpr double KORV_NORMALIZE_MIN_LENGTH = 1e-8;

// Lengths are taken in single precision: the value is rounded to a float and its root
// taken as a float, then widened back.
inline double singlePrecisionRoot(double sumOfSquares)
{
    return std::sqrt(static_cast<float>(sumOfSquares));
}

// Single-precision trigonometry: argument and result rounded to floats.
inline double singlePrecisionSin(double a)
{
    return std::sin(static_cast<float>(a));
}
inline double singlePrecisionCos(double a)
{
    return std::cos(static_cast<float>(a));
}
inline double singlePrecisionAcos(double a)
{
    return std::acos(static_cast<float>(a));
}
inline double singlePrecisionAtan2(double y, double x)
{
    return std::atan2(static_cast<float>(y), static_cast<float>(x));
}

} // namespace Korvid
