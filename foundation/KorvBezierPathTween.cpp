/*
 * Each custom update turns the tween's eased value into a point on the curve and writes it to the
 * target vector.
 */
#include "KorvBezierPathTween.h"

#include "KorvBezierCurve.h"

namespace Korvid {

BezierPathTween::BezierPathTween(Vector3* target, BezierCurve* curve, int easeType, double duration, bool repeat)
    : Tween(&pathValue, easeType, 0.0, 1.0, duration, repeat)
    , curve(curve)
    , target(target)
{
}

void BezierPathTween::updateCustomTween()
{
    if (curve && !isStopped())
        *target = curve->getPointAt(pathValue);
}

} // namespace Korvid
