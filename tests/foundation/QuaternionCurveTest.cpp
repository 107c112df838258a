/*
 * Builds a quaternion curve from four component curves and checks its keys, the blend between them
 * and its edge cases. The fixture fills the w, x, y and z curves from one key table before each
 * test, so a test may clear or replace them freely. A single parameter from 0 to 1 spans the whole
 * curve, while the other overload takes a segment index and a local parameter.
 */
#include "KorvBezierCurve.h"
#include "KorvQuaternionCurve.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Korvid;

namespace {

// The default tolerance of 0 demands equal components, so a negated quaternion fails although it
// describes the same rotation.
void expectQuaternion(const Quaternion& actual, const Quaternion& expected, double tolerance = 0.0)
{
    EXPECT_NEAR(actual.w, expected.w, tolerance);
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct Key {
    Quaternion inTangent, value, outTangent;
};

// Three keys turning about z from the identity through 90 to 180 degrees, with
// tangents off the keys' values.
const std::vector<Key> kKeys = {
    {Quaternion(0.9, 0.1, 0, 0), Quaternion(1, 0, 0, 0), Quaternion(0.95, 0, 0.1, 0.2)},
    {Quaternion(0.8, 0, 0, 0.6), Quaternion(0.70710678, 0, 0, 0.70710678), Quaternion(0.6, 0.1, 0, 0.8)},
    {Quaternion(0.1, 0, 0, 0.95), Quaternion(0, 0, 0, 1), Quaternion(0, 0, 0, 1)},
};

// One animation curve per component: key k sits at time k, its handles at
// k -/+ 0.3, and the component's value in the y coordinates.
class QuaternionCurveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (size_t k = 0; k < kKeys.size(); ++k) {
            double time = static_cast<double>(k);
            const Key& key = kKeys[k];
            // The member pointer selects which component a curve receives, so all four curves get
            // the same key times.
            auto add = [&](BezierCurve& curve, double Quaternion::*component) {
                curve.addControlPoint2dWithHandles(time - 0.3, key.inTangent.*component, time, key.value.*component,
                    time + 0.3, key.outTangent.*component);
            };
            add(w, &Quaternion::w);
            add(x, &Quaternion::x);
            add(y, &Quaternion::y);
            add(z, &Quaternion::z);
        }
    }

    BezierCurve w, x, y, z;
};

} // namespace

TEST_F(QuaternionCurveTest, KeysAndSquadBetweenThem)
{
    QuaternionCurve curve(&w, &x, &y, &z);
    const Key& first = kKeys[0];
    const Key& second = kKeys[1];

    // Three keys make two segments, so the parameters 0, 0.5 and 1 fall exactly on the keys.
    expectQuaternion(curve.interpolate(0.0, false), first.value);
    expectQuaternion(curve.interpolate(0.5, false), second.value);
    expectQuaternion(curve.interpolate(1.0, false), kKeys[2].value);
    // 0.25 * 2 segments = 0.5, halfway through the first one. The inner control points are the
    // tangents facing each other: out of the first key, into the second.
    expectQuaternion(curve.interpolate(0.25, false),
        Quaternion::Squad(0.5, first.value, first.outTangent, second.inTangent, second.value, false));
    expectQuaternion(curve.interpolate(1u, 1.0, false), kKeys[2].value);

    // Worked out independently from the single-precision Slerp.
    expectQuaternion(curve.interpolate(0.25, false),
        Quaternion(0.9150923423128277, 0, 0.025839343238835445, 0.3984557925160087), 1e-6);
    // 0.15 * 2 = 0.3 into the first segment, this time with the shortest path switched on.
    expectQuaternion(curve.interpolate(0.15, true),
        Quaternion(0.958619171591613, 0, 0.030195059322891578, 0.27533032051471484), 1e-6);
}

TEST_F(QuaternionCurveTest, ParametersOutsideTheCurveStayOnIt)
{
    QuaternionCurve curve(&w, &x, &y, &z);
    expectQuaternion(curve.interpolate(-2.0, true), kKeys[0].value);
    expectQuaternion(curve.interpolate(5.0, true), kKeys[2].value);
    // Index 2 is the last key and starts no segment, so the local parameter has no effect; larger
    // indices end there too.
    expectQuaternion(curve.interpolate(2u, 0.5, true), kKeys[2].value);
    expectQuaternion(curve.interpolate(40u, 0.0, true), kKeys[2].value);
}

TEST_F(QuaternionCurveTest, GeneratingAgainAppendsAndTheCurveIgnoresLaterChanges)
{
    QuaternionCurve curve(&w, &x, &y, &z);
    // The keys were copied at construction, so emptying a source curve changes nothing.
    w.clearControlPoints();
    expectQuaternion(curve.interpolate(0.5, false), kKeys[1].value);

    // Six keys now: the second run starts again from the first key.
    curve.generatePointsFromCurves(&x, &x, &y, &z);
    // Six keys make five segments: 0.4 * 5 = 2 is the last key of the first run, and 0.6 * 5 = 3
    // is the first key of the second.
    expectQuaternion(curve.interpolate(0.4, false), kKeys[2].value);
    Quaternion restart = kKeys[0].value;
    // The x curve was passed in place of the emptied w curve, so the appended key has x's value as
    // its w.
    restart.w = kKeys[0].value.x;
    expectQuaternion(curve.interpolate(0.6, false), restart);
}

TEST_F(QuaternionCurveTest, ShortOrMissingComponentCurvesMakeOnlyWholeKeys)
{
    // With two z points against three elsewhere, only two complete keys exist, and parameter 1
    // lands on the second.
    z.clearControlPoints();
    z.addControlPoint2d(0, kKeys[0].value.z);
    z.addControlPoint2d(1, kKeys[1].value.z);
    QuaternionCurve shortCurve(&w, &x, &y, &z);
    expectQuaternion(shortCurve.interpolate(1.0, false), kKeys[1].value);

    // One null component leaves no keys at all; both overloads then return the identity, and
    // recalculating tangents must cope with the empty curve.
    QuaternionCurve missing(&w, nullptr, &y, &z);
    expectQuaternion(missing.interpolate(0.7, false), Quaternion());
    missing.recalcTangents();
    expectQuaternion(missing.interpolate(0u, 0.5, false), Quaternion());
}
