// Skeletal animations read from animation files and played by tweens on a clock the
// test drives: what the tracks write into their bones, and how animations switch.

#include "KorvBezierCurve.h"
#include "KorvBone.h"
#include "KorvBoneTrack.h"
#include "KorvGeometryAsserts.h"
#include "KorvSceneMesh.h"
#include "KorvSkeleton.h"
#include "KorvSkeletonAnimation.h"
#include "KorvSkeletonFiles.h"
#include "KorvTimerManager.h"
#include "KorvTweenManager.h"
#include "SceneTestEntities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace Korvid;
using KorvTest::BoneSpec;
using KorvTest::Bytes;
using KorvTest::CurveSpec;
using KorvTest::TrackSpec;

namespace {

// An eighth of a second is exact in binary and is 125 whole milliseconds, so adding up frames on
// the millisecond clock brings no rounding error.
constexpr double FRAME_SECONDS = 0.125;

// A straight curve of the channel from 0 at time 0 to `end` at time 1.
CurveSpec ramp(uint32_t type, double end)
{
    // A point is written as value first, then time, so {end, 1} means value `end` at time 1.
    return {type, {{0, 0}, {end, 1}}};
}

// The four rotation channels holding one quaternion.
std::vector<CurveSpec> steadyRotation(const Quaternion& q)
{
    // Two equal points per channel keep the value constant, so the rotation is the same at
    // whatever time the tween is read.
    return {{CURVE_QUAT_W, {{q.w, 0}, {q.w, 1}}}, {CURVE_QUAT_X, {{q.x, 0}, {q.x, 1}}},
        {CURVE_QUAT_Y, {{q.y, 0}, {q.y, 1}}}, {CURVE_QUAT_Z, {{q.z, 0}, {q.z, 1}}}};
}

// Two bones: "root" and "arm" under it, bound at (0, 2, 0) from its parent.
Bytes twoBones()
{
    // The second argument is the parent's index. The file order fixes the bone ids used by the
    // tracks below: 0 is "root" and 1 is "arm".
    BoneSpec arm("arm", 0);
    arm.position = Vector3(0, 2, 0);
    return KorvTest::skeletonFile({BoneSpec("root"), arm});
}

// The skeleton belongs to this derived fixture, so it is destroyed before the base destructor
// deletes the hub whose timer and tween managers its animations use.
class Animations : public KorvTest::SceneTest {
protected:
    Animations() { skeleton.loadSkeletonFromBytes(twoBones(), "two.skel"); }

    bool add(const std::string& name, const Bytes& bytes)
    {
        // The last argument is the file name that appears in error reports; the corrupt-file test
        // searches for it.
        return skeleton.addAnimationFromBytes(name, bytes, String(name + ".anim"));
    }

    // One frame: the tweens' timers, the tween manager, then the skeleton's step.
    void frame(double seconds = FRAME_SECONDS)
    {
        // The order matters: the timers learn the new time, the tween manager then writes the
        // track values, and the skeleton last copies them into the bones. Updating the skeleton
        // earlier would show the values of the frame before.
        clock += static_cast<uint32_t>(std::lround(seconds * 1000));
        CoreServices::getInstance()->getTimerManager()->updateTimers(clock);
        CoreServices::getInstance()->getTweenManager()->Update();
        skeleton.Update();
    }
    // After a play: the timers start, then each frame shows the tween time before it.
    void runFor(double seconds)
    {
        // This frame lets the timers start without time passing. The loop then runs one frame more
        // than the duration needs, because a frame shows the tween time before it: 0.5 s takes 4 +
        // 1 = 5 frames, and the last one shows 0.5.
        frame(0);
        for (int i = 0; i <= static_cast<int>(std::lround(seconds / FRAME_SECONDS)); ++i)
            frame();
    }

    Bone* arm() { return skeleton.getBone(1); }
    // Reads the matrix the skeleton wrote in its last update, so it changes only with a frame.
    double armX() { return arm()->getBoneMatrix().getPosition().x; }

    Skeleton skeleton;
    uint32_t clock = 1000;
};

TEST_F(Animations, FileCurvesLandInTheirChannels)
{
    ASSERT_TRUE(add("wave",
        KorvTest::animationFile(
            2, {{1, {{CURVE_LOC_X, {{2.5, 10}}}, {12, {{1, 1}}}, ramp(CURVE_SCALE_Y, 3), ramp(CURVE_LOC_X, 4)}}})));
    SkeletonAnimation* wave = skeleton.getAnimation("wave");
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->getDuration(), 2);
    ASSERT_EQ(wave->getNumBoneTracks(), 1u);
    BoneTrack* track = wave->getBoneTrack(0);
    EXPECT_EQ(track->targetBone, arm());
    EXPECT_EQ(track->trackLength, 2);
    ASSERT_NE(track->LocX, nullptr);
    EXPECT_EQ(track->LocX->getNumControlPoints(), 2u) << "a later curve of a type replaces the earlier one";
    ASSERT_NE(track->ScaleY, nullptr);
    EXPECT_EQ(track->ScaleX, nullptr);
    EXPECT_EQ(track->QuatW, nullptr);

