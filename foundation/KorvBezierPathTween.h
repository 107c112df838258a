#pragma once

#include "KorvTween.h"
#include "KorvWatched.h"

namespace Korvid {

class BezierCurve;
class Vector3;

// Moves a vector along a Bezier path by its eased arc-length fraction, 0 to 1.
// Neither the curve nor the vector is owned: once the curve is deleted the
// vector stays where it is, and a stopped tween no longer writes it.
class BezierPathTween : public Tween {
public:
    BezierPathTween(Vector3* target, BezierCurve* curve, int easeType, double duration, bool repeat = false);
    ~BezierPathTween() override = default;

    void updateCustomTween() override;

private:
    double pathValue = 0.0;
    Watched<BezierCurve> curve;
    Vector3* target;
};

} // namespace Korvid
