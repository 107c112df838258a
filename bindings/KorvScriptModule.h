#pragma once

#include "KorvScriptOwnership.h"

#include <cstddef>

namespace Korvid::Script {

// One handle table of a module: the class it stands for and its collector entry, which unlinks
// the handle and, for a handle the script owns, does what the class declares for collecting it
// (KorvScriptOwnership.h).
struct HandleTable {
    const ScriptClass* scriptClass;
    int (*collector)(lua_State*);
};

template <class Class>
constexpr HandleTable table()
{
    return HandleTable{&scriptClass<Class>, collect<Class>};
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
