#include "KorvBox2DInput.h"

#include "KorvLogger.h"

#include <box2d/b2_common.h>

#include <cmath>

namespace Korvid {

bool finiteOrRefused(const char* what, std::initializer_list<double> values)
{
    for (double value : values) {
        if (!std::isfinite(value)) {
            Logger::log("A physics %s is not a finite number; it is ignored\n", what);
            return false;
        }
    }
    return true;
}

double finiteOr(double value, double fallback, const char* what)
{
    if (std::isfinite(value))
        return value;
    Logger::log("A physics %s is not a finite number; it uses %g\n", what, fallback);
    return fallback;
}

double positiveOr(double value, double fallback, const char* what)
{
    if (std::isfinite(value) && value > 0)
        return value;
    Logger::log("A physics %s is not a finite number above zero; it uses %g\n", what, fallback);
    return fallback;
}

bool spansArea(double area)
{
    // Box2D computes the mass in floats and asserts an area above its epsilon; twice that
    // leaves room for the rounding.
    return std::isfinite(area) && area > 2 * b2_epsilon;
}

} // namespace Korvid
