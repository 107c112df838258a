/*
 * Places control points on a path and finds positions along it by fraction of arc length. Each add
 * measures the new segment and records running lengths; getPointAt picks a segment from those
 * lengths and evaluates its cubic. getHeightAt reads y from a table that is filled from getPointAt
 * on the first read after an add or a clear. A point moved through its pointer changes the curve's
 * shape at once, but the lengths follow only when the points are measured again.
 */
#include "KorvBezierCurve.h"

#include "KorvObjectLife.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Korvid {

namespace {

// Samples per segment when measuring arc length, and their parameter step.
constexpr int LENGTH_SAMPLES = 100;
// Must stay 1 / LENGTH_SAMPLES, or segmentLength would stop short of its range or run past it.
constexpr double LENGTH_STEP = 0.01;

// s³ p0 + 3 s² u p1 + 3 s u² p2 + u³ p3: the cubic through p0..p3 with s and u
// the weights of its two ends.
Vector3 cubic(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, double s, double u)
{
    // The caller keeps s + u at 1. At s = u = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8.
    return p0 * (s * s * s) + p1 * (3.0 * s * s * u) + p2 * (3.0 * s * u * u) + p3 * (u * u * u);
}

// Equal to the bit, so that a point that is not a number is the same as it was measured.
bool same(const Vector3& a, const Vector3& b)
{
    // Zero and minus zero count as different here, which costs only a repeated measurement.
    return std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && std::memcmp(&a.y, &b.y, sizeof a.y) == 0
        && std::memcmp(&a.z, &b.z, sizeof a.z) == 0;
}

} // namespace

double BezierCurve::clampParameter(double a)
{
    // Written as a negated test so that NaN, which fails every comparison, lands here too.
    if (!(a > 0.0))
        return 0.0;
    return a > 1.0 ? 1.0 : a;
}

// The table starts as zeros and not dirty, so a curve without points reads height 0 with no
// rebuild.
BezierCurve::BezierCurve()
    : heightBuffer()
    , buffersDirty(false)
{
}

BezierCurve::BezierCurve(const BezierCurve& other)
    : ObjectLife(other)
    , runningLengths(other.runningLengths)
    , measuredPoints(other.measuredPoints)
    , buffersDirty(other.buffersDirty)
{
    std::copy(std::begin(other.heightBuffer), std::end(other.heightBuffer), heightBuffer);
    copyPointsFrom(other);
}

BezierCurve& BezierCurve::operator=(const BezierCurve& other)
{
    // copyPointsFrom clears this curve's points first, so assigning a curve to itself would lose
    // them.
    if (this != &other) {
        std::copy(std::begin(other.heightBuffer), std::end(other.heightBuffer), heightBuffer);
        copyPointsFrom(other);
        runningLengths = other.runningLengths;
        measuredPoints = other.measuredPoints;
        buffersDirty = other.buffersDirty;
    }
    return *this;
}

BezierCurve::~BezierCurve() = default;

// Destroys the points held so far, so pointers got earlier from getControlPoint end here.
void BezierCurve::copyPointsFrom(const BezierCurve& other)
{
    controlPoints.clear();
    for (const auto& point : other.controlPoints)
        controlPoints.push_back(std::make_unique<BezierPoint>(*point));
}

void BezierCurve::addControlPoint(
    double inX, double inY, double inZ, double x, double y, double z, double outX, double outY, double outZ)
{
    controlPoints.push_back(
        std::make_unique<BezierPoint>(Vector3(inX, inY, inZ), Vector3(x, y, z), Vector3(outX, outY, outZ)));
    // With three points measured and unmoved, a fourth add starts at index 3 and samples one
    // segment. Had point 1 moved, measuring would start at 1 and take in the segments on both
    // sides of it.
    measureFrom(firstUnmeasured());
    buffersDirty = true;
}

void BezierCurve::addControlPoint3dWithHandles(
    double inX, double inY, double inZ, double x, double y, double z, double outX, double outY, double outZ)
{
    addControlPoint(inX, inY, inZ, x, y, z, outX, outY, outZ);
}

void BezierCurve::addControlPoint3d(double x, double y, double z)
{
    // Handles on the point itself make a straight segment between two such points, though t does
    // not run evenly along it.
    addControlPoint(x, y, z, x, y, z, x, y, z);
}

void BezierCurve::addControlPoint2dWithHandles(double inX, double inY, double x, double y, double outX, double outY)
{
    addControlPoint(inX, inY, 0, x, y, 0, outX, outY, 0);
}

void BezierCurve::addControlPoint2d(double x, double y)
{
    addControlPoint(x, y, 0, x, y, 0, x, y, 0);
}

BezierPoint* BezierCurve::getControlPoint(unsigned int index) const
{
    return index < controlPoints.size() ? controlPoints[index].get() : nullptr;
}

unsigned int BezierCurve::getNumControlPoints() const
{
    return static_cast<unsigned int>(controlPoints.size());
}

void BezierCurve::removePoint(BezierPoint* point)
{
    // Matches by address, so a null pointer or another curve's point changes nothing.
    auto found = std::find_if(controlPoints.begin(), controlPoints.end(),
        [point](const std::unique_ptr<BezierPoint>& entry) { return entry.get() == point; });
    if (found != controlPoints.end())
        controlPoints.erase(found);
}

