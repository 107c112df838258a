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
{
}

ReferenceWatch::~ReferenceWatch()
{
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
        forget(referrer, object);
        return;
    }
    auto* watch = new (std::nothrow) ReferenceWatch(referrer, referenced->word, object, forget);
    if (!watch) {
        watched().erase(key);
        forget(referrer, object);
        return;
    }
    linkToEndOf(watch->onReferenced.lifeLink(), referenced);
    watch->onReferrer.watch(referrer);
}

void ReferenceWatch::referencedEnded()
{
    // The watch goes first, so the referrer may come to refer to the pair again.
    const Forget forgetEnded = forget;
    void* const referrerWord = referrer;
    void* const endedObject = object;
    delete this;
    forgetEnded(referrerWord, endedObject);
}

void ReferenceWatch::referrerEnded()
{
    delete this;
}

} // namespace Korvid::Script
