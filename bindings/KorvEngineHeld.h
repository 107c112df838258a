#pragma once

#include "KorvSceneEntity.h"
#include "KorvScriptBinder.h"

#include <type_traits>

namespace Korvid {
class Scene;
class Screen;
} // namespace Korvid

// Objects that the running engine goes on using, which scripts must not delete.
namespace Korvid::Script {

// Whether `word` holds the service hub, its core, the core's input state, the hub's renderer
// or one of the hub's managers. Never creates the hub.
bool isHeldByEngine(const void* word);

// Whether the hub's scene or screen manager lists the scene or screen. Never creates the hub.
bool isListedByManager(const Scene* scene);
bool isListedByManager(const Screen* screen);

template <class Class>
bool isListedByItsManager(const void* word)
{
    return isListedByManager(fromWord<Class>(const_cast<void*>(word)));
}

// Clears the handle's word; the object is left to whoever holds it.
inline void clearWord(ScriptHandle* handle)
{
    takeWord(handle);
}

// Clears the handle's word; through the handle that owns it, also marks its object
// deletedWithHolder: the holder that lists it (a parent entity, a scene, the screen manager)
// deletes it when that holder is deleted. An object a getter gave is left to its owner, which
// need not be the holder (a skeleton owns its bones, which their parent bones list).
template <class Class>
void handToHolder(ScriptHandle* handle)
{
    const bool owned = handle->owned;
    if (void* word = takeWord(handle); word && owned)
        fromWord<Class>(word)->deletedWithHolder = true;
}

// As destroy, but an object for which `Kept(word)` holds is not deleted: `Keep` lets go of it
// instead; under argumentChecksOnly nothing is cleared or deleted.
template <class Class, bool (*Kept)(const void* word), void (*Keep)(ScriptHandle*) = clearWord>
int destroyUnless(lua_State* L)
{
    ScriptHandle* handle = checkHandleToDelete(L, 1, &scriptClass<Class>, !std::has_virtual_destructor_v<Class>);
    if (!argumentChecksOnly && handle->word && Kept(handle->word))
        Keep(handle);
    return destroy<Class>(L);
}

// Whether a parent entity, or for a scene entity a scene, still lists the entity in `word`.
template <class Class>
bool isListedByHolder(const void* word)
{
    const Class* entity = fromWord<Class>(const_cast<void*>(word));
    if constexpr (std::is_base_of_v<SceneEntity, Class>) {
        if (entity->isListedByScene())
            return true;
    }
    return entity->getParentEntity() != nullptr;
}

// The collector of entities that live until deleted or held (never deleted here): the handle
// lets go, and the holder that lists the entity when it is itself deleted deletes it too.
template <class Class>
int handedToHolder(lua_State* L)
{
    ScriptHandle* handle = checkHandleToDelete(L, 1, &scriptClass<Class>, false);
    if (!argumentChecksOnly)
        handToHolder<Class>(handle);
    return 0;
}

// `delete_<Class>` for classes whose objects the engine may hold: as destroy, but an object
// the engine holds is not deleted (the handle's word is still cleared).
template <class Class>
int destroyUnlessHeld(lua_State* L)
{
    return destroyUnless<Class, isHeldByEngine>(L);
}

// The collector of a screen or scene kind that scripts may delete: one that its manager lists
// is left to the manager (the scene manager deletes its scenes when it ends, the screen
// manager the screens deletedWithHolder), any other is deleted.
template <class Class>
int collectUnlessManaged(lua_State* L)
{
    if constexpr (std::is_base_of_v<Screen, Class>)
        return destroyUnless<Class, isListedByItsManager<Class>, handToHolder<Class>>(L);
    else
        return destroyUnless<Class, isListedByItsManager<Class>>(L);
}

// `delete_<Class>` for entities, also their collector entry: an entity that a parent or a
// scene still lists is not deleted (the handle's word is still cleared) but handed to its
// holder, which deletes it when it is itself deleted.
template <class Class>
int destroyUnlisted(lua_State* L)
{
    return destroyUnless<Class, isListedByHolder<Class>, handToHolder<Class>>(L);
}

// `delete_<Class>` for objects that engine objects own and hand out (the fonts of a font
// manager, the mesh of a mesh entity, a mesh's polygons): only the handle that owns the object
// deletes it; through a handle a getter gave, the handle's word is cleared and the object is
// left to its owner.
template <class Class>
int destroyOwned(lua_State* L)
{
    ScriptHandle* handle = checkHandleToDelete(L, 1, &scriptClass<Class>, !std::has_virtual_destructor_v<Class>);
    if (!argumentChecksOnly && handle->word && !handle->owned)
        takeWord(handle);
    return destroy<Class>(L);
}

} // namespace Korvid::Script