    ASSERT_TRUE(add("point", KorvTest::animationFile(1, {{0, {{CURVE_LOC_Z, {{2.5, 10}}}}}})));
    BezierPoint* point = skeleton.getAnimation("point")->getBoneTrack(0)->LocZ->getControlPoint(0);
    EXPECT_EQ(point->point.x, 10) << "the stored second float is the time";
    EXPECT_EQ(point->point.y, 2.5) << "the stored first float is the value";
}

TEST_F(Animations, LocationTweensMoveTheBoneAndTheMeshItSkins)
{
    ASSERT_TRUE(add("slide", KorvTest::animationFile(1, {{1, {ramp(CURVE_LOC_X, 10)}}})));
    auto* mesh = new Mesh(MESH_POINTS);
    // The mesh is a single vertex at the origin, bound with full weight to bone 1, so its place
    // after skinning is simply where the arm's matrix puts the origin.
    auto* polygon = new Polygon();
    polygon->addVertex(0, 0, 0)->addBoneAssignment(1, 1.0);
    mesh->addPolygon(polygon);
    SceneMesh skinned(mesh);
    skinned.setSkeleton(&skeleton);

    skeleton.playAnimation("slide", false);
    EXPECT_EQ(skeleton.getCurrentAnimation(), skeleton.getAnimation("slide"));
    runFor(0.5);
    // The ramp climbs from 0 to 10 in 1 s, so at 0.5 s x is about 5.
    EXPECT_NEAR(armX(), 5, 0.05) << "half the time, half the curve";
    const Vector3 arm = this->arm()->getBoneMatrix().getPosition();
    EXPECT_NEAR(arm.y, 2, 1e-6) << "axes without a curve keep the bind position";
    EXPECT_TRUE(KorvTest::matrixNear(this->arm()->getTransformMatrix(), this->arm()->getBoneMatrix(), 0))
        << "the debug drawing follows";

    // Skinning happens in this call and overwrites the polygon's own vertex, which is read
    // directly afterwards.
    skinned.renderMeshLocally();
    EXPECT_TRUE(KorvTest::vectorNear(*polygon->getVertex(0), Vector3(armX(), 2, 0), 1e-9))
        << "the arm's final matrix carries the vertex";

    // Six frames add 0.75 s to the 0.5 s already played, which passes the 1 s duration. A tween
    // that stopped at its end would stand near 10 instead.
    for (int i = 0; i < 6; ++i)
        frame();
    EXPECT_LT(armX(), 2.5) << "a looping animation starts over after its duration";
}

TEST_F(Animations, RotationComesFromTheQuaternionCurvesAndScaleNeverEntersTheMatrix)
{
    Quaternion turn;
    turn.createFromAxisAngle(0, 0, 1, 90);
    std::vector<CurveSpec> curves = steadyRotation(turn);
    curves.push_back(ramp(CURVE_SCALE_X, 4));
    ASSERT_TRUE(add("turn", KorvTest::animationFile(1, {{1, curves}, {0, {}}})));
    // The root starts with a scale of 2 and an offset of 7, so the last check can tell an
    // untouched matrix from one the empty track has reset.
    skeleton.getBone(0)->setBoneMatrix(Matrix4(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 7, 7, 7, 1));
    skeleton.playAnimation("turn", false);
    runFor(0.5);

    BoneTrack* track = skeleton.getAnimation("turn")->getBoneTrack(0);
    EXPECT_TRUE(KorvTest::sameRotation(track->boneQuat, turn, 1e-4));
    // Scale runs from 0 to 4, so it is 2 at half time. The tweened vector keeps the curve's value
    // in y, as the curve points do, even for the x scale.
    EXPECT_NEAR(track->ScaleXVec.y, 2, 0.05) << "the scale channel is tweened";
    Matrix4 bind;
    bind.setPosition(0, 2, 0);
    // The tolerance of 1e-12 leaves no room for the tweened scale of 2. With the rotation applied
    // first, the turn does not move the arm away from (0, 2, 0).
    EXPECT_TRUE(KorvTest::matrixNear(arm()->getBoneMatrix(), track->boneQuat.createMatrix() * bind, 1e-12))
        << "rotation, then the bind position; scale 1";
    EXPECT_TRUE(KorvTest::matrixNear(skeleton.getBone(0)->getBoneMatrix(), Matrix4(), 0))
        << "a track without curves sets the identity rotation at the bind position";
}

