#pragma once

struct lua_State;

// Opens the module `Project` in L and leaves its table on the stack.
extern "C" int luaopen_Project(lua_State* L);
