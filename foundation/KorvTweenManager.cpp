/*
 * Keeps watched pointers to tweens and, on each update, retires or restarts the first one found
 * complete.
 */
#include "KorvTweenManager.h"

#include "KorvTween.h"

#include <algorithm>

namespace Korvid {

void TweenManager::addTween(Tween* tween)
{
    if (tween)
        tweens.emplace_back(tween);
}

void TweenManager::removeTween(Tween* tween)
{
    if (!tween)
        return;
    tweens.erase(std::remove(tweens.begin(), tweens.end(), tween), tweens.end());
    // The list is cleared first because the tween's destructor calls the hub's removeTween()
    // again, by then with the flag off.
    if (tween->deleteOnComplete)
        delete tween;
}

void TweenManager::dropEnded()
{
    tweens.erase(std::remove(tweens.begin(), tweens.end(), nullptr), tweens.end());
}

std::size_t TweenManager::getTweenCount() const
{
    return static_cast<std::size_t>(std::count_if(tweens.begin(), tweens.end(), [](Tween* tween) { return tween; }));
}

void TweenManager::Update()
{
    // The search below dereferences every entry, so cleared ones must go first.
    dropEnded();
    auto found = std::find_if(tweens.begin(), tweens.end(), [](Tween* tween) { return tween->isComplete(); });
    if (found == tweens.end())
        return;
    // A watched copy outlives the erased entry and shows whether a handler deleted the tween.
    const Watched<Tween> tween = *found;
    if (tween->repeat) {
        tween->Reset();
        return;
    }
    tweens.erase(found);
    // The handlers may delete the tween, or this manager.
    tween->doOnComplete();
    if (tween && tween->deleteOnComplete)
        delete tween.get();
}

} // namespace Korvid
