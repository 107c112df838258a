#pragma once

#include "KorvDeferredDeletion.h"
#include "KorvEngineHeld.h"
#include "KorvScriptBinder.h"

#include <type_traits>

// The two entries that end a script's hold on an object, made from who deletes the objects of
// its class (KorvScriptOwner.h) and the kind of handle: `delete_<Class>` and the collector entry of the
// class's handle table. Each either deletes the object, hands it to the holder that lists it or
// only lets go (clears the handle's word); every handle of a deleted object is cleared.
namespace Korvid::Script {

namespace Detail {

enum class Ending { LetGo, HandToHolder, Delete };

// What `delete_` does through the handle.
inline Ending endingOfDelete(const ScriptHandle* handle)
{
    if (handle->owned || handle->scriptClass->deletedThrough == DeletedThrough::AnyHandle)
        return Ending::Delete;
    return Ending::LetGo;
}

// What collecting the script's own handle does.
template <class Class>
Ending endingOfCollection(const ScriptHandle* handle)
{
    const WhenCollected whenCollected = handle->scriptClass->whenCollected;
    if (whenCollected == WhenCollected::Deleted)
        return Ending::Delete;
    if (isListedByHolder<Class>(handle->word))
        return Ending::HandToHolder;
    return whenCollected == WhenCollected::Kept ? Ending::LetGo : Ending::Delete;
}

template <class Class>
void deleteLife(ObjectLife* life)
{
    delete static_cast<Class*>(life);
}

// Deletes the object in the handle's word and clears every handle of it: its end is announced
// first, so that no script reaches it while its destructor runs (a value's views are cleared
// with its handle's word). One that announces its end goes through DeferredDeletion: while the
// engine calls script code, it is deleted at the hub's next update.
template <class Class>
void deleteObject(ScriptHandle* handle)
{
    const ScriptClass* objectClass = handle->scriptClass;
    void* word = takeWord(handle);
    if (objectClass->announcesEnd)
        objectClass->lifeOf(word)->announceEnd();
    if (auto dispose = disposerOf(objectClass)) {
        dispose(word);
        return;
    }
    if constexpr (std::is_base_of_v<ObjectLife, Class>)
        DeferredDeletion::deleteNowOrLater(fromWord<Class>(word), deleteLife<Class>);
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
    const bool partOfAnotherObject = isPartOfAnotherObject<Class>(handle->word);
    Detail::end<Class>(handle, partOfAnotherObject ? Detail::Ending::LetGo : Detail::endingOfDelete(handle));
    dropCollector(L, 1, handle);
    return 0;
}

// The collector entry of the handle table of `Class`, whose handles are of `Class` or a class
// derived from it; it never raises an error. It deletes nothing through a handle of another
// class (one the debug library gave this table), and leaves any other value alone, as it does a
// handle of another class that a script calls it on.
template <class Class>
int collect(lua_State* L)
{
    HandleBox* box = boxAt(L, 1);
    if (argumentChecksOnly || !box || !box->records)
        return 0;
    ScriptHandle* handle = box->handle;
    if (!handle->scriptClass->derivesFrom(&scriptClass<Class>)) {
        if (!collectsOwnHandle(L, collect<Class>))
            return 0;
    } else if (handle->word && handle->owned) {
        Detail::end<Class>(handle, Detail::endingOfCollection<Class>(handle));
    }
    releaseHandle(box);
    return 0;
}

} // namespace Korvid::Script
