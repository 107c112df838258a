#include "KorvTweenManager.h"

#include "KorvTween.h"

#include <algorithm>

namespace Korvid {

void TweenManager::addTween(Tween* tween)
{
    tweens.push_back(tween);
}

void TweenManager::removeTween(Tween* tween)
{
    tweens.erase(std::remove(tweens.begin(), tweens.end(), tween), tweens.end());
    if (tween->deleteOnComplete)
        delete tween;
}

void TweenManager::Update()
{
    auto found = std::find_if(tweens.begin(), tweens.end(), [](Tween* tween) { return tween->isComplete(); });
    if (found == tweens.end())
        return;
    Tween* tween = *found;
    if (tween->repeat) {
        tween->Reset();
        return;
    }
    tweens.erase(found);
    tween->doOnComplete();
    if (tween->deleteOnComplete)
        delete tween;
}

} // namespace Korvid
