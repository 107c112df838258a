#pragma once

#include "KorvScriptClass.h"

#include <lua.hpp>

#include <cstddef>
#include <map>
#include <vector>

namespace Korvid::Script {

// What the engine keeps for a script's handle of an engine object: the object's address (see
// toWord) and its class. Scripts cannot read either. A null word marks an object that was
// deleted or handed over. The handle's userdata (a HandleBox) holds only the address of this
// record, which lives among the interpreter's ScriptRecords: the interpreter may free the userdata
// without running its finalizer, and the lists it is linked into must not point into freed memory.
// Every handle has a metatable whose "__index" is its class's method table and whose "__gc"
// unlinks it from what it follows and gives its record back; an owned one's collector may also
// delete the object. A cleared handle that delete_ gave up has none: it holds a null record of its
// class, shared.
// Scripts cannot read or replace the metatable (see protectMetatable).
// A handle whose class announces its end is linked into that object's list of watchers; a view
// (a field of an object, or a member's pointer into one) into the list of the object it lies in.
// Either is cleared when that object ends. The other handles are the script's own copies of
// values, whose views it clears itself when the copy goes: linked nowhere, a copy's link starts
// the list of the views into it with its `next`.
struct HandleBox;

struct ScriptHandle {
    void* word;
    const ScriptClass* scriptClass;
    mutable LifeLink life;
    bool owned;
    bool view;
    // A view of a field: never deleted through the handle.
    bool field;
    // Kept to be pushed again (see ScriptHandleCache): a borrowed handle under its word, a view
    // of a field at `viewSlot` (0 when it is not kept).
    bool kept = false;
    int viewSlot = 0;
    // The userdata that holds this record; null in a class's shared null record.
    HandleBox* box = nullptr;
};

class ScriptRecords;

// The userdata of a handle: its record, and the records it was taken from (null once given back).
struct HandleBox {
    ScriptHandle* handle;
    ScriptRecords* records;
};

// The class of raw addresses that are not byte buffers (user pointers, value places).
extern const ScriptClass rawDataClass;

// The registry of the interpreter that closes now, if one does (LuaEventHandler::closeInterpreter).
inline const void* closingRegistry = nullptr;

// Whether L's interpreter is closing. Its finalizers still run script code then, but what they
// would make is never collected: entries refuse to run (see guarded) and handles are pushed
// null, so that none stays linked to a living object once the interpreter's memory is freed.
inline bool isClosing(lua_State* L)
{
    return closingRegistry && lua_topointer(L, LUA_REGISTRYINDEX) == closingRegistry;
}

// Keeps the key "__ptr" in L's registry, for pushObjectField; done as a module opens.
void keepObjectFieldKey(lua_State* L);

// Pushes the raw "__ptr" of the table at `index`. Allocates nothing and calls nothing once a
// module opened in L (which keeps the key), so that no collector step, and none of the
// finalizers it runs, comes between the checks of an entry's arguments.
void pushObjectField(lua_State* L, int index);

ScriptHandle* handleOfObject(lua_State* L, int index);

// The handle at `index`, or null for any other value (also a light or foreign userdata: the
// length of a light userdata reads 0). A script object, a table whose raw "__ptr" is a handle,
// stands for that handle, which then replaces the table at `index`. Allocates nothing (see
// pushObjectField): what an entry read from one argument stays valid while it checks the next.
inline ScriptHandle* toHandle(lua_State* L, int index)
{
    if (void* block = lua_touserdata(L, index))
        return lua_objlen(L, index) == sizeof(HandleBox) ? static_cast<HandleBox*>(block)->handle : nullptr;
    return lua_type(L, index) == LUA_TTABLE ? handleOfObject(L, index) : nullptr;
}

// The handle's userdata at `index`, or null for any other value.
inline HandleBox* boxAt(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) != sizeof(HandleBox))
        return nullptr;
    return static_cast<HandleBox*>(lua_touserdata(L, index));
}

// The address the userdata at `index`, with room for one, holds: a handle's word, else its
// first word.
inline void* pointerInUserdata(lua_State* L, int index)
{
    if (const ScriptHandle* handle = toHandle(L, index))
        return handle->word;
    return *static_cast<void**>(lua_touserdata(L, index));
}

// The handle at `index`, or the one a table there holds in its raw "__ptr"; null for other
// tables and userdata. Leaves the value at `index` in place; raises the argument error when it
// is neither a table nor a userdata.
ScriptHandle* handleOfObjectOrSelf(lua_State* L, int index);

// Raises the argument error unless `index` holds a userdata or a script object; for entries
// that ignore their object.
void checkAnyObject(lua_State* L, int index);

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

// As checkHandle, but only the script's own handle passes: one that another owner holds (a
// getter's, a delivered event's, a view) raises "the object belongs to another owner", for an
// owner that takes the object over would delete it a second time.
ScriptHandle* checkOwnHandle(lua_State* L, int index, const ScriptClass* expected);

ScriptHandle* checkHandleToDeleteSlow(lua_State* L, int index, const ScriptClass* expected, bool exactClass);

