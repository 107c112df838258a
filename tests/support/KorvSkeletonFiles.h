/*
 * Builds the bytes of skeleton and animation files in memory by joining fixed-width little-endian
 * fields. Every list and name is preceded by its 32-bit count, taken from the data itself, so
 * counts and contents agree. The callers fill BoneSpec, TrackSpec and CurveSpec, and skeletonFile
 * and animationFile walk them in order; nothing is checked on the way, so a test can also describe
 * bones or tracks that make no sense.
 */
#pragma once

#include "KorvQuaternion.h"
#include "KorvTestSupport.h"
#include "KorvVector3.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// Writers of skeleton and animation files, for tests and fuzz seeds: the engine only reads them.
namespace KorvTest {

// Narrows to single precision first, then copies the bit pattern into an integer so that
// littleEndian can order its bytes: 1.0 becomes 0x3F800000.
inline Bytes float32(double value)
{
    const float narrowed = static_cast<float>(value);
    uint32_t bits;
    std::memcpy(&bits, &narrowed, sizeof bits);
    return littleEndian(bits, 4);
}

inline Bytes u32(uint32_t value)
{
    return littleEndian(value, 4);
}

// One bone record. A bone with a parent index of 0 or more stores flag 1 and the index;
// otherwise it stores `rootFlag`.
struct BoneSpec {
    explicit BoneSpec(std::string name, int parent = -1, uint32_t rootFlag = 0)
        : name(std::move(name))
        , parent(parent)
        , rootFlag(rootFlag)
    {
    }

    std::string name;
    int parent;
    uint32_t rootFlag;
    Korvid::Vector3 position;
    // Both scales start at 1, so a bone that a test leaves alone is not shrunk to nothing.
    Korvid::Vector3 scale = Korvid::Vector3(1, 1, 1);
    Korvid::Quaternion rotation;
    Korvid::Vector3 restPosition;
    Korvid::Vector3 restScale = Korvid::Vector3(1, 1, 1);
    Korvid::Quaternion restRotation;
};

inline Bytes vectorBytes(const Korvid::Vector3& v)
{
    return float32(v.x) + float32(v.y) + float32(v.z);
}

// Stored w first.
inline Bytes quaternionBytes(const Korvid::Quaternion& q)
{
    return float32(q.w) + float32(q.x) + float32(q.y) + float32(q.z);
}

// The record's length depends on the name and the parent: a root named "hip" takes 4 + 3 + 4 bytes
// and then 80 for the two poses, 91 in all, while a child has 4 more for its parent's index.
inline Bytes boneRecord(const BoneSpec& bone)
{
    Bytes out = u32(static_cast<uint32_t>(bone.name.size())) + bone.name;
    out += bone.parent >= 0 ? u32(1) + u32(static_cast<uint32_t>(bone.parent)) : u32(bone.rootFlag);
    out += vectorBytes(bone.position) + vectorBytes(bone.scale) + quaternionBytes(bone.rotation);
    out += vectorBytes(bone.restPosition) + vectorBytes(bone.restScale) + quaternionBytes(bone.restRotation);
    return out;
}

inline Bytes skeletonFile(const std::vector<BoneSpec>& bones)
{
    Bytes out = u32(static_cast<uint32_t>(bones.size()));
    for (const BoneSpec& bone : bones)
        out += boneRecord(bone);
    return out;
}

// Points as the file stores them: (value, time).
struct CurveSpec {
    uint32_t type;
    std::vector<std::pair<double, double>> points;
};

struct TrackSpec {
    uint32_t boneId;
    std::vector<CurveSpec> curves;
};

// One track with one curve of two points takes 8 bytes of file header, 8 of track header, 8 of
// curve header and 16 of points, 40 in all.
inline Bytes animationFile(double duration, const std::vector<TrackSpec>& tracks)
{
    Bytes out = float32(duration) + u32(static_cast<uint32_t>(tracks.size()));
    for (const TrackSpec& track : tracks) {
        out += u32(track.boneId) + u32(static_cast<uint32_t>(track.curves.size()));
        for (const CurveSpec& curve : track.curves) {
            out += u32(curve.type) + u32(static_cast<uint32_t>(curve.points.size()));
            for (const auto& point : curve.points)
                out += float32(point.first) + float32(point.second);
        }
    }
    return out;
}

} // namespace KorvTest
