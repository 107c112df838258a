/*
 * Builds 2D affine transforms and applies them to points. The factories scale, scalexy and
 * translate end in svgmatrix, which lays the six numbers out in the matrix, and apply reads them
 * from the same cells, so the two must change together.
 */
#include "svgtransform.h"

#include "svgcommand.h"

#include <cmath>

using Korvid::Matrix4;
using Korvid::String;

svgtransform svgtransform::parse(const String& text)
{
    svgtransform result;
    for (const svgcommand& command : cmdparse(text)) {
        const std::vector<double>& n = command.numbers;
        if (command.word == "translate" && n.size() >= 2)
            result = result + translate(cpv(n[0], n[1]));
        else if (command.word == "scale" && n.size() >= 1)
            result = result + scale(n[0]);
        else if (command.word == "matrix" && n.size() >= 6)
            result = result + svgmatrix(n[0], n[1], n[2], n[3], n[4], n[5]);
    }
    return result;
}

svgtransform svgtransform::scale(double s)
{
    return scalexy(s, s);
}

svgtransform svgtransform::scalexy(double sx, double sy)
{
    return svgmatrix(sx, 0, 0, sy, 0, 0);
}

svgtransform svgtransform::translate(cpVect t)
{
    return svgmatrix(1, 0, 0, 1, t.x, t.y);
}

svgtransform svgtransform::svgmatrix(double a, double b, double c, double d, double e, double f)
{
    // The transpose of the column-vector matrix with rows (a, c, 0, e), (b, d, 0, f).
    return svgtransform(Matrix4(a, b, 0, 0, c, d, 0, 0, 0, 0, 1, 0, e, f, 0, 1));
}

cpVect svgtransform::apply(const cpVect& point) const
{
    const double(&m)[4][4] = matrix.m;
    return cpv(point.x * m[0][0] + point.y * m[1][0] + m[3][0], point.x * m[0][1] + point.y * m[1][1] + m[3][1]);
}

double svgtransform::raw_scale() const
{
    // scalexy(2, 8) has determinant 16 and gives 4. The absolute value keeps a mirroring
    // transform, whose determinant is negative, from giving NaN.
    return std::sqrt(std::fabs(matrix.determinant()));
}

double svgtransform::raw_angle() const
{
    // Subtracting the mapped origin cancels the translation, so moving a transform leaves its
    // angle unchanged.
    return cpvtoangle(cpvsub(apply(cpv(1, 0)), apply(cpv(0, 0))));
}