TEST_F(Animations, PlayingTheCurrentLoopAgainLeavesItRunningWhilePlayOnceRestarts)
{
    ASSERT_TRUE(add("slide", KorvTest::animationFile(1, {{1, {ramp(CURVE_LOC_X, 10)}}})));
    skeleton.playAnimation("slide", false);
    runFor(0.5);
    const double halfWay = armX();
    // The animation is already current and looping, so this call must not rewind it: one frame
    // later x has passed the half-way value.
    skeleton.playAnimation("slide", false);
    frame();
    EXPECT_GT(armX(), halfWay) << "undisturbed";
    skeleton.playAnimation("slide", true);
    frame();
    frame();
    EXPECT_LT(armX(), 1.5) << "restarted from the beginning";
    // Twelve frames are 1.5 s, longer than the animation. Had the later call switched it to play
    // once, the arm would rest near its end value; a value below 9 shows that it has wrapped
    // round.
    for (int i = 0; i < 12; ++i)
        frame();
    EXPECT_LT(armX(), 9) << "the first play chose repeating; a later play-once keeps it";
}

TEST_F(Animations, PlayOnceStaysPlayOnceAndKeepsItsLastStep)
{
    ASSERT_TRUE(add("slide", KorvTest::animationFile(1, {{1, {ramp(CURVE_LOC_X, 10)}}})));
    skeleton.playAnimation("slide", true);
    // Two seconds is twice the duration, so a looping animation would have started over by now.
    // The end is checked as above 8 rather than equal to 10, since the arm keeps the last step
    // taken.
    runFor(2);
    const double end = armX();
    EXPECT_GT(end, 8);
    // No animation has this name, so "slide" stays current and the next call meets it already
    // finished.
    skeleton.playAnimation("other", false);
    skeleton.playAnimation("slide", false);
    for (int i = 0; i < 20; ++i)
        frame();
    // Twenty frames are 2.5 s. The false argument does not turn it into a loop, so the arm comes
    // to rest at the same value as before.
    EXPECT_NEAR(armX(), end, 1e-9) << "played again it runs once more and stops at its end";
}

TEST_F(Animations, SwitchingPausesThePreviousAnimation)
{
    ASSERT_TRUE(add("slide", KorvTest::animationFile(1, {{1, {ramp(CURVE_LOC_X, 10)}}})));
    // This track drives bone 0 alone, which leaves the arm without a driver after the switch.
    ASSERT_TRUE(add("lift", KorvTest::animationFile(1, {{0, {ramp(CURVE_LOC_Y, 10)}}})));
    skeleton.playAnimation("slide", false);
    runFor(0.5);
    skeleton.playAnimation("lift", false);
    // Track indices follow the file, not the bone ids: track 0 of "slide" drives bone 1. The value
    // is taken at the switch and must be unchanged after further frames.
    const double paused = skeleton.getAnimation("slide")->getBoneTrack(0)->LocXVec.y;
    const double armWhenSwitched = armX();
    runFor(0.25);
    EXPECT_EQ(skeleton.getAnimation("slide")->getBoneTrack(0)->LocXVec.y, paused) << "the old tweens are paused";
    EXPECT_EQ(armX(), armWhenSwitched) << "bones the new animation does not drive keep their last matrix";
    EXPECT_GT(skeleton.getBone(0)->getBoneMatrix().getPosition().y, 0);

    // An unknown name leaves the current animation as it is.
    skeleton.playAnimation("nothing of that name", false);
    EXPECT_EQ(skeleton.getCurrentAnimation(), skeleton.getAnimation("lift"));
    skeleton.playAnimationByIndex(0, false);
    EXPECT_EQ(skeleton.getCurrentAnimation(), skeleton.getAnimation("slide"));
    // With two animations the valid indices are 0 and 1, so 2 and -1 are both ignored.
    skeleton.playAnimationByIndex(2, false);
    skeleton.playAnimationByIndex(-1, false);
    EXPECT_EQ(skeleton.getCurrentAnimation(), skeleton.getAnimation("slide"));
}

