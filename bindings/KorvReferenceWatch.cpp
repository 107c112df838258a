#include "KorvReferenceWatch.h"

#include <new>
#include <set>
#include <tuple>

namespace Korvid::Script {

namespace {

using Key = std::tuple<const void*, const void*, ReferenceWatch::Forget>;

// The pairs watched, each with its purpose.
std::set<Key>& watched()
{
    static std::set<Key> keys;
    return keys;
}

} // namespace

ReferenceWatch::ReferenceWatch(void* referrer, const void* referenced, void* object, Forget forget)
    : referrer(referrer)
    , referenced(referenced)
    , object(object)
    , forget(forget)
    , onReferenced{{referencedEnded, nullptr, nullptr, nullptr}, this}
    , onReferrer{{referrerEnded, nullptr, nullptr, nullptr}, this}
{
}

ReferenceWatch::~ReferenceWatch()
{
    HandleRegistry::unlink(&onReferenced);
    HandleRegistry::unlink(&onReferrer);
    watched().erase(Key{referrer, referenced, forget});
}

void ReferenceWatch::watch(void* referrer, const void* referenced, void* object, Forget forget)
{
    // An object that refers to itself ends with what it refers to.
    if (!referrer || !referenced || referrer == referenced)
        return;
    try {
        if (!watched().emplace(referrer, referenced, forget).second)
            return;
    } catch (...) {
        return;
    }
    auto* watch = new (std::nothrow) ReferenceWatch(referrer, referenced, object, forget);
    if (!watch) {
        watched().erase(Key{referrer, referenced, forget});
        return;
    }
    HandleRegistry::link(&watch->onReferenced, referenced);
    HandleRegistry::link(&watch->onReferrer, referrer);
    if (!watch->onReferenced.key || !watch->onReferrer.key)
        delete watch;
}

void ReferenceWatch::referencedEnded(LifeLink* link)
{
    ReferenceWatch* watch = static_cast<Side*>(link)->watch;
    watch->forget(watch->referrer, watch->object);
    delete watch;
}

void ReferenceWatch::referrerEnded(LifeLink* link)
{
    delete static_cast<Side*>(link)->watch;
}

} // namespace Korvid::Script
