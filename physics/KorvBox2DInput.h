#pragma once

#include <initializer_list>

namespace Korvid {

// Box2D asserts on, or is corrupted by, numbers that are not finite and fixtures without
// area; values from scripts pass these checks before they reach it.

// Whether every value is finite; otherwise logs one line naming what was refused.
bool finiteOrRefused(const char* what, std::initializer_list<double> values);

// The value where it is finite, else the fallback with one log line naming what it replaced.
double finiteOr(double value, double fallback, const char* what);
// The value where it is finite and above zero, else the fallback with one log line.
double positiveOr(double value, double fallback, const char* what);

// Whether a polygon of this area (world units squared) gives Box2D a mass it accepts.
bool spansArea(double area);

} // namespace Korvid
