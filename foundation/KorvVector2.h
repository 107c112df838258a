#pragma once

namespace Korvid {

// A 2D position, size or texture coordinate.
class Vector2 {
public:
    Vector2() = default;
    Vector2(double x, double y)
        : x(x)
        , y(y)
    {
    }

    void set(double newX, double newY)
    {
        x = newX;
        y = newY;
    }

    Vector2 operator+(const Vector2& v) const { return Vector2(x + v.x, y + v.y); }
    Vector2 operator-(const Vector2& v) const { return Vector2(x - v.x, y - v.y); }
    Vector2 operator-() const { return Vector2(-x, -y); }
    Vector2 operator*(double factor) const { return Vector2(x * factor, y * factor); }
    Vector2 operator/(double divisor) const { return Vector2(x / divisor, y / divisor); }
    Vector2& operator+=(const Vector2& v) { return *this = *this + v; }
    Vector2& operator-=(const Vector2& v) { return *this = *this - v; }
    Vector2& operator*=(double factor) { return *this = *this * factor; }
    Vector2& operator/=(double divisor) { return *this = *this / divisor; }

    double dot(const Vector2& v) const { return x * v.x + y * v.y; }

    // Lengths are taken in single precision: the sum of squares is rounded to a float first.
    double length() const;
    double distance(const Vector2& v) const { return (*this - v).length(); }
    // Scales to unit length; vectors of length 1e-8 or less stay as they are.
    void Normalize();

    // The z component of the 3D cross product.
    double crossProduct(const Vector2& v) const { return x * v.y - y * v.x; }
    // Signed angle in radians from this direction to v, within [-pi, pi].
    double angle(const Vector2& v) const;

    double x = 0;
    double y = 0;
};

} // namespace Korvid
