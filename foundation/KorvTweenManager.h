#pragma once

#include "KorvObjectLife.h"
#include "KorvWatched.h"

#include <cstddef>
#include <vector>

namespace Korvid {

class Tween;

// Finishes completed tweens, one per frame in registration order: a repeating one
// starts again, any other leaves the list, sends EVENT_COMPLETE and is deleted
// when its deleteOnComplete is set (unless a handler of the event deleted it).
// Tweens register themselves with the hub's manager; a tween deleted otherwise
// leaves every manager's list.
class TweenManager : public ObjectLife {
public:
    TweenManager() = default;
    virtual ~TweenManager() = default;

    void addTween(Tween* tween);
    // Removes every entry of the tween, then deletes it when its deleteOnComplete is set.
    void removeTween(Tween* tween);

    void Update();
    // The tweens registered now, completed ones not yet retired included.
    std::size_t getTweenCount() const;

private:
    void dropEnded();

    // Watched: a script may delete a tween it added to a manager of its own.
    std::vector<Watched<Tween>> tweens;
};

} // namespace Korvid
