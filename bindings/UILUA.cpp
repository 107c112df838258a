#include "UILUA.h"

#include "KorvScriptModule.h"
#include "KorvUIBox.h"
#include "KorvUIButton.h"
#include "KorvUICheckBox.h"
#include "KorvUIColorBox.h"
#include "KorvUIColorPicker.h"
#include "KorvUIComboBox.h"
#include "KorvUIComboBoxItem.h"
#include "KorvUIDeferredDeletion.h"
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

namespace Korvid::Script {

namespace {

// A widget leaves its parent at once; while events are being delivered through widgets it is
// deleted at the hub's next update (UIDeferredDeletion).
void disposeWidget(ScreenEntity* widget)
{
    if (Entity* parent = widget->getParentEntity())
        parent->removeChild(widget);
    UIDeferredDeletion::deleteWidget(widget);
}

} // namespace

void ScriptClassOf<UIElement>::dispose(void* word)
{
    disposeWidget(fromWord<UIElement>(word));
}

void ScriptClassOf<UIBox>::dispose(void* word)
{
    disposeWidget(fromWord<UIBox>(word));
}

void ScriptClassOf<UIWindow>::dispose(void* word)
{
    disposeWidget(fromWord<UIWindow>(word));
}

void ScriptClassOf<UIScrollBar>::dispose(void* word)
{
    disposeWidget(fromWord<UIScrollBar>(word));
}

void ScriptClassOf<UITree>::dispose(void* word)
{
    disposeWidget(fromWord<UITree>(word));
}

void ScriptClassOf<UIGlobalMenu>::dispose(void* word)
{
    disposeWidget(fromWord<UIGlobalMenu>(word));
}

} // namespace Korvid::Script

namespace Korvid::UIModule {

namespace {

using Script::HandleTable;
using Script::table;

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

extern "C" int luaopen_UI(lua_State* L)
{
    using namespace Korvid::UIModule;
    return Korvid::Script::openScriptModule(
        L, {"UI", rowGroups, std::size(rowGroups), handleTables, std::size(handleTables)});
}
