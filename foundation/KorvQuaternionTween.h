#pragma once

#include "KorvTween.h"

#include <memory>

namespace Korvid {

class BezierCurve;
class Quaternion;
class QuaternionCurve;

// Turns a quaternion along the rotation curve built from four component curves
// (w, x, y, z), by its eased parameter, 0 to 1. The tween owns the rotation
// curve it builds, which does not follow the component curves later; the
// quaternion is not owned, and a stopped tween no longer writes it.
class QuaternionTween : public Tween {
public:
    QuaternionTween(Quaternion* target, BezierCurve* wCurve, BezierCurve* xCurve, BezierCurve* yCurve,
        BezierCurve* zCurve, int easeType, double duration, bool repeat = false);
    ~QuaternionTween() override;

    void updateCustomTween() override;

private:
    double pathValue = 0.0;
    std::unique_ptr<QuaternionCurve> curve;
    Quaternion* target;
};

} // namespace Korvid
