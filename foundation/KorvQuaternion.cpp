/*
 * Quaternion arithmetic for rotations: building them from angles, axes and matrices, converting
 * them back, and interpolating between them. Components are ordered w, x, y, z, and Norm serves as
 * the squared length throughout. The conversions to matrix, axis and logarithm assume unit length
 * and do not normalize first. Squad is built on Slerp, and both matrix readers share one routine.
 */
#include "KorvQuaternion.h"

#include "KorvMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Korvid {

namespace {

// Below this sine, Log and Exp leave the vector part as it is.
constexpr double MIN_SINE = 0.001;
// At or above this cosine magnitude, Slerp interpolates linearly.
constexpr double SLERP_LINEAR_COSINE = 0.999;

Quaternion divided(const Quaternion& q, double divisor)
{
    return Quaternion(q.w / divisor, q.x / divisor, q.y / divisor, q.z / divisor);
}

Quaternion conjugate(const Quaternion& q)
{
    return Quaternion(q.w, -q.x, -q.y, -q.z);
}

} // namespace

void Quaternion::set(double newW, double newX, double newY, double newZ)
{
    *this = Quaternion(newW, newX, newY, newZ);
}

// Returns the squared length from before the scaling, not the new one.
double Quaternion::normalize()
{
    double squaredLength = Norm();
    *this = divided(*this, singlePrecisionRoot(squaredLength));
    return squaredLength;
}

// A zero quaternion has no inverse and gives the zero quaternion instead of a division by zero.
Quaternion Quaternion::Inverse() const
{
    double norm = Norm();
    if (norm > 0)
        return divided(conjugate(*this), norm);
    return Quaternion(0, 0, 0, 0);
}

Quaternion Quaternion::inverse() const
{
    return conjugate(*this) * (1.0 / Norm());
}

Quaternion Quaternion::Log() const
{
    Quaternion result(0, x, y, z);
    // Outside this range the angle is zero or undefined, so the vector part is kept. For a unit
    // quaternion (cos a, n sin a) the result is (0, n a).
    if (std::fabs(w) < 1) {
        double angle = singlePrecisionAcos(w);
        double sine = singlePrecisionSin(angle);
        if (std::fabs(sine) >= MIN_SINE) {
            double factor = angle / sine;
            result.x = x * factor;
            result.y = y * factor;
            result.z = z * factor;
        }
    }
    return result;
}

Quaternion Quaternion::Exp() const
{
    double angle = singlePrecisionRoot(x * x + y * y + z * z);
    double sine = singlePrecisionSin(angle);
    Quaternion result(singlePrecisionCos(angle), x, y, z);
    // For tiny angles sine / angle is close to 1, so skipping the scaling costs little and avoids
    // 0 / 0 at angle zero.
    if (std::fabs(sine) >= MIN_SINE) {
        double factor = sine / angle;
        result.x = x * factor;
        result.y = y * factor;
        result.z = z * factor;
    }
    return result;
}

// Fills the rotation block for row vectors: row 0 is the image of the x axis. A turn by a about z
// gives the row (cos a, sin a, 0).
Matrix4 Quaternion::createMatrix() const
{
    Matrix4 result;
    result.m[0][0] = 1 - 2 * y * y - 2 * z * z;
    result.m[0][1] = 2 * x * y + 2 * w * z;
    result.m[0][2] = 2 * x * z - 2 * w * y;
    result.m[1][0] = 2 * x * y - 2 * w * z;
    result.m[1][1] = 1 - 2 * x * x - 2 * z * z;
    result.m[1][2] = 2 * y * z + 2 * w * x;
    result.m[2][0] = 2 * x * z + 2 * w * y;
    result.m[2][1] = 2 * y * z - 2 * w * x;
    result.m[2][2] = 1 - 2 * x * x - 2 * y * y;
    return result;
}

// The axis must have unit length, or the result will not. For 90 degrees about z, half is 45
// degrees and both w and z become 0.7071.
void Quaternion::createFromAxisAngle(double ax, double ay, double az, double degrees)
{
    double half = degrees / 180 * KORV_PI * 0.5;
    double sine = std::sin(half);
    set(std::cos(half), ax * sine, ay * sine, az * sine);
}

void Quaternion::FromAngleAxis(double radians, const Vector3& axis)
{
    double sine = std::sin(radians / 2);
    set(std::cos(radians / 2), axis.x * sine, axis.y * sine, axis.z * sine);
}

// Angles are in degrees about x, y and z. The product is y turn * z turn * x turn, so applyTo
// turns about x first, then z, then y.
void Quaternion::fromAxes(double first, double second, double third)
{
    double h1 = second / 2 * KORV_DEG_TO_RAD;
    double h2 = third / 2 * KORV_DEG_TO_RAD;
    double h3 = first / 2 * KORV_DEG_TO_RAD;
    double c1 = std::cos(h1), c2 = std::cos(h2), c3 = std::cos(h3);
    double s1 = std::sin(h1), s2 = std::sin(h2), s3 = std::sin(h3);
    set(c1 * c2 * c3 - s1 * s2 * s3, s1 * s2 * c3 + c1 * c2 * s3, s1 * c2 * c3 + c1 * s2 * s3,
        c1 * s2 * c3 - s1 * c2 * s3);
}

