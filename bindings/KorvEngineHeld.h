#pragma once

#include "KorvScriptBinder.h"

// Objects that the running engine goes on using, which scripts must not delete.
namespace Korvid::Script {

// Whether `word` holds the service hub, its core, the core's input state, the hub's renderer
// or one of the hub's managers. Never creates the hub.
bool isHeldByEngine(const void* word);

// `delete_<Class>` for classes whose objects the engine may hold: as destroy, but an object
// the engine holds is not deleted (the handle's word is still cleared).
template <class Class>
int destroyUnlessHeld(lua_State* L)
{
    ScriptHandle* handle = checkHandleToDelete(L, 1, &scriptClass<Class>, !std::has_virtual_destructor_v<Class>);
    if (isHeldByEngine(handle->word))
        handle->word = nullptr;
    return destroy<Class>(L);
}

// `delete_<Class>` for entities: an entity that a parent still lists is not deleted (the
// handle's word is still cleared): from then on the scene graph holds it, as for a handle
// released with gcoptout.
template <class Class>
int destroyUnlisted(lua_State* L)
{
    ScriptHandle* handle = checkHandleToDelete(L, 1, &scriptClass<Class>, !std::has_virtual_destructor_v<Class>);
    if (handle->word && fromWord<Class>(handle->word)->getParentEntity())
        handle->word = nullptr;
    return destroy<Class>(L);
}

} // namespace Korvid::Script
