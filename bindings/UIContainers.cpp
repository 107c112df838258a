/*
 * Binds the window, scroll bars, scroll container and sizers to Lua as four tables of names and C
 * functions. Each function is a template instantiated on a constructor's argument types or on a
 * member pointer, so the C++ signature decides what a script passes, and a row whose member is
 * gone fails to compile. UILUA.cpp gathers the tables when the module opens. A const array at
 * namespace scope is local to its file unless declared extern first, so UIRows.h must stay
 * included for the tables to link.
 */
#include "KorvScriptOwnership.h"
#include "KorvUIHScrollBar.h"
#include "KorvUIHSizer.h"
#include "KorvUIScrollContainer.h"
#include "KorvUIVScrollBar.h"
#include "KorvUIVSizer.h"
#include "KorvUIWindow.h"
#include "KorvVector2.h"
#include "UIRows.h"

// The window, the scroll bars, the scroll container and the sizers.
namespace Korvid::UIModule {

using namespace Script;

// The class name alone constructs, delete_ before it destroys, and get_ or set_ before a field
// name reads or writes that field. The constructor is given no defaults for its String and two
// numbers. Handlers such as onClose are ordinary entries too, so a script can call them itself.
const luaL_Reg windowRows[] = {
    {"UIWindow", construct<UIWindow, String, double, double>},
    {"UIWindow_showWindow", method<&UIWindow::showWindow>},
    {"UIWindow_hideWindow", method<&UIWindow::hideWindow>},
    {"UIWindow_setWindowSize", method<&UIWindow::setWindowSize>},
    {"UIWindow_setWindowCaption", method<&UIWindow::setWindowCaption>},
    {"UIWindow_onClose", method<&UIWindow::onClose>},
    {"UIWindow_onLoseFocus", method<&UIWindow::onLoseFocus>},
    {"UIWindow_onKeyDown", method<&UIWindow::onKeyDown>},
    {"UIWindow_onMouseDown", method<&UIWindow::onMouseDown>},
    {"UIWindow_get_padding", get<&UIWindow::padding>},
    {"UIWindow_set_padding", set<&UIWindow::padding>},
    {"UIWindow_get_topPadding", get<&UIWindow::topPadding>},
    {"UIWindow_set_topPadding", set<&UIWindow::topPadding>},
    {"UIWindow_get_closeOnEscape", get<&UIWindow::closeOnEscape>},
    {"UIWindow_set_closeOnEscape", set<&UIWindow::closeOnEscape>},
    {"delete_UIWindow", destroy<UIWindow>},
    {nullptr, nullptr},
};

// The five calls both bars share are members of UIScrollBar, and a pointer such as
// &UIScrollBar::scrollTo carries that class in its type. Writing &UIHScrollBar::scrollTo would
// give the same type unless the bar redeclared the member. methodOf therefore names the bar
// explicitly, because UIScrollBar has no handle table. The tick, mouse wheel and Resize rows exist
// for the vertical bar alone.
const luaL_Reg scrollBarRows[] = {
    {"UIHScrollBar", construct<UIHScrollBar, double, double, double>},
    {"UIHScrollBar_getScrollValue", methodOf<UIHScrollBar, &UIScrollBar::getScrollValue>},
    {"UIHScrollBar_scrollTo", methodOf<UIHScrollBar, &UIScrollBar::scrollTo>},
    {"UIHScrollBar_Scroll", methodOf<UIHScrollBar, &UIScrollBar::Scroll>},
    {"UIHScrollBar_setHandleRatio", methodOf<UIHScrollBar, &UIScrollBar::setHandleRatio>},
    {"UIHScrollBar_Update", methodOf<UIHScrollBar, &UIScrollBar::Update>},
    {"UIHScrollBar_get_minHandleSize", get<&UIHScrollBar::minHandleSize>},
    {"UIHScrollBar_set_minHandleSize", set<&UIHScrollBar::minHandleSize>},
    {"delete_UIHScrollBar", destroy<UIHScrollBar>},
    {"UIVScrollBar", construct<UIVScrollBar, double, double, double>},
    {"UIVScrollBar_getScrollValue", methodOf<UIVScrollBar, &UIScrollBar::getScrollValue>},
    {"UIVScrollBar_scrollTo", methodOf<UIVScrollBar, &UIScrollBar::scrollTo>},
    {"UIVScrollBar_Scroll", methodOf<UIVScrollBar, &UIScrollBar::Scroll>},
    {"UIVScrollBar_setHandleRatio", methodOf<UIVScrollBar, &UIScrollBar::setHandleRatio>},
    {"UIVScrollBar_Update", methodOf<UIVScrollBar, &UIScrollBar::Update>},
    {"UIVScrollBar_get_minHandleSize", get<&UIVScrollBar::minHandleSize>},
    {"UIVScrollBar_set_minHandleSize", set<&UIVScrollBar::minHandleSize>},
    {"UIVScrollBar_scrollUpOneTick", method<&UIVScrollBar::scrollUpOneTick>},
    {"UIVScrollBar_scrollDownOneTick", method<&UIVScrollBar::scrollDownOneTick>},
    {"UIVScrollBar_onMouseWheelUp", method<&UIVScrollBar::onMouseWheelUp>},
    {"UIVScrollBar_onMouseWheelDown", method<&UIVScrollBar::onMouseWheelDown>},
    {"UIVScrollBar_Resize", method<&UIVScrollBar::Resize>},
    {"delete_UIVScrollBar", destroy<UIVScrollBar>},
    {nullptr, nullptr},
};

// The first constructor argument is another ScreenEntity, so a script makes that object before the
// container; two flags and two numbers follow.
const luaL_Reg scrollContainerRows[] = {
    {"UIScrollContainer", construct<UIScrollContainer, ScreenEntity*, bool, bool, double, double>},
    {"UIScrollContainer_setContentSize", method<&UIScrollContainer::setContentSize>},
    {"UIScrollContainer_getContentSize", method<&UIScrollContainer::getContentSize>},
    {"UIScrollContainer_getVScrollWidth", method<&UIScrollContainer::getVScrollWidth>},
    {"UIScrollContainer_setScrollValue", method<&UIScrollContainer::setScrollValue>},
    {"UIScrollContainer_scrollHorizontal", method<&UIScrollContainer::scrollHorizontal>},
    {"UIScrollContainer_scrollVertical", method<&UIScrollContainer::scrollVertical>},
    {"UIScrollContainer_Resize", method<&UIScrollContainer::Resize>},
    {"UIScrollContainer_Update", method<&UIScrollContainer::Update>},
    {"UIScrollContainer_onMouseWheelUp", method<&UIScrollContainer::onMouseWheelUp>},
    {"UIScrollContainer_onMouseWheelDown", method<&UIScrollContainer::onMouseWheelDown>},
    {"delete_UIScrollContainer", destroy<UIScrollContainer>},
    {nullptr, nullptr},
};

// UISizer, whose Resize and updateSizer are bound here, has no specialisation in UIClasses.h, so
// methodOf puts each entry under the concrete sizer. A further call shared through UISizer needs
// two rows, one for each direction.
const luaL_Reg sizerRows[] = {
    {"UIHSizer", construct<UIHSizer, double, double, double, bool>},
    {"UIHSizer_addLeftChild", method<&UIHSizer::addLeftChild>},
    {"UIHSizer_addRightChild", method<&UIHSizer::addRightChild>},
    {"UIHSizer_setMainWidth", method<&UIHSizer::setMainWidth>},
    {"UIHSizer_Resize", methodOf<UIHSizer, &UISizer::Resize>},
    {"UIHSizer_updateSizer", methodOf<UIHSizer, &UISizer::updateSizer>},
    {"delete_UIHSizer", destroy<UIHSizer>},
    {"UIVSizer", construct<UIVSizer, double, double, double, bool>},
    {"UIVSizer_addTopChild", method<&UIVSizer::addTopChild>},
    {"UIVSizer_addBottomChild", method<&UIVSizer::addBottomChild>},
    {"UIVSizer_setMainHeight", method<&UIVSizer::setMainHeight>},
    {"UIVSizer_Resize", methodOf<UIVSizer, &UISizer::Resize>},
    {"UIVSizer_updateSizer", methodOf<UIVSizer, &UISizer::updateSizer>},
    {"delete_UIVSizer", destroy<UIVSizer>},
    {nullptr, nullptr},
};

} // namespace Korvid::UIModule
