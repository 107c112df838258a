#pragma once

#include "KorvDeferredDeletion.h"
#include "KorvEngineHeld.h"
#include "KorvScriptBinder.h"

#include <type_traits>

// The two entries that end a script's hold on an object, made from the owner its class declares
// (KorvScriptOwner.h) and the kind of handle: `delete_<Class>` and the collector entry of the
// class's handle table. Each either deletes the object, hands it to the holder that lists it or
// only lets go (clears the handle's word); every handle of a deleted object is cleared.
namespace Korvid::Script {

namespace Detail {

enum class Ending { LetGo, HandToHolder, Delete };

inline bool deletesThroughAnyHandle(Owner owner)
{
    return owner == Owner::Holder || owner == Owner::HolderElseScript || owner == Owner::ScriptLeavingHolder;
}

// What `delete_` does through the handle.
inline Ending endingOfDelete(const ScriptHandle* handle)
{
    const Owner owner = handle->scriptClass->owner;
    if (deletesThroughAnyHandle(owner))
        return Ending::Delete;
    if (!handle->owned || (owner == Owner::Hub && isHeldByEngine(handle->word)))
        return Ending::LetGo;
    return Ending::Delete;
}

// What collecting the script's own handle does; `listed` tells whether a holder lists it.
template <class Class>
Ending endingOfCollection(const ScriptHandle* handle)
{
    switch (handle->scriptClass->owner) {
    case Owner::KeptElement:
    case Owner::KeptManaged:
        return Ending::LetGo;
    case Owner::Hub:
        return isHeldByEngine(handle->word) ? Ending::LetGo : Ending::Delete;
    case Owner::Holder:
        return isListedByHolder<Class>(handle->word) ? Ending::HandToHolder : Ending::LetGo;
    case Owner::HolderElseScript:
        return isListedByHolder<Class>(handle->word) ? Ending::HandToHolder : Ending::Delete;
    default:
        return Ending::Delete;
    }
}

template <class Class>
void deleteLife(ObjectLife* life)
{
    delete fromWord<Class>(static_cast<KorvBase*>(life));
}

// Deletes the object in the handle's word and clears every handle of it: its end is announced
// first, so that no script reaches it while its destructor runs. One that announces its end
// goes through DeferredDeletion: while the engine calls script code, it is deleted at the hub's
// next update.
template <class Class>
void deleteObject(ScriptHandle* handle)
{
    const ScriptClass* objectClass = handle->scriptClass;
    void* word = takeWord(handle);
    if (objectClass->announcesEnd)
        lifeOfWord(word)->announceEnd();
    else
        HandleRegistry::ended(word);
    if (auto dispose = disposerOf(objectClass))
        dispose(word);
    else if (objectClass->announcesEnd)
        DeferredDeletion::deleteNowOrLater(lifeOfWord(word), deleteLife<Class>);
    else
        delete fromWord<Class>(word);
}

template <class Class>
int end(ScriptHandle* handle, Ending ending)
{
    if (ending == Ending::Delete)
        deleteObject<Class>(handle);
    else if (ending == Ending::HandToHolder)
        handToHolder<Class>(handle);
    else
        takeWord(handle);
    return 0;
}

} // namespace Detail

// `delete_<Class>`. Without a virtual destructor only a handle of the class itself is taken,
// and a field handle never is.
template <class Class>
int destroy(lua_State* L)
{
    ScriptHandle* handle = checkHandleToDelete(L, 1, &scriptClass<Class>, !std::has_virtual_destructor_v<Class>);
    if (argumentChecksOnly || !handle->word)
        return 0;
    if (isPartOfAnotherObject<Class>(handle->word))
        return Detail::end<Class>(handle, Detail::Ending::LetGo);
    return Detail::end<Class>(handle, Detail::endingOfDelete(handle));
}

// The collector entry of the handle table of `Class`, whose handles are of `Class` or a class
// derived from it; it never raises an error.
template <class Class>
int collect(lua_State* L)
{
    ScriptHandle* handle = toHandle(L, 1);
    if (argumentChecksOnly || !handle)
        return 0;
    if (!handle->word || !handle->owned)
        return forgetHandle(L);
    return Detail::end<Class>(handle, Detail::endingOfCollection<Class>(handle));
}

} // namespace Korvid::Script
