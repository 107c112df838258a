/*
 * Binds the menu item, the popup menu and the global menu in a single table of Lua entries, which
 * UILUA.cpp picks up as one group.
 */
#include "KorvScriptOwnership.h"
#include "KorvUIGlobalMenu.h"
#include "KorvUIMenu.h"
#include "KorvUIMenuItem.h"
#include "UIRows.h"

// The popup menus: their rows, the open list and the holder of the one open menu.
namespace Korvid::UIModule {

using namespace Script;

namespace {

// The third argument of addOption may be left out: addOption(a, b) arrives as a, b, nullptr. The
// UIMenuItem constructor has no such default for its pointer.
constexpr auto optionDefaults = defaults(optional<2>(nullptr));

} // namespace

// The doubled underscore in get__id is right: get_ is followed by the field name _id. Resize comes
// from UIElement, so methodOf names UIMenu to tie the entry to the menu.
const luaL_Reg menuRows[] = {
    {"UIMenuItem", construct<UIMenuItem, String, String, void*, double, double>},
    {"UIMenuItem_get_label", get<&UIMenuItem::label>},
    {"UIMenuItem_set_label", set<&UIMenuItem::label>},
    {"UIMenuItem_get__id", get<&UIMenuItem::_id>},
    {"UIMenuItem_set__id", set<&UIMenuItem::_id>},
    {"delete_UIMenuItem", destroy<UIMenuItem>},
    {"UIMenu", construct<UIMenu, double>},
    {"UIMenu_addOption", method<&UIMenu::addOption, optionDefaults>},
    {"UIMenu_getSelectedItem", method<&UIMenu::getSelectedItem>},
    {"UIMenu_Resize", methodOf<UIMenu, &UIElement::Resize>},
    {"UIMenu_Update", method<&UIMenu::Update>},
    {"delete_UIMenu", destroy<UIMenu>},
    {"UIGlobalMenu", construct<UIGlobalMenu>},
    {"UIGlobalMenu_showMenu", method<&UIGlobalMenu::showMenu>},
    {"UIGlobalMenu_showMenuAtMouse", method<&UIGlobalMenu::showMenuAtMouse>},
    {"UIGlobalMenu_hideMenu", method<&UIGlobalMenu::hideMenu>},
    {"UIGlobalMenu_Update", method<&UIGlobalMenu::Update>},
    {"UIGlobalMenu_get_defaultMenuWidth", get<&UIGlobalMenu::defaultMenuWidth>},
    {"UIGlobalMenu_set_defaultMenuWidth", set<&UIGlobalMenu::defaultMenuWidth>},
    {"delete_UIGlobalMenu", destroy<UIGlobalMenu>},
    {nullptr, nullptr},
};

} // namespace Korvid::UIModule