void BezierCurve::clearControlPoints()
{
    std::fill(std::begin(heightBuffer), std::end(heightBuffer), 0.0);
    buffersDirty = true;
    controlPoints.clear();
    runningLengths.clear();
    measuredPoints.clear();
}

Vector3 BezierCurve::getPointBetween(double t, const BezierPoint* c1, const BezierPoint* c2) const
{
    if (!c1 || !c2)
        return Vector3();
    // t weighs c1, the reverse of getPointAt, whose u grows toward the later point.
    return cubic(c1->point, c1->outHandle, c2->inHandle, c2->point, t, 1.0 - t);
}

// Arc length only chooses the segment; inside it the cubic's parameter grows linearly with the
// fraction. With running lengths 0, 30, 100 the fractions are 0, 0.3 and 1, so a = 0.65 falls in
// the second segment at u = 0.35 / 0.7 = 0.5.
Vector3 BezierCurve::getPointAt(double a) const
{
    a = clampParameter(a);
    Vector3 result;
    // Every segment is scanned, so on a boundary shared by two segments the later one wins.
    for (size_t i = 0; i + 1 < controlPoints.size(); ++i) {
        double start = distanceFraction(i);
        double end = distanceFraction(i + 1);
        if (start <= a && a <= end) {
            // A segment of no length holds only its boundary: take its start.
            double u = end > start ? (a - start) / (end - start) : 0.0;
            const BezierPoint& from = *controlPoints[i];
            const BezierPoint& to = *controlPoints[i + 1];
            result = cubic(from.point, from.outHandle, to.inHandle, to.point, 1.0 - u, u);
        }
    }
    return result;
}

double BezierCurve::getHeightAt(double a)
{
    a = clampParameter(a);
    if (buffersDirty)
        rebuildBuffers();
    // 0.257 gives entry 25; 1.0 would give 100, so it is held to entry 99, the height at 0.99.
    int index = std::min(static_cast<int>(a * HEIGHT_BUFFER_SIZE), HEIGHT_BUFFER_SIZE - 1);
    return heightBuffer[index];
}

void BezierCurve::rebuildBuffers()
{
    // Entry i is the y at arc-length fraction i / 100, not at x = i / 100, so the lengths must be
    // measured before this runs.
    for (int i = 0; i < HEIGHT_BUFFER_SIZE; ++i)
        heightBuffer[i] = getPointAt(i / static_cast<double>(HEIGHT_BUFFER_SIZE)).y;
    buffersDirty = false;
}

// Adds up 99 straight chords, so the result is slightly short. A straight segment 100 long with
// its handles on its ends measures about 99.97.
double BezierCurve::segmentLength(const BezierPoint& a, const BezierPoint& b) const
{
    // The parameter runs from B (0) toward A; the last hundredth, next to A, is
    // not measured.
    double t = 0.0;
    Vector3 previous = getPointBetween(t, &a, &b);
    double length = 0.0;
    for (int sample = 1; sample < LENGTH_SAMPLES; ++sample) {
        t += LENGTH_STEP;
        Vector3 current = getPointBetween(t, &a, &b);
        length += (current - previous).length();
        previous = current;
    }
    return length;
}

void BezierCurve::recalculateDistances()
{
    measureFrom(0);
}

// `first` must not exceed the number of points already measured, or resize would add zero entries
// instead of cutting the lists back.
void BezierCurve::measureFrom(size_t first)
{
    runningLengths.resize(first);
    measuredPoints.resize(first);
    for (size_t i = first; i < controlPoints.size(); ++i) {
        const BezierPoint& point = *controlPoints[i];
        if (i == 0)
            runningLengths.push_back(0.0);
        else
            runningLengths.push_back(runningLengths[i - 1] + segmentLength(*controlPoints[i - 1], point));
        measuredPoints.push_back({point.inHandle, point.point, point.outHandle});
    }
}

size_t BezierCurve::firstUnmeasured() const
{
    // Removing the last point leaves the rest matching, and measureFrom then cuts off the surplus
    // entries. Removing B from A, B, C puts C at index 1, where it differs from the measured B, so
    // 1 is returned.
    const size_t count = std::min(measuredPoints.size(), controlPoints.size());
    for (size_t i = 0; i < count; ++i) {
        const BezierPoint& now = *controlPoints[i];
        const MeasuredPoint& then = measuredPoints[i];
        if (!same(now.inHandle, then.inHandle) || !same(now.point, then.point) || !same(now.outHandle, then.outHandle))
            return i;
    }
    return count;
}

double BezierCurve::distanceFraction(size_t index) const
{
    // Needs at least two measured points; getPointAt asks only when the curve has two or more. A
    // NaN total fails the first test below and an infinite one the second. Three points in one
    // place get 0, 0.5 and 1.
    double total = runningLengths.back();
    if (total > 0.0 && std::isfinite(total))
        return runningLengths[index] / total;
    // No finite length to divide by (all points in one place, or coordinates beyond
    // range): spread the points evenly rather than make NaN fractions.
    return static_cast<double>(index) / static_cast<double>(runningLengths.size() - 1);
}

} // namespace Korvid
