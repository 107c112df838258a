#pragma once

#include "KorvBase.h"

namespace Korvid {

// A 3D position, direction or scale; also the base of the renderer's vertex.
class Vector3 : public KorvBase {
public:
    Vector3() = default;
    explicit Vector3(double all)
        : x(all)
        , y(all)
        , z(all)
    {
    }
    Vector3(double x, double y, double z)
        : x(x)
        , y(y)
        , z(z)
    {
    }

    void set(double newX, double newY, double newZ)
    {
        x = newX;
        y = newY;
        z = newZ;
    }

    Vector3 operator+(const Vector3& v) const { return Vector3(x + v.x, y + v.y, z + v.z); }
    Vector3 operator-(const Vector3& v) const { return Vector3(x - v.x, y - v.y, z - v.z); }
    Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3 operator*(double factor) const { return Vector3(x * factor, y * factor, z * factor); }
    Vector3 operator/(double divisor) const { return Vector3(x / divisor, y / divisor, z / divisor); }
    Vector3& operator+=(const Vector3& v) { return *this = *this + v; }
    Vector3& operator-=(const Vector3& v) { return *this = *this - v; }
    Vector3& operator*=(double factor) { return *this = *this * factor; }
    Vector3& operator/=(double divisor) { return *this = *this / divisor; }

    double dot(const Vector3& v) const { return x * v.x + y * v.y + z * v.z; }

    // Lengths are taken in single precision: the sum of squares is rounded to a float first.
    double length() const;
    double distance(const Vector3& v) const { return (*this - v).length(); }
    // Scales to unit length; vectors of length 1e-8 or less stay as they are.
    void Normalize();

    // The right-handed cross product.
    Vector3 crossProduct(const Vector3& v) const
    {
        return Vector3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
    }
    // Unsigned angle in radians between the two directions, in single precision.
    double angleBetween(const Vector3& v) const;

    double x = 0;
    double y = 0;
    double z = 0;
};

} // namespace Korvid
