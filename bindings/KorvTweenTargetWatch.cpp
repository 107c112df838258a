/*
 * Ties a tween to its target's owner through two registry links inside one heap object, which
 * deletes itself when either side ends.
 */
#include "KorvTweenTargetWatch.h"

#include "KorvTween.h"
#include "KorvcoreClasses.h"

namespace Korvid::Script {

TweenTargetWatch::TweenTargetWatch(Tween* tween)
    : tween(tween)
    , onTarget{{targetEnded, nullptr, nullptr, nullptr}, this}
    , onTween{{tweenEnded, nullptr, nullptr, nullptr}, this}
{
}

void TweenTargetWatch::watch(Tween* tween, const void* targetOwner)
{
    auto* watch = new TweenTargetWatch(tween);
    HandleRegistry::link(&watch->onTarget, targetOwner);
    HandleRegistry::link(&watch->onTween, toWord(tween));
    // The watch outlives this call only with both keys set; a half-linked one is undone.
    if (watch->onTarget.key && watch->onTween.key)
        return;
    HandleRegistry::unlink(&watch->onTarget);
    HandleRegistry::unlink(&watch->onTween);
    delete watch;
}

void TweenTargetWatch::targetEnded(LifeLink* link)
{
    TweenTargetWatch* watch = static_cast<Side*>(link)->watch;
    // Unlinked before stop(), so a tween ending inside stop() cannot reach tweenEnded and delete
    // this watch twice.
    HandleRegistry::unlink(&watch->onTween);
    watch->tween->stop();
    delete watch;
}

void TweenTargetWatch::tweenEnded(LifeLink* link)
{
    TweenTargetWatch* watch = static_cast<Side*>(link)->watch;
    HandleRegistry::unlink(&watch->onTarget);
    delete watch;
}

} // namespace Korvid::Script
