/*
 * Opens the UI module by handing two lists to openScriptModule: the groups of entries from the
 * binding files and the handle tables of the classes. The lists are independent, so a new class
 * needs both its rows in a listed group and a table of its own.
 */
#include "UILUA.h"

#include "KorvScriptModule.h"
#include "KorvUIBox.h"
#include "KorvUIButton.h"
#include "KorvUICheckBox.h"
#include "KorvUIColorBox.h"
#include "KorvUIColorPicker.h"
#include "KorvUIComboBox.h"
#include "KorvUIComboBoxItem.h"
#include "KorvUIElement.h"
#include "KorvUIEvent.h"
#include "KorvUIGlobalMenu.h"
#include "KorvUIHScrollBar.h"
#include "KorvUIHSizer.h"
#include "KorvUIHSlider.h"
#include "KorvUIImageButton.h"
#include "KorvUIMenu.h"
#include "KorvUIMenuItem.h"
#include "KorvUIScrollContainer.h"
#include "KorvUITextInput.h"
#include "KorvUITree.h"
#include "KorvUITreeContainer.h"
#include "KorvUITreeEvent.h"
#include "KorvUIVScrollBar.h"
#include "KorvUIVSizer.h"
#include "KorvUIWindow.h"
#include "UIRows.h"

#include <iterator>

namespace Korvid::UIModule {

namespace {

using Script::HandleTable;
using Script::table;

// A group left out of this list still compiles, but its entries never reach the module. Only
// pointers are kept here, not lengths, so each group depends on its empty last row.
const luaL_Reg* const rowGroups[] = {
    boxRows,
    buttonRows,
    checkBoxRows,
    colorPickerRows,
    comboBoxRows,
    elementRows,
    eventRows,
    scrollBarRows,
    sizerRows,
    sliderRows,
    imageButtonRows,
    menuRows,
    scrollContainerRows,
    textInputRows,
    treeRows,
    windowRows,
};

// Created in this order when the module opens.
const HandleTable handleTables[] = {
    table<UIBox>(),
    table<UIButton>(),
    table<UICheckBox>(),
    table<UIColorPicker>(),
    table<UIColorBox>(),
    table<UIComboBoxItem>(),
    table<UIComboBox>(),
    table<UIElement>(),
    table<UIEvent>(),
    table<UIHScrollBar>(),
    table<UIHSizer>(),
    table<UIHSlider>(),
    table<UIImageButton>(),
    table<UIMenuItem>(),
    table<UIMenu>(),
    table<UIGlobalMenu>(),
    table<UIScrollContainer>(),
    table<UITextInput>(),
    table<UITree>(),
    table<UITreeContainer>(),
    table<UITreeEvent>(),
    table<UIVScrollBar>(),
    table<UIVSizer>(),
    table<UIWindow>(),
};

} // namespace

} // namespace Korvid::UIModule

// C linkage keeps the name unmangled, since Lua's loader looks up luaopen_ followed by the module
// name.
extern "C" int luaopen_UI(lua_State* L)
{
    using namespace Korvid::UIModule;
    return Korvid::Script::openScriptModule(
        L, {"UI", rowGroups, std::size(rowGroups), handleTables, std::size(handleTables)});
}
