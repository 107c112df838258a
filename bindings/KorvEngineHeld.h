#pragma once

#include "KorvScriptBinder.h"

// Objects that the running engine goes on using, which scripts must not delete.
namespace Korvid::Script {

// Whether `word` holds the service hub, its core, the core's input state, the hub's renderer
// or one of the hub's managers. Never creates the hub.
bool isHeldByEngine(const void* word);

// As destroy, but an object for which `Kept(word)` holds is not deleted (the handle's word is
// still cleared); under argumentChecksOnly nothing is cleared or deleted.
template <class Class, bool (*Kept)(const void* word)>
int destroyUnless(lua_State* L)
{
    ScriptHandle* handle = checkHandleToDelete(L, 1, &scriptClass<Class>, !std::has_virtual_destructor_v<Class>);
    if (!argumentChecksOnly && handle->word && Kept(handle->word))
        takeWord(handle);
    return destroy<Class>(L);
}

// Whether a parent still lists the entity in `word`.
template <class Class>
bool isListedByParent(const void* word)
{
    return fromWord<Class>(const_cast<void*>(word))->getParentEntity() != nullptr;
}

// `delete_<Class>` for classes whose objects the engine may hold: as destroy, but an object
// the engine holds is not deleted (the handle's word is still cleared).
template <class Class>
int destroyUnlessHeld(lua_State* L)
{
    return destroyUnless<Class, isHeldByEngine>(L);
}

// `delete_<Class>` for entities: an entity that a parent still lists is not deleted (the
// handle's word is still cleared): from then on the scene graph holds it, as for a handle
// released with gcoptout.
template <class Class>
int destroyUnlisted(lua_State* L)
{
    return destroyUnless<Class, isListedByParent<Class>>(L);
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
