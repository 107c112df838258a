/*
 * Binds the colour widgets and the combo box to Lua in two tables. The constructors set the order
 * in which a script builds: a UIColorBox takes a UIColorPicker and a UIComboBox takes a
 * UIGlobalMenu, so those objects come first.
 */
#include "KorvColor.h"
#include "KorvScriptOwnership.h"
#include "KorvUIColorBox.h"
#include "KorvUIColorPicker.h"
#include "KorvUIComboBox.h"
#include "KorvUIComboBoxItem.h"
#include "KorvUIGlobalMenu.h"
#include "UIRows.h"

// The colour picker, the colour boxes that open it, and the combo box with its items.
namespace Korvid::UIModule {

using namespace Script;

namespace {

// updateSelectedColor called without an argument runs as updateSelectedColor(true); a script has
// to pass false explicitly.
constexpr auto colorUpdateDefaults = defaults(optional<0>(true));

} // namespace

// The picker is a UIWindow to scripts, so showing it is left to the window's rows. UIColorBox
// takes its Color by value, which needs the full type from KorvColor.h.
const luaL_Reg colorPickerRows[] = {
    {"UIColorPicker", construct<UIColorPicker>},
    {"UIColorPicker_setHue", method<&UIColorPicker::setHue>},
    {"UIColorPicker_setSaturationAndValue", method<&UIColorPicker::setSaturationAndValue>},
    {"UIColorPicker_setPickerColor", method<&UIColorPicker::setPickerColor>},
    {"UIColorPicker_getSelectedColor", method<&UIColorPicker::getSelectedColor>},
    {"UIColorPicker_updateSelectedColor", method<&UIColorPicker::updateSelectedColor, colorUpdateDefaults>},
    {"UIColorPicker_rebuildFromTextInputs", method<&UIColorPicker::rebuildFromTextInputs>},
    {"UIColorPicker_cancelColorListeners", method<&UIColorPicker::cancelColorListeners>},
    {"UIColorPicker_Update", method<&UIColorPicker::Update>},
    {"UIColorPicker_onClose", method<&UIColorPicker::onClose>},
    {"delete_UIColorPicker", destroy<UIColorPicker>},
    {"UIColorBox", construct<UIColorBox, UIColorPicker*, Color, double, double>},
    {"UIColorBox_showColorPicker", method<&UIColorBox::showColorPicker>},
    {"UIColorBox_setBoxColor", method<&UIColorBox::setBoxColor>},
    {"UIColorBox_getSelectedColor", method<&UIColorBox::getSelectedColor>},
    {"delete_UIColorBox", destroy<UIColorBox>},
    {nullptr, nullptr},
};

// The bare address of an overloaded member is ambiguous, so overload picks the addComboItem that
// takes a single String and returns int. The UIComboBoxItem constructor also takes a raw pointer,
// but no row here reads it back; label is the one field exposed.
const luaL_Reg comboBoxRows[] = {
    {"UIComboBox", construct<UIComboBox, UIGlobalMenu*, double>},
    {"UIComboBox_addComboItem", method<overload<int(const String&)>(&UIComboBox::addComboItem)>},
    {"UIComboBox_getNumItems", method<&UIComboBox::getNumItems>},
    {"UIComboBox_getItemAtIndex", method<&UIComboBox::getItemAtIndex>},
    {"UIComboBox_getSelectedIndex", method<&UIComboBox::getSelectedIndex>},
    {"UIComboBox_getSelectedItem", method<&UIComboBox::getSelectedItem>},
    {"UIComboBox_setSelectedIndex", method<&UIComboBox::setSelectedIndex>},
    {"UIComboBox_clearItems", method<&UIComboBox::clearItems>},
    {"UIComboBox_toggleDropDown", method<&UIComboBox::toggleDropDown>},
    {"delete_UIComboBox", destroy<UIComboBox>},
    {"UIComboBoxItem", construct<UIComboBoxItem, String, void*>},
    {"UIComboBoxItem_get_label", get<&UIComboBoxItem::label>},
    {"UIComboBoxItem_set_label", set<&UIComboBoxItem::label>},
    {"delete_UIComboBoxItem", destroy<UIComboBoxItem>},
    {nullptr, nullptr},
};

} // namespace Korvid::UIModule
