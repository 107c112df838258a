#pragma once

#include "KorvHandleRegistry.h"

namespace Korvid {
class Tween;
}

namespace Korvid::Script {

// Stops a tween once the object its target lies in ends, so it never writes into freed
// memory; goes away with whichever of the two ends first.
class TweenTargetWatch {
public:
    // `targetOwner` is the word of the object the tween's target lies in.
    static void watch(Tween* tween, const void* targetOwner);

    TweenTargetWatch(const TweenTargetWatch&) = delete;
    TweenTargetWatch& operator=(const TweenTargetWatch&) = delete;

private:
    struct Side : LifeLink {
        TweenTargetWatch* watch;
    };

    explicit TweenTargetWatch(Tween* tween);

    static void targetEnded(LifeLink* link);
    static void tweenEnded(LifeLink* link);

    Tween* tween;
    Side onTarget;
    Side onTween;
};

} // namespace Korvid::Script
