/*
 * Binds the simple widgets to Lua, one table of entries per class. Where argument types alone do
 * not describe a constructor, the row uses constructWith, whose second template argument carries
 * the extra facts: a default value for UIButton, a file argument for UIBox and UIImageButton.
 */
#include "KorvScriptOwnership.h"
#include "KorvUIBox.h"
#include "KorvUIButton.h"
#include "KorvUICheckBox.h"
#include "KorvUIElement.h"
#include "KorvUIEvent.h"
#include "KorvUIHSlider.h"
#include "KorvUIImageButton.h"
#include "UIRows.h"

// The widget base and event, the nine-slice box and the simple controls.
namespace Korvid::UIModule {

using namespace Script;

namespace {

// Positions count from 0, so 2 is the last of UIButton's three arguments: a script passing a
// string and 100 gets 23.0 for the third. It is constexpr because it becomes a template argument.
constexpr auto buttonDefaults = defaults(optional<2>(23.0));

} // namespace

const luaL_Reg elementRows[] = {
    {"UIElement", construct<UIElement>},
    {"UIElement_Resize", method<&UIElement::Resize>},
    {"delete_UIElement", destroy<UIElement>},
    {nullptr, nullptr},
};

// Nothing beyond making and deleting; whatever else a script does with the event comes from its
// script base Event.
const luaL_Reg eventRows[] = {
    {"UIEvent", construct<UIEvent>},
    {"delete_UIEvent", destroy<UIEvent>},
    {nullptr, nullptr},
};

// namesFile<0> marks the String as the name of a file; the six numbers after it have no defaults.
const luaL_Reg boxRows[] = {
    {"UIBox", constructWith<UIBox, namesFile<0>, String, double, double, double, double, double, double>},
    {"UIBox_resizeBox", method<&UIBox::resizeBox>},
    {"delete_UIBox", destroy<UIBox>},
    {nullptr, nullptr},
};

const luaL_Reg buttonRows[] = {
    {"UIButton", constructWith<UIButton, buttonDefaults, String, double, double>},
    {"UIButton_Update", method<&UIButton::Update>},
    {"delete_UIButton", destroy<UIButton>},
    {nullptr, nullptr},
};

const luaL_Reg checkBoxRows[] = {
    {"UICheckBox", construct<UICheckBox, String, bool>},
    {"UICheckBox_setChecked", method<&UICheckBox::setChecked>},
    {"UICheckBox_changeCheck", method<&UICheckBox::changeCheck>},
    {"UICheckBox_isChecked", method<&UICheckBox::isChecked>},
    {"UICheckBox_getCaptionLabel", method<&UICheckBox::getCaptionLabel>},
    {"delete_UICheckBox", destroy<UICheckBox>},
    {nullptr, nullptr},
};

const luaL_Reg imageButtonRows[] = {
    {"UIImageButton", constructWith<UIImageButton, namesFile<0>, String>},
    {"delete_UIImageButton", destroy<UIImageButton>},
    {nullptr, nullptr},
};

const luaL_Reg sliderRows[] = {
    {"UIHSlider", construct<UIHSlider, double, double, double>},
    {"UIHSlider_getSliderValue", method<&UIHSlider::getSliderValue>},
    {"UIHSlider_setSliderValue", method<&UIHSlider::setSliderValue>},
    {"UIHSlider_Update", method<&UIHSlider::Update>},
    {"delete_UIHSlider", destroy<UIHSlider>},
    {nullptr, nullptr},
};

} // namespace Korvid::UIModule
