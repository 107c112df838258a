/*
 * Lets the base tween drive pathValue from 0 to 1 and maps it to a rotation by the shortest path.
 */
#include "KorvQuaternionTween.h"

#include "KorvQuaternionCurve.h"

namespace Korvid {

// The base gets only pathValue's address, because that member is initialised after it.
QuaternionTween::QuaternionTween(Quaternion* target, BezierCurve* wCurve, BezierCurve* xCurve, BezierCurve* yCurve,
    BezierCurve* zCurve, int easeType, double duration, bool repeat)
    : Tween(&pathValue, easeType, 0.0, 1.0, duration, repeat)
    , curve(std::make_unique<QuaternionCurve>(wCurve, xCurve, yCurve, zCurve))
    , target(target)
{
}

QuaternionTween::~QuaternionTween() = default;

void QuaternionTween::updateCustomTween()
{
    if (!isStopped())
        *target = curve->interpolate(pathValue, true);
}

} // namespace Korvid
