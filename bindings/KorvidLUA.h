#pragma once

struct lua_State;

// Opens the module `Korvcore` in L and leaves its table on the stack.
extern "C" int luaopen_Korvid(lua_State* L);
