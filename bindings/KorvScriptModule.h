#pragma once

#include "KorvEngineHeld.h"
#include "KorvScriptBinder.h"

#include <cstddef>

namespace Korvid::Script {

// One handle table of a module: the class it stands for and its collector entry: the class's
// `delete_` function, one of its own (such as one that leaves a held object to its holder), or
// null for the classes whose collection only takes the handle out of the registry. Every
// collector takes its handle's word with takeWord.
struct HandleTable {
    const ScriptClass* scriptClass;
    int (*collector)(lua_State*);
};

// The table of a class whose collected handles delete their object through `Collector`.
template <class Class, lua_CFunction Collector = destroy<Class>>
constexpr HandleTable collected()
{
    return HandleTable{&scriptClass<Class>, Collector};
}

// The table of a class whose objects engine objects may own and hand out, whose `delete_` is
// destroyOwned.
template <class Class>
constexpr HandleTable collectedOwned()
{
    return collected<Class, destroyOwned<Class>>();
}

// The table of a class whose objects an owner takes over: collecting a handle deletes nothing.
template <class Class>
constexpr HandleTable kept()
{
    return HandleTable{&scriptClass<Class>, nullptr};
}

// A script module: its name, its rows in registration order (groups of rows, each ended by an
// empty row) and its handle tables in creation order.
struct ScriptModule {
    const char* name;
    const luaL_Reg* const* rowGroups;
    std::size_t rowGroupCount;
    const HandleTable* tables;
    std::size_t tableCount;
};

// Registers the rows in the module table (the global and loaded module of that name, reused
// when it exists), creates or fetches each handle table "<module>.<Class>" with its collector
// entry, and leaves the module table on the stack; returns 1.
int openScriptModule(lua_State* L, const ScriptModule& module);

// Creates a handle table kept under its class alone, for objects made for the caller whose
// class scripts cannot name.
void openUnnamedHandleTable(lua_State* L, const HandleTable& table);

} // namespace Korvid::Script
