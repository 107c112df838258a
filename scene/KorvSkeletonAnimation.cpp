/*
 * Holds the bone tracks of one animation and passes play, stop, update and speed calls on to them
 * in the order they were added.
 */
#include "KorvSkeletonAnimation.h"

#include "KorvBoneTrack.h"
#include "KorvObjectLife.h"

namespace Korvid {

SkeletonAnimation::SkeletonAnimation(const String& name, double duration)
    : name(name)
    , duration(duration)
{
}

// Defined here, where BoneTrack is a complete type, as deleting the tracks requires.
SkeletonAnimation::~SkeletonAnimation() = default;

void SkeletonAnimation::addBoneTrack(Adopted<BoneTrack> track)
{
    boneTracks.emplace_back(track);
}

BoneTrack* SkeletonAnimation::getBoneTrack(unsigned int index) const
{
    return index < boneTracks.size() ? boneTracks[index].get() : nullptr;
}

void SkeletonAnimation::Play(bool once)
{
    for (auto& track : boneTracks)
        track->Play(once);
}

void SkeletonAnimation::Stop()
{
    for (auto& track : boneTracks)
        track->Stop();
}

void SkeletonAnimation::Update()
{
    for (auto& track : boneTracks)
        track->Update();
}

// Reaches only the tracks present now; one added later is not given this speed.
void SkeletonAnimation::setSpeed(double speed)
{
    for (auto& track : boneTracks)
        track->setSpeed(speed);
}

} // namespace Korvid
