// The animation file: little-endian, 32-bit floats and unsigned counts. A duration and a
// track count; each track a bone id and a curve count; each curve a type (0 to 9, others
// are read and dropped), a point count and its points as (value, time) pairs.
#include "KorvBezierCurve.h"
#include "KorvBoneTrack.h"
#include "KorvByteReader.h"
#include "KorvLogger.h"
#include "KorvSkeleton.h"
#include "KorvSkeletonAnimation.h"

#include <cmath>

namespace Korvid {

namespace {

// Smallest sizes of the file's parts, each two 4-byte values. The counts are checked against them
// before anything is read or made from them.
constexpr size_t TRACK_HEADER_BYTES = 8;
constexpr size_t CURVE_HEADER_BYTES = 8;
constexpr size_t POINT_BYTES = 8;

// One curve into the track, or a text saying what is wrong with it.
const char* readCurve(ByteReader& in, BoneTrack& track)
{
    uint32_t type = 0, pointCount = 0;
    if (!in.u32(type) || !in.u32(pointCount))
        return "ends early";
    // Also guarantees the reads in the loop below, whose results are therefore not tested: 20
    // bytes left allow 2 points.
    if (pointCount > in.remaining() / POINT_BYTES)
        return "counts more curve points than it holds";
    auto curve = std::make_unique<BezierCurve>();
    for (uint32_t point = 0; point < pointCount; ++point) {
        double value = 0, time = 0;
        in.f32(value);
        in.f32(time);
        // The file stores the value first, but the curve takes time as its x coordinate, so the
        // two swap places.
        curve->addControlPoint2d(time, value);
    }
    // An unknown type is passed as -1. Its points have been read all the same, which leaves the
    // reader at the start of the next curve.
    track.setCurve(type < CURVE_TYPE_COUNT ? static_cast<int>(type) : -1, curve.release());
    return nullptr;
}

const char* readTrack(ByteReader& in, const Skeleton& skeleton, SkeletonAnimation& animation, double duration)
{
    uint32_t boneId = 0, curveCount = 0;
    if (!in.u32(boneId) || !in.u32(curveCount))
        return "ends early";
    // The skeleton must therefore be loaded before its animations: with no bones, any track is a
    // fault.
    if (boneId >= skeleton.getNumBones())
        return "names a bone the skeleton does not hold";
    if (curveCount > in.remaining() / CURVE_HEADER_BYTES)
        return "counts more curves than it holds";
    auto track = std::make_unique<BoneTrack>(skeleton.getBone(static_cast<int>(boneId)), duration);
    for (uint32_t curve = 0; curve < curveCount; ++curve) {
        if (const char* fault = readCurve(in, *track))
            return fault;
    }
    // Handed over only when its curves are complete; on a fault above, the unique_ptr frees the
    // track.
    animation.addBoneTrack(track.release());
    return nullptr;
}

const char* readAnimation(ByteReader& in, const Skeleton& skeleton, SkeletonAnimation*& made, const String& name)
{
    double duration = 0;
    uint32_t trackCount = 0;
    if (!in.f32(duration) || !in.u32(trackCount))
        return "ends early";
    // Refuses infinity as well as NaN, before the duration is passed on to the tracks.
    if (!std::isfinite(duration))
        return "holds a duration that is not a number";
    if (trackCount > in.remaining() / TRACK_HEADER_BYTES)
        return "counts more tracks than it holds";
    auto animation = std::make_unique<SkeletonAnimation>(name, duration);
    for (uint32_t track = 0; track < trackCount; ++track) {
        if (const char* fault = readTrack(in, skeleton, *animation, duration))
            return fault;
    }
    // Set only on success, so after a fault the caller's pointer is unchanged and the half-built
    // animation is freed here.
    made = animation.release();
    return nullptr;
}

} // namespace

bool Skeleton::addAnimation(const String& name, const String& fileName)
{
    std::string bytes;
    if (!ByteReader::readWholeFile(fileName, bytes))
        return false;
    return addAnimationFromBytes(name, bytes, fileName);
}

bool Skeleton::addAnimationFromBytes(const String& name, const std::string& bytes, const String& source)
{
    ByteReader in(bytes);
    SkeletonAnimation* animation = nullptr;
    // Parsing only reads the skeleton, so a fault leaves the list of animations as it was.
    if (const char* fault = readAnimation(in, *this, animation, name)) {
        Logger::log("Animation file %s %s\n", source.c_str(), fault);
        return false;
    }
    // Names are not checked for duplicates: a second animation of the same name is kept, but
    // getAnimation() finds the first, and the later one is reached by index.
    animations.emplace_back(animation);
    return true;
}

} // namespace Korvid
