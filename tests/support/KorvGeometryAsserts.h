/*
 * Lets gtest compare vectors, quaternions and matrices within a tolerance. The checks return an
 * AssertionResult, so EXPECT_TRUE around one prints both values when it fails. They all come down
 * to near() on single components, and the describe overloads build the text for failures only.
 */
#pragma once

#include "KorvMatrix4.h"
#include "KorvQuaternion.h"
#include "KorvVector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

// Component-wise near comparisons of the geometric values, with readable failure messages.
namespace KorvTest {

inline std::string describe(const Korvid::Vector3& v)
{
    std::ostringstream out;
    // The stream's default of six significant digits would print 1.0000001 as 1, hiding the very
    // difference that failed a check.
    out.precision(10);
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return out.str();
}

inline std::string describe(const Korvid::Quaternion& q)
{
    std::ostringstream out;
    out.precision(10);
    out << "(x " << q.x << ", y " << q.y << ", z " << q.z << ", w " << q.w << ")";
    return out.str();
}

inline std::string describe(const Korvid::Matrix4& matrix)
{
    std::ostringstream out;
    out.precision(10);
    // Every row starts with a line break, so the matrix begins below the text that precedes it in
    // a message.
    for (const auto& row : matrix.m)
        out << "\n  [" << row[0] << ", " << row[1] << ", " << row[2] << ", " << row[3] << "]";
    return out.str();
}

// The rotation of that many degrees about the axis.
inline Korvid::Quaternion axisAngle(double ax, double ay, double az, double degrees)
{
    Korvid::Quaternion q;
    q.createFromAxisAngle(ax, ay, az, degrees);
    return q;
}

inline bool near(double a, double b, double tolerance)
{
    // The bound is inclusive, so a tolerance of 0 accepts equal finite values. A NaN on either
    // side makes the comparison false and so fails the check, as do two equal infinities, whose
    // difference is NaN.
    return std::fabs(a - b) <= tolerance;
}

inline ::testing::AssertionResult vectorNear(
    const Korvid::Vector3& actual, const Korvid::Vector3& expected, double tolerance)
{
    // The tolerance holds for each axis, not for the distance: at 0.1, a vector that is off by
    // 0.09 on all three axes passes although it lies about 0.156 away.
    if (near(actual.x, expected.x, tolerance) && near(actual.y, expected.y, tolerance)
        && near(actual.z, expected.z, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << describe(actual) << " is not within " << tolerance << " of "
                                         << describe(expected);
}

inline ::testing::AssertionResult quaternionNear(
    const Korvid::Quaternion& actual, const Korvid::Quaternion& expected, double tolerance)
{
    // Compares the numbers as they are, so q and -q differ here; sameRotation is the check that
    // accepts both.
    if (near(actual.x, expected.x, tolerance) && near(actual.y, expected.y, tolerance)
        && near(actual.z, expected.z, tolerance) && near(actual.w, expected.w, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << describe(actual) << " is not within " << tolerance << " of "
                                         << describe(expected);
}

// q and -q stand for the same rotation.
inline ::testing::AssertionResult sameRotation(
    const Korvid::Quaternion& actual, const Korvid::Quaternion& expected, double tolerance)
{
    // For example, w = -1 against an expected w = 1, with x, y and z at 0, is off by 2 in the
    // first comparison but matches the negated expectation in the second.
    if (quaternionNear(actual, expected, tolerance) || quaternionNear(actual, expected * -1.0, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << describe(actual) << " is not within " << tolerance << " of "
                                         << describe(expected) << " or its negation";
}

inline ::testing::AssertionResult matrixNear(
    const Korvid::Matrix4& actual, const Korvid::Matrix4& expected, double tolerance)
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Stops at the first element out of tolerance, going row by row, so the position in
            // the message is the first mismatch and later ones may exist.
            if (!near(actual.m[r][c], expected.m[r][c], tolerance))
                return ::testing::AssertionFailure() << describe(actual) << "\nis not within " << tolerance << " of"
                                                     << describe(expected) << "\nat [" << r << "][" << c << "]";
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace KorvTest
