#pragma once

#include "KorvMatrix4.h"
#include "KorvString.h"

#include <chipmunk/cpVect.h>

// A 2D affine transform held in a Matrix4 for row vectors: (x, y) maps to
// (x·m00 + y·m10 + m30, x·m01 + y·m11 + m31). a + b applies a first, then b.
class svgtransform {
public:
    // The identity.
    svgtransform() = default;
    explicit svgtransform(const Korvid::Matrix4& matrix)
        : matrix(matrix)
    {
    }
    // a first, then b: a.matrix × b.matrix.
    svgtransform(const svgtransform& a, const svgtransform& b)
        : matrix(a.matrix * b.matrix)
    {
    }

    // Folds an SVG transform attribute ("translate", "scale" and "matrix"; the rest is
    // ignored), the first transform written applying first.
    static svgtransform parse(const Korvid::String& text);
    static svgtransform scale(double s);
    static svgtransform scalexy(double sx, double sy);
    static svgtransform translate(cpVect t);
    // The SVG matrix (a, b, c, d, e, f): x' = a·x + c·y + e, y' = b·x + d·y + f.
    static svgtransform svgmatrix(double a, double b, double c, double d, double e, double f);

    cpVect apply(const cpVect& point) const;
    // The square root of the absolute determinant: the factor by which lengths grow.
    double raw_scale() const;
    // The angle in radians of the mapped x axis, atan2(y, x).
    double raw_angle() const;
    svgtransform operator+(const svgtransform& other) const { return svgtransform(*this, other); }

    Korvid::Matrix4 matrix;
};
