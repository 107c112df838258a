/*
 * Screens numbers for Box2D by whether they survive conversion to float, and either refuses them
 * or swaps in a fallback, with a log line.
 */
#include "KorvBox2DInput.h"

#include "KorvLogger.h"

#include <box2d/b2_common.h>

#include <cmath>
#include <limits>

namespace Korvid {

bool fitsFloat(double value)
{
    return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max();
}

bool finiteOrRefused(const char* what, std::initializer_list<double> values)
{
    // Stops at the first bad value, so a call logs at most once; an empty list passes.
    for (double value : values) {
        if (!fitsFloat(value)) {
            Logger::log("A physics %s is not a finite number within float range; it is ignored\n", what);
            return false;
        }
    }
    return true;
}

double finiteOr(double value, double fallback, const char* what)
{
    if (fitsFloat(value))
        return value;
    Logger::log("A physics %s is not a finite number within float range; it uses %g\n", what, fallback);
    return fallback;
}

double positiveOr(double value, double fallback, const char* what)
{
    // Tested after the conversion, since a tiny double can become zero: 1e-50 is above zero but
    // gives 0 as a float, so the fallback is used.
    if (fitsFloat(value) && static_cast<float>(value) > 0)
        return value;
    Logger::log("A physics %s is not a finite number above zero within float range; it uses %g\n", what, fallback);
    return fallback;
}

bool spansArea(double area)
{
    // Box2D computes the mass in floats and asserts an area above its epsilon; twice that
    // leaves room for the rounding.
    return fitsFloat(area) && area > 2 * b2_epsilon;
}

} // namespace Korvid
