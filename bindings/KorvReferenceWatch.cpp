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

ReferenceWatch::ReferenceWatch(ObjectLife* referrer, const void* referenced, void* object, Forget forget)
    : referrer(referrer)
    , referenced(referenced)
    , object(object)
    , forget(forget)
    , onReferenced{LifeLink{referencedEnded}, this}
    , onReferrer{LifeLink{referrerEnded}, this}
{
}

ReferenceWatch::~ReferenceWatch()
{
    ObjectLife::unwatchLife(&onReferenced.link);
    ObjectLife::unwatchLife(&onReferrer.link);
    watched().erase(Key{referrer, referenced, forget});
}

void ReferenceWatch::watch(ObjectLife* referrer, const ScriptHandle* referenced, void* object, Forget forget)
{
    // An object that refers to itself ends with what it refers to.
    if (!referrer || !referenced || !referenced->word
        || (referenced->scriptClass->announcesEnd && referenced->scriptClass->lifeOf(referenced->word) == referrer))
        return;
    const Key key{referrer, referenced->word, forget};
    try {
        if (!watched().insert(key).second)
            return;
    } catch (...) {
        return;
    }
    auto* watch = new (std::nothrow) ReferenceWatch(referrer, referenced->word, object, forget);
    if (!watch) {
        watched().erase(key);
        return;
    }
    linkToEndOf(&watch->onReferenced.link, referenced);
    referrer->watchLife(&watch->onReferrer.link);
}

void ReferenceWatch::referencedEnded(LifeLink* link)
{
    ReferenceWatch* watch = reinterpret_cast<Side*>(link)->watch;
    const Forget forget = watch->forget;
    void* referrer = watch->referrer;
    void* object = watch->object;
    delete watch;
    forget(referrer, object);
}

void ReferenceWatch::referrerEnded(LifeLink* link)
{
    delete reinterpret_cast<Side*>(link)->watch;
}

} // namespace Korvid::Script
