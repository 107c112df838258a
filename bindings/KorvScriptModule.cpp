#include "KorvScriptModule.h"

#include "KorvRegistryTable.h"
#include "KorvScriptHandle.h"
#include "KorvScriptHandleCache.h"
#include "KorvScriptRecords.h"

#include <lua.hpp>

namespace Korvid::Script {

namespace {

// Gives the handle table at the top of the stack its entries and remembers it as the class's.
void fillHandleTable(lua_State* L, const HandleTable& table)
{
    pushMethodTable(L, table.scriptClass);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, table.collector ? table.collector : forgetHandle);
    lua_setfield(L, -2, "__gc");
    protectMetatable(L);
    rememberHandleTable(L, table.scriptClass);
}

void openHandleTable(lua_State* L, const char* moduleName, const HandleTable& table)
{
    lua_pushfstring(L, "%s.%s", moduleName, table.scriptClass->name);
    luaL_newmetatable(L, lua_tostring(L, -1));
    fillHandleTable(L, table);
    lua_pop(L, 2);
    registerScriptClass(table.scriptClass);
}

} // namespace

int openScriptModule(lua_State* L, const ScriptModule& module)
{
    // Made before the script makes anything: the records, finalized last (see ScriptRecords), and
    // what argument checks and handle pushes then read without allocating.
    ScriptRecords::of(L);
    keepObjectFieldKey(L);
    ScriptHandleCache::prepare(L);
    static const luaL_Reg noRows[] = {{nullptr, nullptr}};
    luaL_register(L, module.name, module.rowGroupCount ? module.rowGroups[0] : noRows);
    for (std::size_t group = 1; group < module.rowGroupCount; ++group)
        luaL_register(L, nullptr, module.rowGroups[group]);
    for (std::size_t table = 0; table < module.tableCount; ++table)
        openHandleTable(L, module.name, module.tables[table]);
    return 1;
}

void openUnnamedHandleTable(lua_State* L, const HandleTable& table)
{
    lua_createtable(L, 0, 3);
    fillHandleTable(L, table);
    lua_pop(L, 1);
}

} // namespace Korvid::Script
