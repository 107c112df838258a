/*
 * Pins down the matrix conventions that the rest of the engine relies on: row-major storage,
 * points as row vectors, and the translation in row 3. Small helpers build shifts and turns, and a
 * fixed sample matrix with no symmetry shows up swapped rows and columns. The tests go from layout
 * through products and point transforms to determinants, the two inverses and Euler angles.
 * Whole-number inputs are compared with zero tolerance because doubles hold such results exactly;
 * rotations get a small one for rounding.
 */
#include "KorvGeometryAsserts.h"
#include "KorvMatrix4.h"
#include "KorvQuaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace Korvid;
using KorvTest::matrixNear;
using KorvTest::vectorNear;

namespace {

Matrix4 translation(double x, double y, double z)
{
    Matrix4 m;
    m.setPosition(x, y, z);
    return m;
}

Matrix4 rotationAboutZ(double degrees)
{
    Quaternion q;
    q.createFromAxisAngle(0, 0, 1, degrees);
    return q.createMatrix();
}

// Invertible (its determinant is 72) and with a fourth column other than 0, 0, 0, 1, so code that
// assumes an affine matrix gives different results on it.
const Matrix4 sample(1, 2, 3, 4, 5, 6, 7, 8, 2, 6, 4, 8, 3, 1, 1, 2);

} // namespace

TEST(Matrix4, ValuesLieInMemoryRowAfterRow)
{
    static_assert(sizeof(Matrix4) == 16 * sizeof(double), "the 16 doubles go to OpenGL as they lie");
    // Element [r][c] must come out as 4r + c + 1, for example [3][0] as 13; comparing the bytes
    // then proves that nothing lies between or before the values.
    double values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = i + 1;

    Matrix4 fromPointer(values);
    EXPECT_EQ(2, fromPointer.m[0][1]);
    EXPECT_EQ(5, fromPointer.m[1][0]);
    EXPECT_EQ(13, fromPointer.m[3][0]);
    EXPECT_EQ(0, std::memcmp(values, &fromPointer, sizeof values));

    Matrix4 fromArguments(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_EQ(0, std::memcmp(values, &fromArguments, sizeof values));
    EXPECT_TRUE(matrixNear(fromPointer.transpose(), Matrix4(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16), 0));

    fromArguments.identity();
    EXPECT_TRUE(matrixNear(fromArguments, Matrix4(), 0));
    EXPECT_TRUE(matrixNear(Matrix4(), Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), 0));
}

TEST(Matrix4, ProductSumsRowsOfTheLeftTimesColumnsOfTheRight)
{
    // clang-format off
    const Matrix4 b(2, 0, 1, 0,
                    1, 3, 0, 1,
                    0, 1, 2, 1,
                    1, 0, 0, 3);
    // The first element is row 0 of the left times column 0 of the right: 1*2 + 2*1 + 3*0 + 4*1 =
    // 8. Swapping the factors would give other numbers.
    EXPECT_TRUE(matrixNear(sample * b, Matrix4(8, 9, 7, 17,
                                               24, 25, 19, 37,
                                               18, 22, 10, 34,
                                               9, 4, 5, 8), 0));
    // clang-format on
    EXPECT_TRUE(matrixNear(sample * Matrix4(), sample, 0));
    // The identity is tried on both sides, since a product that mixes up its factors could still
    // pass on one.
    EXPECT_TRUE(matrixNear(Matrix4() * sample, sample, 0));
}

TEST(Matrix4, PointsAreRowVectorsSoTheLeftFactorAppliesFirst)
{
    const Matrix4 shift = translation(1, 0, 0);
    const Matrix4 turn = rotationAboutZ(90);
    // The origin tells the two orders apart: shifting first moves it to (1, 0, 0), which the
    // quarter turn takes to (0, 1, 0), while turning first leaves it where it is.
    const Vector3 origin(0, 0, 0);
    // Shift, then turn the shifted point about the origin.
    EXPECT_TRUE(vectorNear((shift * turn) * origin, Vector3(0, 1, 0), 1e-7));
    // Turn (the origin stays), then shift.
    EXPECT_TRUE(vectorNear((turn * shift) * origin, Vector3(1, 0, 0), 1e-7));
    EXPECT_TRUE(vectorNear((shift * turn).getPosition(), Vector3(0, 1, 0), 1e-7));
}

