#pragma once

#include "KorvObjectLife.h"

#include <type_traits>

namespace Korvid {

// Follows the end of one object for its owner, as LifeWatches does for many, in one link and
// with no allocation: once the object ends, `(owner->*Forget)()` runs (after the watch was
// dropped; it must not read the object). For an owner's member that others may delete, such as
// the mesh a screen mesh draws.
template <class Owner, void (Owner::*Forget)()>
class LifeWatch {
public:
    explicit LifeWatch(Owner* owner)
        : owner(owner)
    {
    }
    LifeWatch(const LifeWatch&) = delete;
    LifeWatch& operator=(const LifeWatch&) = delete;
    ~LifeWatch() { clear(); }

    // Follows `object` instead of the one followed before; null follows none.
    void watch(ObjectLife* object)
    {
        clear();
        if (object)
            object->watchLife(&link);
    }

    void clear() { ObjectLife::unwatchLife(&link); }

private:
    static void ended(LifeLink* link)
    {
        static_assert(std::is_standard_layout_v<LifeWatch>, "the link must lie at the start");
        Owner* owner = reinterpret_cast<LifeWatch*>(link)->owner;
        (owner->*Forget)();
    }

    LifeLink link{ended};
    Owner* owner;
};

} // namespace Korvid