TEST_F(Animations, SpeedScalesTheTimeTheTweensTake)
{
    ASSERT_TRUE(add("slide", KorvTest::animationFile(1, {{1, {ramp(CURVE_LOC_X, 10)}}})));
    SkeletonAnimation* slide = skeleton.getAnimation("slide");
    // A track has no tweens until its first play, so there is nothing yet for the speed or the
    // stop to act on.
    slide->setSpeed(2);
    slide->Stop();
    EXPECT_FALSE(slide->getBoneTrack(0)->initialized) << "speed and stop before the first play do nothing";
    skeleton.playAnimation("slide", false);
    runFor(0.25);
    // Expected values are read from the curve itself, so the tight tolerance does not depend on
    // how the ramp bends between its points.
    BezierCurve* curve = slide->getBoneTrack(0)->LocX;
    EXPECT_NEAR(armX(), curve->getPointAt(0.25).y, 1e-9) << "speed set before the first play has no lasting effect";
    slide->setSpeed(2);
    for (int i = 0; i < 2; ++i)
        frame();
    // Two frames are 0.25 s, which at speed 2 is 0.5 s of tween time: 0.25 + 0.5 = 0.75. The new
    // speed applies from the current point and does not restart the tween.
    EXPECT_NEAR(armX(), curve->getPointAt(0.75).y, 1e-9) << "0.25 s more at double speed";
}

TEST_F(Animations, NamesFindTheFirstAnimationAndNoAnimationsMeansNothingPlays)
{
    // With no animations loaded, neither index 0 nor a name selects anything, and the current
    // animation stays null.
    skeleton.playAnimationByIndex(0, false);
    skeleton.playAnimation("slide", false);
    EXPECT_EQ(skeleton.getCurrentAnimation(), nullptr);
    ASSERT_TRUE(add("same", KorvTest::animationFile(1, {{1, {}}})));
    // The same name is accepted twice and both animations are kept. The durations 1 and 2 show
    // that a lookup finds the one added first.
    ASSERT_TRUE(add("same", KorvTest::animationFile(2, {{1, {}}})));
    EXPECT_EQ(skeleton.getNumAnimations(), 2u);
    EXPECT_EQ(skeleton.getAnimation("same")->getDuration(), 1);
    skeleton.playAnimation("same", false);
    EXPECT_EQ(skeleton.getCurrentAnimation()->getDuration(), 1);
}

TEST_F(Animations, MissingAndCorruptFilesAddNothing)
{
    testing::internal::CaptureStderr();
    EXPECT_FALSE(skeleton.addAnimation("absent", "no/such/file.anim"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "an unopened file is not reported";

    const Bytes valid = KorvTest::animationFile(1, {{1, {ramp(CURVE_LOC_X, 10)}}, {0, steadyRotation(Quaternion())}});
    // Each entry breaks one field. Bone id 2 is one past the two bones, and the huge counts claim
    // far more data than follows, so they must be refused before memory is reserved or read by
    // them. The first 20 bytes kept in the point-count case are duration, track count, bone id,
    // curve count and curve type, four bytes each, which puts the bad number exactly where the
    // point count belongs. Cutting 3 bytes leaves the last float incomplete.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"bone id past the bones", KorvTest::animationFile(1, {{2, {}}})},
        {"track count beyond the bytes", KorvTest::float32(1) + KorvTest::u32(0xFFFFFFFF)},
        {"curve count beyond the bytes",
            KorvTest::float32(1) + KorvTest::u32(1) + KorvTest::u32(0) + KorvTest::u32(0x40000000)},
        {"point count beyond the bytes",
            KorvTest::animationFile(1, {{1, {{CURVE_LOC_X, {}}}}}).substr(0, 20) + KorvTest::u32(0x20000000)},
        {"duration not a number", KorvTest::float32(std::nan("")) + valid.substr(4)},
        {"truncated", valid.substr(0, valid.size() - 3)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(add("broken", bytes));
        // A rejected file is reported exactly once, and no half-read animation stays in the
        // skeleton.
        EXPECT_EQ(KorvTest::occurrences(testing::internal::GetCapturedStderr(), "broken.anim"), 1);
        EXPECT_EQ(skeleton.getNumAnimations(), 0u);
    }

    KorvTest::forEachCorruption(valid, 400, [&](const Bytes& bytes) {
        testing::internal::CaptureStderr();
        // A new skeleton for each variant keeps an accepted animation from affecting the next one.
        Skeleton fresh;
        fresh.loadSkeletonFromBytes(twoBones(), "two.skel");
        // A damaged file may still be accepted, for instance when just a curve value changed. It
        // is then played and stepped once, which must not crash; the resulting pose is not
        // checked.
        if (fresh.addAnimationFromBytes("fuzzed", bytes, "fuzzed.anim")) {
            fresh.playAnimation("fuzzed", false);
            fresh.Update();
        }
        // The capture has to be closed in each round, since GoogleTest allows one stderr capture
        // at a time; the text is dropped.
        testing::internal::GetCapturedStderr();
    });
}

} // namespace
