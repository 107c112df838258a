#pragma once

#include "KorvObjectLife.h"
#include "KorvQuaternion.h"
#include "KorvVector3.h"
#include "KorvWatched.h"

#include <memory>
#include <vector>

namespace Korvid {

class BezierCurve;
class BezierPathTween;
class Bone;
class QuaternionTween;

// The curve channels of one animated bone, in the animation file's type numbering.
enum BoneTrackCurveType {
    CURVE_SCALE_X = 0,
    CURVE_SCALE_Y,
    CURVE_SCALE_Z,
    CURVE_QUAT_W,
    CURVE_QUAT_X,
    CURVE_QUAT_Y,
    CURVE_QUAT_Z,
    CURVE_LOC_X,
    CURVE_LOC_Y,
    CURVE_LOC_Z,
    CURVE_TYPE_COUNT
};

// One bone's animation: up to ten curves, and the tweens that run along them over the
// track's length once it is first played. The track owns its curves and its tweens; a bone
// deleted while the track moves it is let go of.
class BoneTrack : public ObjectLife {
public:
    BoneTrack(Bone* bone, double length);
    virtual ~BoneTrack();

    BoneTrack(const BoneTrack&) = delete;
    BoneTrack& operator=(const BoneTrack&) = delete;

    // Takes the curve, replacing (and deleting) an earlier one of that type. A type
    // outside the channels, or a track already played, deletes the curve instead.
    void setCurve(int type, BezierCurve* curve);
    BezierCurve* getCurve(int type) const;

    // The first call makes the tweens (repeating unless `once`); later calls restart them.
    void Play(bool once);
    // Pauses the tweens of a played track.
    void Stop();
    // Runs the tweens' durations at `speed` times their rate; nothing before the first Play.
    void setSpeed(double speed);
    // Gives the bone the rotation of boneQuat and the tweened location (bind pose where
    // no location curve exists) as its bone matrix and its entity transform.
    void Update();

    BezierCurve *ScaleX = nullptr, *ScaleY = nullptr, *ScaleZ = nullptr;
    BezierCurve *QuatW = nullptr, *QuatX = nullptr, *QuatY = nullptr, *QuatZ = nullptr;
    BezierCurve *LocX = nullptr, *LocY = nullptr, *LocZ = nullptr;
    // The tweened channel values sit in each vector's y.
    Vector3 LocXVec, LocYVec, LocZVec;
    Vector3 ScaleXVec, ScaleYVec, ScaleZVec;
    Quaternion boneQuat;
    QuaternionTween* quatTween = nullptr;
    Vector3 QuatWVec, QuatXVec, QuatYVec, QuatZVec;
    double trackLength;
    bool initialized = false;
    Watched<Bone> targetBone;
    // Owned, like quatTween.
    std::vector<BezierPathTween*> pathTweens;

private:
    BezierCurve** curveSlot(int type);
    void addPathTween(BezierCurve* curve, Vector3* target, bool once);
};

} // namespace Korvid
