#pragma once

#include "UIClasses.h"

struct luaL_Reg;

// The rows of the module UI, one group per bound class or family of classes, each ended by
// an empty row.
namespace Korvid::UIModule {

extern const luaL_Reg elementRows[];
extern const luaL_Reg eventRows[];
extern const luaL_Reg boxRows[];
extern const luaL_Reg buttonRows[];
extern const luaL_Reg checkBoxRows[];
extern const luaL_Reg imageButtonRows[];
extern const luaL_Reg sliderRows[];
extern const luaL_Reg windowRows[];
extern const luaL_Reg scrollBarRows[];
extern const luaL_Reg scrollContainerRows[];
extern const luaL_Reg sizerRows[];
extern const luaL_Reg menuRows[];
extern const luaL_Reg colorPickerRows[];
extern const luaL_Reg comboBoxRows[];
extern const luaL_Reg treeRows[];
extern const luaL_Reg textInputRows[];

} // namespace Korvid::UIModule