TEST(Matrix4, PointsTakeTheTranslationRowAndDirectionsDoNot)
{
    Matrix4 m = translation(1, 2, 3);
    EXPECT_TRUE(vectorNear(m * Vector3(0, 0, 0), Vector3(1, 2, 3), 0));
    EXPECT_TRUE(vectorNear(m.rotateVector(Vector3(0, 0, 0)), Vector3(0, 0, 0), 0));
    EXPECT_TRUE(vectorNear(m.getPosition(), Vector3(1, 2, 3), 0));
    // The indices show where the translation lies: x is in row 3, column 0, and the fourth column
    // stays 0.
    EXPECT_EQ(1, m.m[3][0]);
    EXPECT_EQ(0, m.m[0][3]);

    // Each input component picks a row; no division by the fourth column.
    EXPECT_TRUE(
        vectorNear(sample * Vector3(1, 10, 100), Vector3(1 + 50 + 200 + 3, 2 + 60 + 600 + 1, 3 + 70 + 400 + 1), 0));
    // The same sums without row 3, so 254 becomes 251, 663 becomes 662 and 474 becomes 473.
    EXPECT_TRUE(vectorNear(sample.rotateVector(Vector3(1, 10, 100)), Vector3(251, 662, 473), 0));
}

TEST(Matrix4, SetScaleWritesTheDiagonalOnly)
{
    Matrix4 m = sample;
    m.setScale(Vector3(-1, -2, -3));
    EXPECT_TRUE(matrixNear(m, Matrix4(-1, 2, 3, 4, 5, -2, 7, 8, 2, 6, -3, 8, 3, 1, 1, 2), 0));
}

TEST(Matrix4, DeterminantExpandsAnySquareSize)
{
    const Matrix4 unimodular(2, 3, 1, 5, 1, 0, 3, 1, 0, 2, -3, 2, 0, 2, 3, 1);
    EXPECT_EQ(72, sample.determinant());
    EXPECT_EQ(1, unimodular.determinant());
    EXPECT_EQ(1, Matrix4().determinant());
    // The second row is twice the first, so the rows are dependent and the determinant is 0.
    EXPECT_EQ(0, Matrix4(1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 5, 5, 5, 5).determinant());

    const double r0[] = {2, -1, 0}, r1[] = {1, 3, 2}, r2[] = {0, 5, -4};
    const double* rows[] = {r0, r1, r2};
    // Sizes of zero and below give 0, not the 1 of an empty product.
    EXPECT_EQ(0, Matrix4::generalDeterminant(rows, 0));
    EXPECT_EQ(0, Matrix4::generalDeterminant(rows, -1));
    EXPECT_EQ(2, Matrix4::generalDeterminant(rows, 1));
    // A smaller size takes the top left block of the same rows: 2*3 - (-1)*1 = 7.
    EXPECT_EQ(7, Matrix4::generalDeterminant(rows, 2));
    // Expansion along the first row, whose signs alternate: the -1 in the second place counts as
    // +1, and the 0 in the third drops out.
    EXPECT_EQ(2 * (-12 - 10) + 1 * (-4 - 0), Matrix4::generalDeterminant(rows, 3));
}

TEST(Matrix4, InverseTable)
{
    struct Case {
        const char* name;
        Matrix4 input;
        Matrix4 expected;
        double tolerance;
    };
    // The zero tolerances hold because these inverses are exact in doubles: the integer matrix has
    // determinant 1, so its inverse is whole numbers too, and the scales are powers of two. In the
    // scaled case the new shift is the old one negated and divided by each scale: -1/2, -2/4,
    // -3/8.
    const Case cases[] = {
        {"identity", Matrix4(), Matrix4(), 0},
        {"translation", translation(1, 2, 3), translation(-1, -2, -3), 0},
        {"integer", Matrix4(2, 3, 1, 5, 1, 0, 3, 1, 0, 2, -3, 2, 0, 2, 3, 1),
            Matrix4(18, -35, -28, 1, 9, -18, -14, 1, -2, 4, 3, 0, -12, 24, 19, -1), 0},
        {"scale then shift", Matrix4(2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 1, 2, 3, 1),
            Matrix4(0.5, 0, 0, 0, 0, 0.25, 0, 0, 0, 0, 0.125, 0, -0.5, -0.5, -0.375, 1), 0},
        {"rotation", rotationAboutZ(30), rotationAboutZ(30).transpose(), 1e-15},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(matrixNear(c.input.inverse(), c.expected, c.tolerance)) << c.name;
        EXPECT_TRUE(matrixNear(c.input * c.input.inverse(), Matrix4(), 1e-14)) << c.name;
    }

    // A product of mixed parts, checked with the inverse on the left where the table has it on the
    // right. Rounding builds up over the products, hence the wider tolerance.
    const Matrix4 transform = translation(4, -5, 6) * rotationAboutZ(33) * sample;
    EXPECT_TRUE(matrixNear(transform.inverse() * transform, Matrix4(), 1e-12));
}

TEST(Matrix4, InverseOfASingularMatrixIsNotFinite)
{
    Matrix4 singular(1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 5, 5, 5, 5);
    // There is no error return for a zero determinant: the result itself carries infinities or
    // NaNs, so a caller who may pass a singular matrix has to test for them.
    Matrix4 result = singular.inverse();
    bool anyNotFinite = false;
    for (const auto& row : result.m) {
        for (double value : row)
            anyNotFinite = anyNotFinite || !std::isfinite(value);
    }
    EXPECT_TRUE(anyNotFinite);
}

