#pragma once

#include "KorvEngineHeld.h"
#include "KorvUIDeferredDeletion.h"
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

// `delete_<Widget>`: a widget still in the scene graph leaves its parent first, so it is never
// freed under a live parent; while events are being delivered through widgets the deletion
// waits for the hub's next update (UIDeferredDeletion).
template <class Widget>
int destroyWidget(lua_State* L)
{
    Script::ScriptHandle* handle = Script::checkHandleToDelete(L, 1, &Script::scriptClass<Widget>, false);
    if (Script::argumentChecksOnly)
        return 0;
    void* word = Script::takeWord(handle);
    if (!word)
        return 0;
    Widget* widget = Script::fromWord<Widget>(word);
    if (Entity* parent = widget->getParentEntity())
        parent->removeChild(widget);
    UIDeferredDeletion::deleteWidget(widget);
    return 0;
}

// The collector entry of widgets: a widget that a parent lists stays there and is deleted with
// its holder; any other is deleted as by destroyWidget.
template <class Widget>
int collectWidget(lua_State* L)
{
    Script::ScriptHandle* handle = Script::checkHandleToDelete(L, 1, &Script::scriptClass<Widget>, false);
    if (!Script::argumentChecksOnly && handle->word && Script::isListedByHolder<Widget>(handle->word))
        Script::handToHolder<Widget>(handle);
    return destroyWidget<Widget>(L);
}

} // namespace Korvid::UIModule
