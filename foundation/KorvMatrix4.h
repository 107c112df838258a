#pragma once

#include "KorvBase.h"
#include "KorvVector3.h"

namespace Korvid {

// A 4 x 4 transform for row vectors: a point p is transformed as p x M, so the translation
// lies in row 3 (m[3][0..2]) and A x B applies A first. The 16 doubles lie in memory row
// after row, which is also the order in which they go to and come from OpenGL.
class Matrix4 : public KorvBase {
public:
    Matrix4() { identity(); }
    // Copies 16 values, row after row.
    explicit Matrix4(const double* values);
    Matrix4(double m00, double m01, double m02, double m03, double m10, double m11, double m12, double m13, double m20,
        double m21, double m22, double m23, double m30, double m31, double m32, double m33)
        : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}}
    {
    }

    void identity();

    // result[r][c] = sum over k of this[r][k] x b[k][c]. Each result row is built as a sum
    // of b's rows scaled by this row's elements, in the order k = 0..3, which gives the same
    // values as the element formula and lets the compiler work on whole rows.
    Matrix4 operator*(const Matrix4& b) const
    {
        Matrix4 result;
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c)
                result.m[r][c] = m[r][0] * b.m[0][c];
            for (int k = 1; k < 4; ++k) {
                for (int c = 0; c < 4; ++c)
                    result.m[r][c] += m[r][k] * b.m[k][c];
            }
        }
        return result;
    }

    // Transforms p as a point (with the translation row); there is no division by w.
    Vector3 operator*(const Vector3& p) const { return rotateVector(p) + getPosition(); }
    // Transforms v as a direction: the upper 3 x 3 only.
    Vector3 rotateVector(const Vector3& v) const
    {
        return Vector3(v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]);
    }

    Vector3 getPosition() const { return Vector3(m[3][0], m[3][1], m[3][2]); }
    void setPosition(double x, double y, double z);
    // Writes the diagonal scale elements only; rotation and translation stay.
    void setScale(const Vector3& scale);

    Matrix4 transpose() const;
    // The full inverse by cofactors; a singular matrix gives infinities or NaNs.
    Matrix4 inverse() const;
    // The inverse of an affine matrix whose translation is read from column 3 (the
    // column-vector layout). For this engine's transforms (translation in row 3) that
    // is the inverse of the 3 x 3 block alone, without translation.
    Matrix4 inverseAffine() const;
    double determinant() const;
    // Determinant of the n x n matrix given as n row pointers, by expansion along row 0.
    static double generalDeterminant(const double* const* rows, int n);

    // Writes the rotation as three angles in degrees; the first is never positive.
    void getEulerAngles(double* ax, double* ay, double* az) const;

    double m[4][4];
};

} // namespace Korvid
