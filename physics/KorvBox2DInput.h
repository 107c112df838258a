#pragma once

#include <initializer_list>

namespace Korvid {

// Box2D computes in single-precision floats and asserts on, or is corrupted by, numbers that
// are not finite there, fixtures without area and joint limits in the wrong order; values
// from scripts pass these checks before they reach it. "Finite" below means finite once
// converted to float: a double beyond the float range would become infinite.

// Whether every value is finite; otherwise logs one line naming what was refused.
bool finiteOrRefused(const char* what, std::initializer_list<double> values);

// The value where it is finite, else the fallback with one log line naming what it replaced.
double finiteOr(double value, double fallback, const char* what);
// The value where it is finite and above zero, else the fallback with one log line.
double positiveOr(double value, double fallback, const char* what);

// Whether the value is finite as a float.
bool fitsFloat(double value);

// Whether a polygon of this area (world units squared) gives Box2D a mass it accepts.
bool spansArea(double area);

} // namespace Korvid
