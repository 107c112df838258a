#pragma once

struct lua_State;

// Opens the module `Physics3D` in L and leaves its table on the stack.
extern "C" int luaopen_Physics3D(lua_State* L);