TEST(Matrix4, InverseAffineReadsTheTranslationFromColumnThree)
{
    // This engine's transforms keep the translation in row 3, which is ignored here.
    EXPECT_TRUE(matrixNear(translation(1, 2, 3).inverseAffine(), Matrix4(), 0));

    // clang-format off
    const Matrix4 columnTranslation(2, 0, 0, 1,
                                    0, 2, 0, 2,
                                    0, 0, 2, 3,
                                    7, 7, 7, 7);
    // The upper left block is inverted and the column becomes minus that inverse times the old
    // one: -0.5*1, -0.5*2, -0.5*3. The row of sevens has no effect, and the last row comes out as
    // 0, 0, 0, 1.
    EXPECT_TRUE(matrixNear(columnTranslation.inverseAffine(), Matrix4(0.5, 0, 0, -0.5,
                                                                      0, 0.5, 0, -1,
                                                                      0, 0, 0.5, -1.5,
                                                                      0, 0, 0, 1), 0));
    // clang-format on

    Matrix4 turnAndShift = rotationAboutZ(40) * translation(5, 6, 7);
    // The shift by 5, 6, 7 sits in row 3 and so vanishes, leaving only the inverse of the turn,
    // which for a rotation is its transpose.
    EXPECT_TRUE(matrixNear(turnAndShift.inverseAffine(), rotationAboutZ(40).transpose(), 1e-15));
    // With the last row and column those of the identity, both inverses must agree.
    const Matrix4 block(2, 1, 0, 0, 1, 3, 1, 0, 0, 1, 4, 0, 0, 0, 0, 1);
    EXPECT_TRUE(matrixNear(block.inverseAffine(), block.inverse(), 1e-15));
}

namespace {

// The column-vector rotation Rx(a) Ry(b) Rz(c), angles in degrees, stored as it reads.
Matrix4 columnRotationXYZ(double a, double b, double c)
{
    const double toRadians = std::acos(-1.0) / 180;
    double ca = std::cos(a * toRadians), sa = std::sin(a * toRadians);
    double cb = std::cos(b * toRadians), sb = std::sin(b * toRadians);
    double cc = std::cos(c * toRadians), sc = std::sin(c * toRadians);
    return Matrix4(cb * cc, -cb * sc, sb, 0, ca * sc + sa * sb * cc, ca * cc - sa * sb * sc, -sa * cb, 0,
        sa * sc - ca * sb * cc, sa * cc + ca * sb * sc, ca * cb, 0, 0, 0, 0, 1);
}

} // namespace

TEST(Matrix4, EulerAnglesTable)
{
    struct Case {
        double a, b, c;
        double expectedX, expectedY, expectedZ;
    };
    // At 90 degrees only the sum of the first and third angles is left in the matrix, 10 + 20 =
    // 30; at -90 only their difference, 20 - 10 = 10. The first angle is then reported as zero.
    const Case cases[] = {
        {20, 30, 40, -20, 30, 40},
        // Negative angles come out shifted by a full turn; the first one then negated.
        {-20, -30, -40, -340, 330, 320},
        {0, 0, -30, 0, 0, 330},
        // Gimbal lock: the first rotation folds into the third.
        {10, 90, 20, 0, 90, 30},
        {10, -90, 20, 0, 270, 10},
    };
    for (const Case& c : cases) {
        // Starting from 1 makes an output that is never written fail the checks.
        double x = 1, y = 1, z = 1;
        columnRotationXYZ(c.a, c.b, c.c).getEulerAngles(&x, &y, &z);
        EXPECT_NEAR(c.expectedX, x, 1e-4) << c.a << " " << c.b << " " << c.c;
        EXPECT_NEAR(c.expectedY, y, 1e-4) << c.a << " " << c.b << " " << c.c;
        EXPECT_NEAR(c.expectedZ, z, 1e-4) << c.a << " " << c.b << " " << c.c;
        EXPECT_TRUE(std::signbit(x)) << "the first angle is never positive";
    }
}

TEST(Matrix4, EulerAnglesOfTheIdentityAreNegativeZeroZeroZero)
{
    double x = 1, y = 1, z = 1;
    Matrix4().getEulerAngles(&x, &y, &z);
    EXPECT_EQ(0, x);
    EXPECT_TRUE(std::signbit(x));
    EXPECT_EQ(0, y);
    EXPECT_FALSE(std::signbit(y));
    EXPECT_EQ(0, z);
    EXPECT_FALSE(std::signbit(z));
}

TEST(Matrix4, EulerAnglesSurviveAnElementRoundedPastOne)
{
    Matrix4 m = columnRotationXYZ(0, 90, 0);
    // Rounding in a chain of products can push a sine slightly past 1, where an arcsine is NaN.
    // The angles must stay finite and the second one at 90.
    m.m[0][2] = 1 + 1e-15;
    double x, y, z;
    m.getEulerAngles(&x, &y, &z);
    EXPECT_NEAR(90, y, 1e-4);
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(z));
}
