#pragma once

#include "KorvString.h"

#include <chipmunk/cpVect.h>

#include <vector>

class svgtransform;

// The points that path data adds, all sub-paths in one list: every coordinate pair of
// M/L (m/l relative to the last point), the end point of each C/S segment; other
// commands add nothing. `malformed` tells that some word is no path command at all.
struct svgpathpoints {
    std::vector<cpVect> points;
    bool malformed = false;
};

svgpathpoints readPathData(const Korvid::String& d);

// A filled outline around its centroid: the points mapped, moved so that the centroid
// is the origin, and ordered so that most edges turn positively.
struct svgoutline {
    cpVect centroid = cpvzero;
    std::vector<cpVect> points;
};

svgoutline outlineFrom(const std::vector<cpVect>& points, const svgtransform& transform);
