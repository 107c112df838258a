#pragma once

struct lua_State;

// Opens the module `Physics2D` in L and leaves its table on the stack.
extern "C" int luaopen_Physics2D(lua_State* L);
