#pragma once

#include "KorvVector2.h"

#include <cstddef>
#include <vector>

namespace Korvid {

// The convex hull of the points, counter-clockwise, without collinear or repeated points
// (points closer than minDistance count as one), then reduced to at most maxPoints by
// dropping, one at a time, the corner whose removal loses the least area.
std::vector<Vector2> convexOutline(std::vector<Vector2> points, std::size_t maxPoints, double minDistance);

} // namespace Korvid
