#pragma once

struct luaL_Reg;

struct lua_State;

// The rows of the module Project, one group per bound class, each in registration order and
// ended by an empty row.
namespace Korvid::Project {

extern const luaL_Reg bridgeRows[];
extern const luaL_Reg automatonRows[];
extern const luaL_Reg echoRows[];
extern const luaL_Reg arrayRows[];
extern const luaL_Reg gridRows[];
extern const luaL_Reg editorRows[];
extern const luaL_Reg pixelRows[];

} // namespace Korvid::Project
