#include "KorvQuaternionTween.h"

#include "KorvQuaternionCurve.h"

namespace Korvid {

QuaternionTween::QuaternionTween(Quaternion* target, BezierCurve* wCurve, BezierCurve* xCurve, BezierCurve* yCurve,
    BezierCurve* zCurve, int easeType, double duration, bool repeat)
    : Tween(&pathValue, easeType, 0.0, 1.0, duration, repeat)
    , curve(new QuaternionCurve(wCurve, xCurve, yCurve, zCurve))
    , target(target)
{
}

QuaternionTween::~QuaternionTween()
{
    delete curve;
}

void QuaternionTween::updateCustomTween()
{
    *target = curve->interpolate(pathValue, true);
}

} // namespace Korvid