void Quaternion::ToAngleAxis(double& radians, Vector3& axis) const
{
    double squaredLength = x * x + y * y + z * z;
    if (squaredLength > 0) {
        // Rounding can push w just past 1, where acos would return NaN.
        radians = 2 * std::acos(std::clamp(w, -1.0, 1.0));
        axis = Vector3(x, y, z) * InvSqrt(squaredLength);
    } else {
        radians = 0;
        axis = Vector3(1, 0, 0);
    }
}

// Dividing by the norm inside Inverse cancels the quaternion's length, so a non-unit one still
// rotates without scaling.
Vector3 Quaternion::applyTo(const Vector3& v) const
{
    Quaternion rotated = *this * Quaternion(0, v.x, v.y, v.z) * Inverse();
    return Vector3(rotated.x, rotated.y, rotated.z);
}

void Quaternion::lookAt(const Vector3&, const Vector3&) {}

// Approximates 1 / sqrt(x) for positive x: halving the float's bits gives a first estimate, and
// one Newton step refines it. For 4 the estimate 0.4831 becomes 0.4992.
double Quaternion::InvSqrt(double x)
{
    float value = static_cast<float>(x);
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits = 0x5F3759D5u - (bits >> 1);
    float estimate;
    std::memcpy(&estimate, &bits, sizeof estimate);
    return estimate * (1.5f - 0.5f * value * estimate * estimate);
}

void Quaternion::createFromMatrix(const Matrix4& matrix)
{
    fromRotationBlock(matrix, true);
}

void Quaternion::setFromMatrix(const Matrix4& matrix)
{
    fromRotationBlock(matrix, false);
}

// The trace method. The two layouts differ only in the sign of the antisymmetric parts.
void Quaternion::fromRotationBlock(const Matrix4& matrix, bool rowVectorLayout)
{
    const auto& m = matrix.m;
    // createFromMatrix undoes createMatrix; setFromMatrix reads the transposed layout, so the same
    // matrix gives it the conjugate rotation.
    auto antisymmetric = [&](int j, int k) { return rowVectorLayout ? m[j][k] - m[k][j] : m[k][j] - m[j][k]; };
    static const int next[3] = {1, 2, 0};
    double* component[3] = {&x, &y, &z};

    double trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0) {
        double root = singlePrecisionRoot(trace + 1);
        double factor = 0.5 / root;
        w = root / 2;
        for (int i = 0; i < 3; ++i)
            *component[i] = antisymmetric(next[i], next[next[i]]) * factor;
        return;
    }

    // With no positive trace, w may be near zero, so the largest diagonal element picks the
    // component to divide by. A half turn about y has the diagonal -1, 1, -1: i is 1, root is 2
    // and y becomes 1.
    int i = 0;
    if (m[1][1] > m[0][0])
        i = 1;
    if (m[2][2] > m[i][i])
        i = 2;
    int j = next[i], k = next[j];
    double root = singlePrecisionRoot(m[i][i] - m[j][j] - m[k][k] + 1);
    double factor = root != 0 ? 0.5 / root : 0;
    *component[i] = root / 2;
    w = antisymmetric(j, k) * factor;
    *component[j] = (m[j][i] + m[i][j]) * factor;
    *component[k] = (m[k][i] + m[i][k]) * factor;
}

Quaternion Quaternion::Slerp(double t, const Quaternion& from, const Quaternion& to, bool shortestPath)
{
    double cosine = from.Dot(to);
    Quaternion target = to;
    // A quaternion and its negative are the same rotation; flipping the target takes the shorter
    // arc.
    if (cosine < 0 && shortestPath) {
        cosine = -cosine;
        target = to * -1.0;
    }

    // Near a cosine of 1 or -1 the sine nears zero and the weights would lose precision. At cosine
    // 0 and t 0.5, both weights are 0.7071.
    if (std::fabs(cosine) < SLERP_LINEAR_COSINE) {
        double sine = singlePrecisionRoot(1 - cosine * cosine);
        double angle = singlePrecisionAtan2(sine, cosine);
        double fromWeight = singlePrecisionSin((1 - t) * angle) / sine;
        double toWeight = singlePrecisionSin(t * angle) / sine;
        return from * fromWeight + target * toWeight;
    }

    Quaternion blend = from * (1 - t) + target * t;
    return divided(blend, singlePrecisionRoot(blend.Norm()));
}

// The outer parameter is 0 at t 0 and t 1, so the curve starts at p and ends at q; a and b only
// pull on the middle, most at t 0.5, where it is 0.5.
Quaternion Quaternion::Squad(
    double t, const Quaternion& p, const Quaternion& a, const Quaternion& b, const Quaternion& q, bool shortestPath)
{
    return Slerp(2 * t * (1 - t), Slerp(t, p, q, shortestPath), Slerp(t, a, b, shortestPath), shortestPath);
}

} // namespace Korvid
