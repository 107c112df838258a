#pragma once

#include "KorvScriptClass.h"

#include <cstddef>

struct lua_State;
struct luaL_Reg;

namespace Korvid::Script {

// One handle table of a module: the class it stands for and its collector entry, the class's
// `delete_` function (null for the classes that the scene graph or a manager takes over).
struct HandleTable {
    const ScriptClass* scriptClass;
    int (*collector)(lua_State*);
};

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

} // namespace Korvid::Script
