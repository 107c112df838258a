#pragma once

#include "KorvAdopted.h"
#include "KorvObjectLife.h"
#include "KorvString.h"

#include <memory>
#include <vector>

namespace Korvid {

class BoneTrack;

// A named animation of a skeleton: one track per animated bone, all of one duration.
// The animation owns its tracks.
class SkeletonAnimation : public ObjectLife {
public:
    SkeletonAnimation(const String& name, double duration);
    virtual ~SkeletonAnimation();

    SkeletonAnimation(const SkeletonAnimation&) = delete;
    SkeletonAnimation& operator=(const SkeletonAnimation&) = delete;

    // Takes the track.
    void addBoneTrack(Adopted<BoneTrack> track);
    const String& getName() const { return name; }
    double getDuration() const { return duration; }
    unsigned int getNumBoneTracks() const { return static_cast<unsigned int>(boneTracks.size()); }
    // Null for an index not below the count.
    BoneTrack* getBoneTrack(unsigned int index) const;

    // Each runs the track operation of that name on every track, in order.
    void Play(bool once);
    void Stop();
    void Update();
    void setSpeed(double speed);

private:
    String name;
    double duration;
    std::vector<std::unique_ptr<BoneTrack>> boneTracks;
};

} // namespace Korvid
