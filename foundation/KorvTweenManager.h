#pragma once

#include "KorvBase.h"

#include <cstddef>
#include <vector>

namespace Korvid {

class Tween;

// Finishes completed tweens, one per frame in registration order: a repeating one
// starts again, any other leaves the list, sends EVENT_COMPLETE and is deleted
// when its deleteOnComplete is set. Tweens register themselves.
class TweenManager : public KorvBase {
public:
    TweenManager() = default;
    virtual ~TweenManager() = default;

    void addTween(Tween* tween);
    // Removes every entry of the tween, then deletes it when its deleteOnComplete is set.
    void removeTween(Tween* tween);

    void Update();
    // The tweens registered now, completed ones not yet retired included.
    std::size_t getTweenCount() const { return tweens.size(); }

private:
    std::vector<Tween*> tweens;
};

} // namespace Korvid
