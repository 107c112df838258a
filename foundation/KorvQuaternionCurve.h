#pragma once

#include "KorvObjectLife.h"
#include "KorvQuaternion.h"

#include <vector>

namespace Korvid {

class BezierCurve;

// One key of a quaternion curve: its value with the tangents on either side.
struct QuaternionCurveKey {
    Quaternion inTangent;
    Quaternion value;
    Quaternion outTangent;
};

// A rotation that changes along a parameter, made from four animation curves
// (one per component) and interpolated between keys by Squad. It is fixed once
// built and does not follow later changes of its curves.
class QuaternionCurve : public ObjectLife {
public:
    // The curves hold the w, x, y and z components in their y coordinates.
    QuaternionCurve(BezierCurve* wCurve, BezierCurve* xCurve, BezierCurve* yCurve, BezierCurve* zCurve);
    virtual ~QuaternionCurve();

    // Appends one key per control point that all four curves have; keys made
    // before stay. The quaternions are not normalised.
    void generatePointsFromCurves(BezierCurve* wCurve, BezierCurve* xCurve, BezierCurve* yCurve, BezierCurve* zCurve);

    // The rotation at t (clamped to 0..1) along the whole curve; the identity
    // when the curve has no keys.
    Quaternion interpolate(double t, bool useShortestPath) const;
    // The rotation at f between key index and the next one; from the last key
    // (or beyond) that key's value.
    Quaternion interpolate(unsigned int index, double f, bool useShortestPath) const;

    // The keys already carry their tangents: nothing to do.
    void recalcTangents();

private:
    std::vector<QuaternionCurveKey> keys;
};

} // namespace Korvid
