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

// `delete_gfxcontainer`, also its collector entry. A borrowed handle may name the pixel layer
// inside a grid, which is no object of its own: it is only cleared.
int destroyPixelBuffer(lua_State* L);

} // namespace Korvid::Project
