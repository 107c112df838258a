#pragma once

struct luaL_Reg;

// The rows of the module Korvcore, one group per bound class or group of classes, each in
// registration order and ended by an empty row.
namespace Korvid::Korvcore {

extern const luaL_Reg colorRows[];
extern const luaL_Reg eventHandlerRows[];
extern const luaL_Reg matrix4Rows[];
extern const luaL_Reg quaternionRows[];
extern const luaL_Reg rectangleRows[];
extern const luaL_Reg stringRows[];
extern const luaL_Reg vectorRows[];

} // namespace Korvid::Korvcore
