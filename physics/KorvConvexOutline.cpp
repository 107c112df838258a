/*
 * Reduces a loose set of 2D points to a small convex polygon in three passes over one vector. The
 * hull pass sorts the points and leaves ordered corners, which the two later passes need because
 * they treat index neighbours as polygon neighbours, wrapping at the ends. Fewer than three
 * corners at the end become an empty result.
 */
#include "KorvConvexOutline.h"

#include <algorithm>

namespace Korvid {

namespace {

// Twice the signed area of triangle o, a, b, positive for a counter-clockwise turn: (0,0), (1,0),
// (1,1) gives 1.
double turn(const Vector2& o, const Vector2& a, const Vector2& b)
{
    return (a - o).crossProduct(b - o);
}

// Andrew's monotone chain; strict turns only, so collinear points drop out.
std::vector<Vector2> hull(std::vector<Vector2> points)
{
    std::sort(points.begin(), points.end(),
        [](const Vector2& a, const Vector2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (points.size() < 3)
        return points;
    std::vector<Vector2> outline(2 * points.size());
    std::size_t count = 0;
    for (const Vector2& p : points) {
        while (count >= 2 && turn(outline[count - 2], outline[count - 1], p) <= 0)
            --count;
        outline[count++] = p;
    }
    // The upper chain needs two points of its own before it may pop, so the rightmost point,
    // shared by both chains, stays.
    const std::size_t lowerCount = count + 1;
    for (std::size_t i = points.size() - 1; i-- > 0;) {
        while (count >= lowerCount && turn(outline[count - 2], outline[count - 1], points[i]) <= 0)
            --count;
        outline[count++] = points[i];
    }
    // The upper chain ends on the leftmost point again, so the last entry is a copy of the first.
    outline.resize(count - 1);
    return outline;
}

void dropCloseNeighbours(std::vector<Vector2>& outline, double minDistance)
{
    const double minSquared = minDistance * minDistance;
    // The index stays put after an erase, so a kept corner is measured against its new neighbour
    // too.
    for (std::size_t i = 0; i < outline.size() && outline.size() > 1;) {
        const Vector2 step = outline[(i + 1) % outline.size()] - outline[i];
        if (step.dot(step) < minSquared)
            outline.erase(outline.begin() + static_cast<std::ptrdiff_t>((i + 1) % outline.size()));
        else
            ++i;
    }
}

void dropCheapestCorner(std::vector<Vector2>& outline)
{
    const std::size_t n = outline.size();
    std::size_t cheapest = 0;
    double leastArea = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double area = turn(outline[(i + n - 1) % n], outline[i], outline[(i + 1) % n]);
        if (i == 0 || area < leastArea) {
            leastArea = area;
            cheapest = i;
        }
    }
    outline.erase(outline.begin() + static_cast<std::ptrdiff_t>(cheapest));
}

} // namespace

std::vector<Vector2> convexOutline(std::vector<Vector2> points, std::size_t maxPoints, double minDistance)
{
    std::vector<Vector2> outline = hull(std::move(points));
    dropCloseNeighbours(outline, minDistance);
    // A limit below three therefore ends in an empty outline.
    while (outline.size() > maxPoints)
        dropCheapestCorner(outline);
    if (outline.size() < 3)
        outline.clear();
    return outline;
}

} // namespace Korvid
