#pragma once

#include "KorvidLUA.h"
#include "Physics2DLUA.h"
#include "Physics3DLUA.h"
#include "ProjectLUA.h"
#include "UILUA.h"

#include <lua.hpp>

// The one list of the script modules, read by every host: the game shell, the tests, the
// fuzz targets and the class-library generator (whose build also reads the names below).
namespace Korvid::Script {

// A script module as a host opens it: the name of its global and loaded table, and the
// function that opens it and leaves that table on the stack.
struct ModuleOpening {
    const char* name;
    lua_CFunction open;
    // The game shell opens every module but the 3D physics.
    bool openedByShell;
};

// In opening order: a class's script base lies in its own module or in one before it.
// One row a line: the build reads the names from here.
inline constexpr ModuleOpening scriptModules[] = {
    {"Korvcore", luaopen_Korvid, true},
    {"Project", luaopen_Project, true},
    {"Physics2D", luaopen_Physics2D, true},
    {"UI", luaopen_UI, true},
    {"Physics3D", luaopen_Physics3D, false},
};

enum class ModuleSet { Shell, All };

// Opens the modules of the set in order, leaving the stack as it was.
inline void openScriptModules(lua_State* L, ModuleSet set)
{
    for (const ModuleOpening& module : scriptModules) {
        if (set == ModuleSet::All || module.openedByShell) {
            const int top = lua_gettop(L);
            module.open(L);
            lua_settop(L, top);
        }
    }
}

} // namespace Korvid::Script
