#pragma once

#include "KorvMatrix4.h"
#include "KorvVector3.h"

namespace Korvid {

// A rotation as a quaternion: vector part (x, y, z) first, scalar w last.
class Quaternion {
public:
    Quaternion() = default;
    // The scalar part comes first.
    Quaternion(double w, double x, double y, double z)
        : x(x)
        , y(y)
        , z(z)
        , w(w)
    {
    }

    // The scalar part comes first.
    void set(double newW, double newX, double newY, double newZ);

    double Dot(const Quaternion& q) const { return x * q.x + y * q.y + z * q.z + w * q.w; }
    // The squared length.
    double Norm() const { return w * w + x * x + y * y + z * z; }
    // Scales to unit length (root in single precision) and returns the squared length it
    // had before. A zero quaternion becomes NaN.
    double normalize();
    // Conjugate over the squared length; a zero quaternion gives all zeros.
    Quaternion Inverse() const;
    // Conjugate over the squared length, without the zero guard.
    Quaternion inverse() const;

    // The Hamilton product this x q.
    Quaternion operator*(const Quaternion& q) const
    {
        return Quaternion(w * q.w - x * q.x - y * q.y - z * q.z, w * q.x + x * q.w + y * q.z - z * q.y,
            w * q.y + y * q.w + z * q.x - x * q.z, w * q.z + z * q.w + x * q.y - y * q.x);
    }
    Quaternion operator*(double factor) const { return Quaternion(w * factor, x * factor, y * factor, z * factor); }
    Quaternion operator+(const Quaternion& q) const { return Quaternion(w + q.w, x + q.x, y + q.y, z + q.z); }

    Quaternion Log() const;
    Quaternion Exp() const;

    // The rotation matrix, laid out for row vectors (the transpose of the column-vector form).
    Matrix4 createMatrix() const;
    // From an axis (not normalised) and an angle in degrees.
    void createFromAxisAngle(double ax, double ay, double az, double degrees);
    // From an angle in radians and an axis (not normalised).
    void FromAngleAxis(double radians, const Vector3& axis);
    // From three angles in degrees, about x (first), y (second) and z (third).
    void fromAxes(double first, double second, double third);
    // Writes the rotation angle in radians and the unit axis; without a vector part the
    // axis is (1, 0, 0) and the angle 0.
    void ToAngleAxis(double& radians, Vector3& axis) const;
    // The vector rotated by this quaternion: the vector part of q (v, 0) q^-1.
    Vector3 applyTo(const Vector3& v) const;
    // Leaves the quaternion unchanged.
    void lookAt(const Vector3& direction, const Vector3& up);

    // A fast approximation of 1 / sqrt(x), good to about 0.2%.
    static double InvSqrt(double x);

    // The inverse of createMatrix: reads the rotation in the row-vector layout.
    void createFromMatrix(const Matrix4& matrix);
    // Reads the rotation in the column-vector layout: for a matrix made by createMatrix
    // this gives the conjugate rotation.
    void setFromMatrix(const Matrix4& matrix);

    // Interpolation along the great arc; with shortestPath a target on the far side of the
    // sphere is negated first. Nearly parallel inputs fall back to a normalised lerp.
    static Quaternion Slerp(double t, const Quaternion& from, const Quaternion& to, bool shortestPath = false);
    static Quaternion Squad(double t, const Quaternion& p, const Quaternion& a, const Quaternion& b,
        const Quaternion& q, bool shortestPath = false);

    double x = 0;
    double y = 0;
    double z = 0;
    double w = 1;

private:
    void fromRotationBlock(const Matrix4& matrix, bool rowVectorLayout);
};

inline Quaternion operator*(double factor, const Quaternion& q)
{
    return q * factor;
}

} // namespace Korvid
