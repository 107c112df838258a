#pragma once

#include "KorvScreenShape.h"

namespace Korvid {

class BezierCurve;

// A filled outline of a Bezier curve: a triangle fan of `pointCount` points taken
// from the curve's end (t = 1) backwards to t = 1 / pointCount. The curve is not kept:
// later changes of it are not followed. Counts above MAX_POINTS take MAX_POINTS points.
class ScreenCurve : public ScreenShape {
public:
    static constexpr int MAX_POINTS = 1 << 14;

    ScreenCurve(BezierCurve* curve, int pointCount);

private:
    double numVertices;
};

} // namespace Korvid
