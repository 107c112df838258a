#pragma once

#include "KorvScriptClass.h"

#include <lua.hpp>

#include <cstddef>

namespace Korvid::Script {

// What a script holds for an engine object: a full userdata whose first word is the object's
// address (see toWord), followed by the object's class. Scripts cannot read either; other
// code that clears or compares words reads the first one only. A null word marks an object
// that was deleted or handed over.
struct ScriptHandle {
    void* word;
    const ScriptClass* scriptClass;
};

// The class of raw addresses that are not byte buffers (user pointers, value places).
extern const ScriptClass rawDataClass;

// The handle at `index`, or null for any other value (also a light or foreign userdata: the
// length of a light userdata reads 0).
inline ScriptHandle* toHandle(lua_State* L, int index)
{
    void* block = lua_touserdata(L, index);
    if (!block || lua_objlen(L, index) != sizeof(ScriptHandle))
        return nullptr;
    return static_cast<ScriptHandle*>(block);
}

// Raises the argument error unless `index` holds a live handle of `expected` or of a class
// derived from it; a handle pushed as a base class is narrowed to its object's class first.
ScriptHandle* checkHandleSlow(lua_State* L, int index, const ScriptClass* expected);

inline ScriptHandle* checkHandle(lua_State* L, int index, const ScriptClass* expected)
{
    ScriptHandle* handle = toHandle(L, index);
    if (handle && handle->word && handle->scriptClass->derivesFrom(expected))
        return handle;
    return checkHandleSlow(L, index, expected);
}

ScriptHandle* checkHandleToDeleteSlow(lua_State* L, int index, const ScriptClass* expected, bool exactClass);

// As checkHandle, but a null word passes; with `exactClass`, a derived class does not
// (deleting it through `expected` would not reach its own destructor).
inline ScriptHandle* checkHandleToDelete(lua_State* L, int index, const ScriptClass* expected, bool exactClass)
{
    ScriptHandle* handle = toHandle(L, index);
    if (handle && handle->scriptClass == expected)
        return handle;
    return checkHandleToDeleteSlow(L, index, expected, exactClass);
}

// The live word of any handle at `index`, for raw data parameters; raises the argument error
// otherwise. Byte buffers are ScriptBytes (see KorvScriptBytes.h).
void* checkDataWord(lua_State* L, int index);

// The word of a live handle of `expected` at `index`; null for anything else (absent, nil,
// light userdata, another class, a null word).
void* optionalWord(lua_State* L, int index, const ScriptClass* expected);

// Pushes a handle without table, which never deletes anything (also for a null word).
void pushBorrowed(lua_State* L, void* word, const ScriptClass* scriptClass);
// Pushes a handle with the handle table of `tableClass`, whose collector entry (if any)
// deletes the object.
ScriptHandle* pushOwned(lua_State* L, void* word, const ScriptClass* objectClass, const ScriptClass* tableClass);

// Makes the handle at `index` own its object: it takes the handle table of `tableClass`.
void attachHandleTable(lua_State* L, int index, const ScriptClass* tableClass);

// Clears the word of an owned handle at `index` (a handle with a table), whose object an owner
// has taken over; borrowed handles and other values are left alone.
void releaseOwned(lua_State* L, int index);

// Stores the handle table at the top of the stack as the table of `tableClass`; leaves it there.
void rememberHandleTable(lua_State* L, const ScriptClass* tableClass);

} // namespace Korvid::Script