// As checkHandle, but a null word passes and a field view does not; with `exactClass`, a derived
// class does not either (deleting it through `expected` would not reach its own destructor).
inline ScriptHandle* checkHandleToDelete(lua_State* L, int index, const ScriptClass* expected, bool exactClass)
{
    ScriptHandle* handle = toHandle(L, index);
    if (handle && handle->scriptClass == expected && !handle->field)
        return handle;
    return checkHandleToDeleteSlow(L, index, expected, exactClass);
}

// The word of a live handle of `expected` at `index`; null for anything else (absent, nil,
// light userdata, another class, a null word).
void* optionalWord(lua_State* L, int index, const ScriptClass* expected);

// Pushes a handle that never deletes anything (also for a null word), with the borrowed table
// of its class. A handle of a polymorphic class is pushed as the registered class of its
// complete object. For an object that announces its end and that delete_ through any handle
// deletes, the borrowed handle pushed before is pushed again while it follows the object (see
// ScriptHandleCache).
void pushBorrowed(lua_State* L, void* word, const ScriptClass* scriptClass);
// A record of the borrowed handle of `word` (null for none) that pushBorrowed would push, which
// follows the object from now on, for pushFollowed. Allocates nothing in L: taken as a member
// returns, before anything could start a collector step, whose finalizers could end the object.
// Should L raise before pushFollowed gives the record a userdata, it stays taken until the
// interpreter closes, which orphans it.
ScriptHandle* followBorrowed(lua_State* L, void* word, const ScriptClass* scriptClass);
// Pushes, as pushBorrowed does for `scriptClass`, a borrowed handle of the object that `followed`
// follows: the kept one (the record then goes back) or one that holds the record, which is a null
// handle when the object ended meanwhile.
void pushFollowed(lua_State* L, ScriptHandle* followed, const ScriptClass* scriptClass);
// Pushes a list of the borrowed handles of the objects that `followed` follow (see pushFollowed).
void pushFollowedList(lua_State* L, const std::vector<ScriptHandle*>& followed, const ScriptClass* scriptClass);
// Pushes a borrowed handle of `word`, a field inside the object of the handle at `ownerIndex` (an
// index from the bottom; none when no handle is there), as a view of that object (or of the object
// that one is a view of). The view of the field pushed before is pushed again while it is still
// cleared with that object: it is found among the links cleared with it.
void pushView(lua_State* L, void* word, const ScriptClass* scriptClass, int ownerIndex);
// Makes the borrowed handle at the top of the stack a view of the object of the handle at
// `ownerIndex`, unless its class announces its own end.
void makeView(lua_State* L, int ownerIndex);
// Links `link` to learn of the end that clears `handle`: its object's, or for a view the end of
// the object the view lies in, or the end of the script's own copy of a value. A null handle
// leaves it out.
void linkToEndOf(LifeLink* link, const ScriptHandle* handle);

// Pushes a handle with the handle table of `tableClass`, whose collector entry (if any)
// deletes the object.
ScriptHandle* pushOwned(lua_State* L, void* word, const ScriptClass* objectClass, const ScriptClass* tableClass);

// Gives a handle pushed with a null word its object.
void adoptWord(ScriptHandle* handle, void* word);

// Makes the handle at `index` own its object: it takes the handle table of `tableClass` (and is
// no view any more).
void attachHandleTable(lua_State* L, int index, const ScriptClass* tableClass);

// Whether the handle at `index` carries an owned handle table.
bool isOwned(lua_State* L, int index);
// Makes the owned handle at `index` a borrowed one, whose collection deletes nothing.
void disown(lua_State* L, int index);

// Clears the handle's word and unlinks it (the views of the script's own copy of a value are
// cleared); gives the word it held.
void* takeWord(ScriptHandle* handle);
// Gives the handle at `index`, once cleared and unlinked, a table without a collector: its record
// goes back at once, and the interpreter then frees it in one collection without calling out.
void dropCollector(lua_State* L, int index, const ScriptHandle* handle);
// Unlinks the handle in `box`, which nothing follows any more, and gives its record back: it is a
// null handle from then on (a collector that a script calls through the debug library so makes
// one, and no more).
void releaseHandle(HandleBox* box);
// The same for the handle's userdata at `index`; leaves any other value alone.
void releaseHandle(lua_State* L, int index);
// The "__gc" of the tables whose collection deletes nothing: releases the handle.
int forgetHandle(lua_State* L);
// Whether the "__gc" of the metatable of the userdata at 1 is `collector`.
bool collectsOwnHandle(lua_State* L, lua_CFunction collector);

// The script's own handle at `index` gives up its object, which an owner has taken over: it
// follows the object from then on where the object announces its end, else it is cleared.
// Borrowed handles and other values are left alone.
void giveUpObject(lua_State* L, int index);

// Pushes the method table of the class: the table under its script name in the registry
// table "Korvid.methods", made on first use. Every handle table of the class indexes it.
void pushMethodTable(lua_State* L, const ScriptClass* scriptClass);

// Pushes the handle table of `tableClass` (see pushOwned), or nil where it has none.
void pushHandleTable(lua_State* L, const ScriptClass* tableClass);
// The class of each handle table in L's registry, by the table's address.
std::map<const void*, const ScriptClass*> classesOfHandleTables(lua_State* L);
// Stores the handle table at the top of the stack as the table of `tableClass`; leaves it there.
void rememberHandleTable(lua_State* L, const ScriptClass* tableClass);

} // namespace Korvid::Script
