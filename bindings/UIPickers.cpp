#include "KorvUIComboBox.h"
#include "KorvUIComboBoxItem.h"
#include "KorvUIGlobalMenu.h"
#include "UIRows.h"

// The combo box with its items.
namespace Korvid::UIModule {

using namespace Script;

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
    {"delete_UIComboBox", destroyWidget<UIComboBox>},
    {"UIComboBoxItem", construct<UIComboBoxItem, String, void*>},
    {"UIComboBoxItem_get_label", get<&UIComboBoxItem::label>},
    {"UIComboBoxItem_set_label", set<&UIComboBoxItem::label>},
    {"delete_UIComboBoxItem", destroy<UIComboBoxItem>},
    {nullptr, nullptr},
};

} // namespace Korvid::UIModule
