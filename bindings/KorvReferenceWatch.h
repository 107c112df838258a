#pragma once

#include "KorvFollowed.h"
#include "KorvScriptBinder.h"

namespace Korvid::Script {

// Tells an engine object that an object it refers to ended, so that it never uses freed
// memory: for the references that scripts make between objects that announce their end.
// A watch goes away with whichever of the two ends first; watching a pair a second time for
// the same purpose keeps one watch. Both are words (see toWord).
class ReferenceWatch {
public:
    // Called once `referenced` ended while `referrer` lives, with the `object` given for it
    // (its address as the referrer knows it, taken while it lived); the referrer may have let
    // go of it since, so a forget compares before it changes anything.
    using Forget = void (*)(void* referrer, void* object);

    // `referenced` is a handle of the referenced object: its end (for a view, the end of the
    // object the view lies in) is the one watched. Without memory for the watch the referrer
    // forgets the object at once, so that it never holds one whose end it would not learn.
    static void watch(ObjectLife* referrer, const ScriptHandle* referenced, void* object, Forget forget);

    ReferenceWatch(const ReferenceWatch&) = delete;
    ReferenceWatch& operator=(const ReferenceWatch&) = delete;

private:
    ReferenceWatch(ObjectLife* referrer, const void* referenced, void* object, Forget forget);
    ~ReferenceWatch();

    // Either end deletes the watch; the referenced one's tells the referrer first.
    void referencedEnded();
    void referrerEnded();

    ObjectLife* referrer;
    const void* referenced;
    void* object;
    Forget forget;
    Followed<&ReferenceWatch::referencedEnded> onReferenced{this};
    Followed<&ReferenceWatch::referrerEnded> onReferrer{this};
};

namespace Detail {

template <class F>
struct ForgetTraits;

template <class R, class E>
struct ForgetTraits<void (*)(R*, E*)> {
    using Referrer = R;
    using Referenced = E;
};

// The referenced object comes as the address taken while it lived: an ending object is
// no longer of its class.
template <auto Forget>
void forgetObject(void* referrer, void* object)
{
    using Traits = ForgetTraits<decltype(Forget)>;
    Forget(static_cast<typename Traits::Referrer*>(static_cast<ObjectLife*>(referrer)),
        static_cast<typename Traits::Referenced*>(object));
}

} // namespace Detail

// The stack place of an entry's result, for `referring`.
inline constexpr int RESULT = -1;

// An entry by which the object at `Referrer` (a parameter, or the RESULT) comes to refer to the
// object at `Referenced`: once that one ends, `Forget(referrer, ended)` makes the first let go
// of it (a `void (*)(Referrer*, Referenced*)`, which must not read the ended object).
template <lua_CFunction Entry, int Referrer, int Referenced, auto Forget>
int referring(lua_State* L)
{
    using Traits = Detail::ForgetTraits<decltype(Forget)>;
    static_assert(
        scriptClass<typename Traits::Referrer>.announcesEnd && scriptClass<typename Traits::Referenced>.announcesEnd,
        "a watch needs both ends announced");
    const int results = Entry(L);
    if (argumentChecksOnly || (Referrer == RESULT && results == 0))
        return results;
    const ScriptHandle* referrer = toHandle(L, Referrer);
    const ScriptHandle* referenced = toHandle(L, Referenced);
    // An optional parameter takes nil for a handle of another class: nothing is referred to then.
    if (referrer && referenced && referrer->word && referenced->word
        && referrer->scriptClass->derivesFrom(&scriptClass<typename Traits::Referrer>)
        && referenced->scriptClass->derivesFrom(&scriptClass<typename Traits::Referenced>))
        ReferenceWatch::watch(referrer->scriptClass->lifeOf(referrer->word), referenced,
            fromWord<typename Traits::Referenced>(referenced->word), Detail::forgetObject<Forget>);
    return results;
}

} // namespace Korvid::Script
