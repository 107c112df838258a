#include "KorvMatrix4.h"

#include "KorvMath.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Korvid {

namespace {

// The 2 x 2 determinants of two rows for every column pair p < q.
struct PairDeterminants {
    PairDeterminants(const double* a, const double* b)
    {
        for (int p = 0; p < 4; ++p) {
            for (int q = p + 1; q < 4; ++q)
                d[p][q] = a[p] * b[q] - a[q] * b[p];
        }
    }
    double d[4][4];
};

// The determinant of the 3 x 3 matrix made of `row` and the two rows behind `pairs`,
// without column `skip`, expanded along `row` (its first or last row: the signs agree).
double minorWith(const double* row, const PairDeterminants& pairs, int skip)
{
    int c[3];
    for (int column = 0, n = 0; column < 4; ++column) {
        if (column != skip)
            c[n++] = column;
    }
    return row[c[0]] * pairs.d[c[1]][c[2]] - row[c[1]] * pairs.d[c[0]][c[2]] + row[c[2]] * pairs.d[c[0]][c[1]];
}

double signOf(int r, int c)
{
    return (r + c) % 2 == 0 ? 1.0 : -1.0;
}

} // namespace

Matrix4::Matrix4(const double* values)
{
    for (int i = 0; i < 16; ++i)
        m[i / 4][i % 4] = values[i];
}

void Matrix4::identity()
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            m[r][c] = r == c ? 1.0 : 0.0;
    }
}

void Matrix4::setPosition(double x, double y, double z)
{
    m[3][0] = x;
    m[3][1] = y;
    m[3][2] = z;
}

void Matrix4::setScale(const Vector3& scale)
{
    m[0][0] = scale.x;
    m[1][1] = scale.y;
    m[2][2] = scale.z;
}

Matrix4 Matrix4::transpose() const
{
    Matrix4 result;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            result.m[r][c] = m[c][r];
    }
    return result;
}

Matrix4 Matrix4::inverse() const
{
    // Each cofactor's 3 x 3 minor is expanded along one row, with the 2 x 2 determinants
    // of the two rows it shares with its neighbours computed once.
    const PairDeterminants lowerPairs(m[2], m[3]);
    const PairDeterminants upperPairs(m[0], m[1]);
    const double* expansionRow[4] = {m[1], m[0], m[3], m[2]};
    const PairDeterminants* pairsFor[4] = {&lowerPairs, &lowerPairs, &upperPairs, &upperPairs};

    double cofactor[4][4];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            cofactor[r][c] = signOf(r, c) * minorWith(expansionRow[r], *pairsFor[r], c);
    }

    double det =
        m[0][0] * cofactor[0][0] + m[0][1] * cofactor[0][1] + m[0][2] * cofactor[0][2] + m[0][3] * cofactor[0][3];
    double reciprocal = 1.0 / det;

    Matrix4 result;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            result.m[r][c] = cofactor[c][r] * reciprocal;
    }
    return result;
}

Matrix4 Matrix4::inverseAffine() const
{
    // Cyclic neighbours give the cofactors of the 3 x 3 block their signs.
    double cofactor[3][3];
    for (int r = 0; r < 3; ++r) {
        int r1 = (r + 1) % 3, r2 = (r + 2) % 3;
        for (int c = 0; c < 3; ++c) {
            int c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cofactor[r][c] = m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1];
        }
    }
    double det = m[0][0] * cofactor[0][0] + m[0][1] * cofactor[0][1] + m[0][2] * cofactor[0][2];
    double reciprocal = 1.0 / det;

    Matrix4 result;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            result.m[r][c] = cofactor[c][r] * reciprocal;
    }
    for (int r = 0; r < 3; ++r)
        result.m[r][3] = -(result.m[r][0] * m[0][3] + result.m[r][1] * m[1][3] + result.m[r][2] * m[2][3]);
    return result;
}

double Matrix4::determinant() const
{
    const double* rows[4] = {m[0], m[1], m[2], m[3]};
    return generalDeterminant(rows, 4);
}

double Matrix4::generalDeterminant(const double* const* rows, int n)
{
    if (n <= 0)
        return 0;
    if (n == 1)
        return rows[0][0];
    if (n == 2)
        return rows[0][0] * rows[1][1] - rows[1][0] * rows[0][1];

    const int size = n - 1;
    std::vector<double> minor(size * size);
    std::vector<const double*> minorRows(size);
    double sum = 0;
    for (int skip = 0; skip < n; ++skip) {
        for (int r = 0; r < size; ++r) {
            double* out = &minor[r * size];
            for (int c = 0; c < n; ++c) {
                if (c != skip)
                    *out++ = rows[r + 1][c];
            }
            minorRows[r] = &minor[r * size];
        }
        double sign = skip % 2 == 0 ? 1.0 : -1.0;
        sum += generalDeterminant(minorRows.data(), size) * sign * rows[0][skip];
    }
    return sum;
}

void Matrix4::getEulerAngles(double* ax, double* ay, double* az) const
{
    // Clamped so that a rotation whose element rounded just past 1 still gives angles.
    double ry = std::asin(std::clamp(m[0][2], -1.0, 1.0));
    double c = singlePrecisionCos(ry);
    double y = KORV_RAD_TO_DEG * ry;
    double x, z;
    if (std::fabs(c) > 0.005) {
        x = KORV_RAD_TO_DEG * singlePrecisionAtan2(-m[1][2] / c, m[2][2] / c);
        z = KORV_RAD_TO_DEG * singlePrecisionAtan2(-m[0][1] / c, m[0][0] / c);
        if (x < 0)
            x += 360;
        x = -std::fabs(x);
    } else {
        // Gimbal lock: the rotation about the first axis folds into the third.
        x = -0.0;
        z = KORV_RAD_TO_DEG * singlePrecisionAtan2(m[1][0], m[1][1]);
    }
    if (y < 0)
        y += 360;
    if (z < 0)
        z += 360;
    *ax = x;
    *ay = std::fabs(y);
    *az = std::fabs(z);
}

} // namespace Korvid
