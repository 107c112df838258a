/*
 * Plays a bone's animation curves into its matrix. Curves are set first; the first Play builds
 * tweens that write into the track's own vectors and boneQuat, and from then on setCurve changes
 * nothing. Update advances no tween: it reads the values they last wrote and passes them to the
 * bone.
 */
#include "KorvBoneTrack.h"

#include "KorvBezierCurve.h"
#include "KorvBezierPathTween.h"
#include "KorvBone.h"
#include "KorvObjectLife.h"
#include "KorvQuaternionTween.h"
#include "KorvTween.h"

namespace Korvid {

BoneTrack::BoneTrack(Bone* bone, double length)
    : trackLength(length)
    , targetBone(bone)
{
}

BoneTrack::~BoneTrack()
{
    announceEnd();
    // The tweens were given the curves and addresses inside this object, so they go before the
    // curves.
    for (BezierPathTween* tween : pathTweens)
        delete tween;
    delete quatTween;
    for (int type = 0; type < CURVE_TYPE_COUNT; ++type)
        delete *curveSlot(type);
}

BezierCurve** BoneTrack::curveSlot(int type)
{
    // The order has to match BoneTrackCurveType: type 7, CURVE_LOC_X, picks LocX.
    BezierCurve** slots[CURVE_TYPE_COUNT] = {
        &ScaleX, &ScaleY, &ScaleZ, &QuatW, &QuatX, &QuatY, &QuatZ, &LocX, &LocY, &LocZ};
    return type >= 0 && type < CURVE_TYPE_COUNT ? slots[type] : nullptr;
}

void BoneTrack::setCurve(int type, BezierCurve* curve)
{
    BezierCurve** slot = curveSlot(type);
    // Once played, the tweens use the curves, so replacing one would delete it under them.
    if (!slot || initialized) {
        delete curve;
        return;
    }
    delete *slot;
    *slot = curve;
}

BezierCurve* BoneTrack::getCurve(int type) const
{
    BezierCurve** slot = const_cast<BoneTrack*>(this)->curveSlot(type);
    return slot ? *slot : nullptr;
}

void BoneTrack::addPathTween(BezierCurve* curve, Vector3* target, bool once)
{
    if (curve)
        pathTweens.push_back(new BezierPathTween(target, curve, Tween::EASE_NONE, trackLength, !once));
}

void BoneTrack::Play(bool once)
{
    // The tweens of the first call are kept, so `once` has no effect here.
    if (initialized) {
        for (BezierPathTween* tween : pathTweens) {
            tween->Reset();
            tween->Pause(false);
        }
        if (quatTween) {
            quatTween->Reset();
            quatTween->Pause(false);
        }
        return;
    }
    addPathTween(LocX, &LocXVec, once);
    addPathTween(LocY, &LocYVec, once);
    addPathTween(LocZ, &LocZVec, once);
    addPathTween(ScaleX, &ScaleXVec, once);
    addPathTween(ScaleY, &ScaleYVec, once);
    addPathTween(ScaleZ, &ScaleZVec, once);
    if (QuatW && QuatX && QuatY && QuatZ)
        quatTween = new QuaternionTween(&boneQuat, QuatW, QuatX, QuatY, QuatZ, Tween::EASE_NONE, trackLength, !once);
    initialized = true;
}

void BoneTrack::Stop()
{
    if (!initialized)
        return;
    for (BezierPathTween* tween : pathTweens)
        tween->Pause(true);
    if (quatTween)
        quatTween->Pause(true);
}

void BoneTrack::setSpeed(double speed)
{
    for (BezierPathTween* tween : pathTweens)
        tween->setSpeed(speed);
    if (quatTween)
        quatTween->setSpeed(speed);
}

void BoneTrack::Update()
{
    if (!targetBone)
        return;
    const Vector3 bindPosition = targetBone->getBaseMatrix().getPosition();
    // Each axis falls back by itself: with only LocY set, x and z stay at the bind position.
    const double x = LocX ? LocXVec.y : bindPosition.x;
    const double y = LocY ? LocYVec.y : bindPosition.y;
    const double z = LocZ ? LocZVec.y : bindPosition.z;
    Matrix4 translation;
    translation.setPosition(x, y, z);
    // The left factor applies first, so the rotation doesn't turn the location.
    const Matrix4 boneMatrix = boneQuat.createMatrix() * translation;
    // getBoneMatrix combines boneMatrix along the parent-bone links, while the entity tree has its
    // own transform; both get the same value.
    targetBone->setBoneMatrix(boneMatrix);
    targetBone->setTransformByMatrixPure(boneMatrix);
}

} // namespace Korvid
