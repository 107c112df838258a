/*
 * Copies four component curves into a list of quaternion keys, then answers queries from that list
 * alone. A parameter over the whole curve is split into a key index and a fraction; the indexed
 * overload then blends that key with its successor through Squad, using the outgoing tangent of
 * the first and the incoming tangent of the second.
 */
#include "KorvQuaternionCurve.h"

#include "KorvBezierCurve.h"
#include "KorvLogger.h"
#include "KorvObjectLife.h"

#include <algorithm>

namespace Korvid {

QuaternionCurve::QuaternionCurve(BezierCurve* wCurve, BezierCurve* xCurve, BezierCurve* yCurve, BezierCurve* zCurve)
{
    generatePointsFromCurves(wCurve, xCurve, yCurve, zCurve);
}

QuaternionCurve::~QuaternionCurve() = default;

void QuaternionCurve::generatePointsFromCurves(
    BezierCurve* wCurve, BezierCurve* xCurve, BezierCurve* yCurve, BezierCurve* zCurve)
{
    if (!wCurve || !xCurve || !yCurve || !zCurve) {
        Logger::log("QuaternionCurve: a component curve is missing, no keys made\n");
        return;
    }
    // The shortest curve sets the key count, so no curve is asked for a point past its end.
    unsigned int count = std::min({wCurve->getNumControlPoints(), xCurve->getNumControlPoints(),
        yCurve->getNumControlPoints(), zCurve->getNumControlPoints()});
    if (count < wCurve->getNumControlPoints())
        Logger::log("QuaternionCurve: component curves have fewer points than the w curve, %u keys made\n", count);

    for (unsigned int k = 0; k < count; ++k) {
        const BezierPoint& w = *wCurve->getControlPoint(k);
        const BezierPoint& x = *xCurve->getControlPoint(k);
        const BezierPoint& y = *yCurve->getControlPoint(k);
        const BezierPoint& z = *zCurve->getControlPoint(k);
        // Reads heights only: the points' x positions have no effect, and the keys lie evenly
        // spaced over the parameter.
        auto fromHeights = [&](Vector3 BezierPoint::*part) {
            return Quaternion((w.*part).y, (x.*part).y, (y.*part).y, (z.*part).y);
        };
        keys.push_back({fromHeights(&BezierPoint::inHandle), fromHeights(&BezierPoint::point),
            fromHeights(&BezierPoint::outHandle)});
    }
}

Quaternion QuaternionCurve::interpolate(double t, bool useShortestPath) const
{
    if (keys.empty())
        return Quaternion();
    // With 5 keys and t = 0.6, s is 2.4: key 2, fraction 0.4. At t = 1, s is 4, the last key,
    // which has no successor to blend with.
    double s = static_cast<double>(keys.size() - 1) * BezierCurve::clampParameter(t);
    unsigned int index = static_cast<unsigned int>(s);
    return interpolate(index, s - index, useShortestPath);
}

Quaternion QuaternionCurve::interpolate(unsigned int index, double f, bool useShortestPath) const
{
    if (keys.empty())
        return Quaternion();
    // Needs the empty test above, since the unsigned size() - 1 would wrap around.
    size_t last = keys.size() - 1;
    if (index >= last)
        return keys[last].value;
    const QuaternionCurveKey& from = keys[index];
    const QuaternionCurveKey& to = keys[index + 1];
    if (f == 0.0)
        return from.value;
    if (f == 1.0)
        return to.value;
    return Quaternion::Squad(f, from.value, from.outTangent, to.inTangent, to.value, useShortestPath);
}

void QuaternionCurve::recalcTangents() {}

} // namespace Korvid
