/*
 * Turns path data into a flat list of points, then into an outline centred on its own centroid.
 * readPathData walks the commands that cmdparse yields and appends points in order, so a relative
 * command builds on the last point, whichever command left it. outlineFrom maps the points before
 * it averages them, so the centroid lies in the mapped space.
 */
#include "svgpath.h"

#include "svgcommand.h"
#include "svgtransform.h"

#include <algorithm>
#include <cstring>

using Korvid::String;

namespace {

// Numbers skipped before each segment's end point: the control points of a curve.
size_t controlNumbers(char word)
{
    switch (word) {
    case 'C':
    case 'c':
        return 4;
    case 'S':
    case 's':
        return 2;
    default:
        return 0;
    }
}

bool isPathCommand(const String& word)
{
    return word.size() == 1 && std::strchr("MmLlHhVvCcSsQqTtAaZz", word[0]) != nullptr;
}

void addPoints(const svgcommand& command, bool relative, std::vector<cpVect>& points)
{
    const size_t skip = controlNumbers(command.word[0]);
    const std::vector<double>& n = command.numbers;
    // With C and 12 numbers, skip is 4: the pairs at 4 and 10 are taken. A group cut short adds
    // nothing.
    for (size_t i = skip; i + 1 < n.size(); i += skip + 2) {
        const cpVect origin = relative && !points.empty() ? points.back() : cpvzero;
        points.push_back(cpvadd(origin, cpv(n[i], n[i + 1])));
    }
}

} // namespace

svgpathpoints readPathData(const String& d)
{
    svgpathpoints result;
    for (const svgcommand& command : cmdparse(d)) {
        if (!isPathCommand(command.word)) {
            result.malformed = true;
            continue;
        }
        const char word = command.word[0];
        if (std::strchr("MLCS", word))
            addPoints(command, false, result.points);
        else if (std::strchr("mlcs", word))
            addPoints(command, true, result.points);
    }
    return result;
}

svgoutline outlineFrom(const std::vector<cpVect>& points, const svgtransform& transform)
{
    svgoutline outline;
    if (points.empty())
        return outline;
    outline.points.reserve(points.size());
    for (const cpVect& point : points) {
        outline.points.push_back(transform.apply(point));
        outline.centroid = cpvadd(outline.centroid, outline.points.back());
    }
    // The early return for an empty list keeps this from dividing by zero.
    outline.centroid = cpvmult(outline.centroid, 1.0 / outline.points.size());
    for (cpVect& point : outline.points)
        point = cpvsub(point, outline.centroid);

    size_t positive = 0;
    const size_t count = outline.points.size();
    for (size_t i = 0; i < count; ++i) {
        if (cpvcross(outline.points[i], outline.points[(i + 1) % count]) > 0)
            ++positive;
    }
    // An equal split keeps the order: of 4 edges, 2 positive ones stay, while 1 against 3
    // reverses. A zero cross product counts as not positive.
    if (positive < count - positive)
        std::reverse(outline.points.begin(), outline.points.end());
    return outline;
}
