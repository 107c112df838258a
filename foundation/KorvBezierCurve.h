#pragma once

#include "KorvObjectLife.h"
#include "KorvVector3.h"

#include <memory>
#include <vector>

namespace Korvid {

// One control point of a Bezier curve with its two handles.
// One control point; its curve owns it, and a script handle of it ends with it.
class BezierPoint : public ObjectLife {
public:
    BezierPoint(const Vector3& inHandle, const Vector3& point, const Vector3& outHandle)
        : inHandle(inHandle)
        , point(point)
        , outHandle(outHandle)
    {
    }

    Vector3 inHandle;
    Vector3 point;
    Vector3 outHandle;
};

// A chain of cubic Bezier segments through control points. The segment from A to
// the next point B runs through A's point, A's out-handle, B's in-handle and B's
// point. Used both as a path in space, sampled by fraction of arc length
// (getPointAt), and as an animation curve of value (y) over time (x), sampled
// from a table of 100 heights (getHeightAt).
//
// The curve owns its points. Copies are deep: each copy owns points of its own.
class BezierCurve : public ObjectLife {
public:
    static constexpr int HEIGHT_BUFFER_SIZE = 100;

    BezierCurve();
    BezierCurve(const BezierCurve& other);
    BezierCurve& operator=(const BezierCurve& other);
    virtual ~BezierCurve();

    // Measures the new segment, and the segments of points moved or removed since they were
    // measured; the others keep their lengths.
    void addControlPoint(
        double inX, double inY, double inZ, double x, double y, double z, double outX, double outY, double outZ);
    void addControlPoint3dWithHandles(
        double inX, double inY, double inZ, double x, double y, double z, double outX, double outY, double outZ);
    void addControlPoint3d(double x, double y, double z);
    void addControlPoint2dWithHandles(double inX, double inY, double x, double y, double outX, double outY);
    void addControlPoint2d(double x, double y);

    // Null when the index is out of range.
    BezierPoint* getControlPoint(unsigned int index) const;
    unsigned int getNumControlPoints() const;

    // Frees the point and drops it from the curve; distances and heights are
    // left as they were until the next add or recalculateDistances.
    void removePoint(BezierPoint* point);
    void clearControlPoints();

    // The cubic between c1 and c2 at t, running from c2's point (t = 0) to c1's (t = 1).
    Vector3 getPointBetween(double t, const BezierPoint* c1, const BezierPoint* c2) const;
    // The point at that fraction (clamped to 0..1) of the arc length, as far as
    // the distances are up to date. (0, 0, 0) with fewer than two points.
    Vector3 getPointAt(double a) const;
    // The y of the curve at the nearest table parameter at or below a (clamped
    // to 0..1, steps of 0.01).
    double getHeightAt(double a);

    void rebuildBuffers();
    // Measures every segment again.
    void recalculateDistances();

    // Clamps a curve parameter to 0..1; NaN counts as 0.
    static double clampParameter(double a);

private:
    // Arc length of one segment, sampled from B back toward A.
    double segmentLength(const BezierPoint& a, const BezierPoint& b) const;
    // Measures the points from `first` on, keeping the running lengths before it.
    void measureFrom(size_t first);
    // The first point that is not as it was measured (the number of points measured when all are).
    size_t firstUnmeasured() const;
    // A measured point's arc length from the first point over the whole length, or
    // its place among the measured points where the whole length is zero or not finite.
    double distanceFraction(size_t index) const;
    void copyPointsFrom(const BezierCurve& other);

    double heightBuffer[HEIGHT_BUFFER_SIZE];
    std::vector<std::unique_ptr<BezierPoint>> controlPoints;
    // For each measured point, its arc length from the first point. Fractions of the
    // whole are taken on reading, so an add extends the lengths by its own segment and
    // changes no other entry.
    std::vector<double> runningLengths;
    // Each measured point as it was measured: an add measures again from the first point
    // that moved or went since.
    struct MeasuredPoint {
        Vector3 inHandle, point, outHandle;
    };
    std::vector<MeasuredPoint> measuredPoints;
    bool buffersDirty;
};

} // namespace Korvid
