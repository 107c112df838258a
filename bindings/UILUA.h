#pragma once

struct lua_State;

// Opens the module `UI` in L and leaves its table on the stack.
extern "C" int luaopen_UI(lua_State* L);
