/*
 * Lays out the script entries for screens, the screen manager, screen events and the base screen
 * entity. Rows are mostly wrappers built by the binder templates, but three entries are written by
 * hand where plain member access would do the wrong thing or has nothing to hand over. Those three
 * follow one pattern: check the object at stack position 1 before doing anything else, do any real
 * work inside guarded, and return the number of results, which is 0 for each of them. They live in
 * the unnamed namespace and are reached only through their rows.
 */
#include "KorvInputEvent.h"
#include "KorvMaterial.h"
#include "KorvRenderer.h"
#include "KorvScreen.h"
#include "KorvScreenEntity.h"
#include "KorvScreenEvent.h"
#include "KorvScreenManager.h"
#include "KorvScriptBinder.h"
#include "KorvScriptOwnership.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

namespace Korvid::Korvcore {

using namespace Script;

namespace {

// Copies the entity at 2 into the screen's own root: the root stays a plain screen entity.
int setRootEntity(lua_State* L)
{
    // In a method-style call the object is at position 1 and the first real argument at 2. The
    // handle stores its object as a word, which is turned back into a Screen pointer only after
    // the handle has been checked against the Screen class.
    Screen* screen = fromWord<Screen>(checkHandle(L, 1, &scriptClass<Screen>)->word);
    // The check comes first and the conversion second, at the same position, so the conversion
    // below works on a value already known to fit the type.
    checkArgument<ScreenEntity*>(L, 2);
    ScreenEntity* source = argument<ScreenEntity*>(L, 2);
    // The lambda captures two bare pointers, so nothing is copied until the body runs and it can
    // ignore the state it is passed. Both arguments were checked above, before guarded is entered.
    return guarded(L, [screen, source](lua_State*) {
        // rootEntity is an object held inside the screen, not a pointer, so the source cannot
        // simply be swapped in. Copying state into it keeps its address, so a pointer to the root
        // taken earlier still refers to the root.
        screen->rootEntity.copyScreenEntityState(*source);
        return 0;
    });
}

// The shader options are not reachable from scripts: the entry checks its object only.
int getLocalShaderOptions(lua_State* L)
{
    // The returned handle is dropped: the call is made for its check alone, so an object of
    // another class is refused even though nothing is read from it.
    checkHandle(L, 1, &scriptClass<Screen>);
    // Zero results means that a script assigning the call to a variable gets nil, not an error.
    return 0;
}

// The field as the plain setter takes a truth value, through the setter that keeps the
// entities above it spreading their own.
int setSnapToPixels(lua_State* L)
{
    // Checked here before guarded is entered; the lambda captures nothing and fetches the object
    // again from the stack.
    checkHandle(L, 1, &scriptClass<ScreenEntity>);
    // This lambda does use the state it is given, unlike the one in setRootEntity, so the object
    // and the value have to be at positions 1 and 2 of that state too.
    return guarded(L, [](lua_State* L) {
        // Lua counts only nil and false as false: passing 0 or an empty string turns snapping on,
        // while leaving the argument out turns it off. The comparison with 0 makes a bool of the
        // int that lua_toboolean returns.
        Detail::selfAt<ScreenEntity>(L)->setSnapToPixels(lua_toboolean(L, 2) != 0);
        return 0;
    });
}

// The switch at index 0 stays required, and the value after it falls back to 1.0:
// setNormalizedCoordinates(true) arrives as (true, 1.0).
constexpr auto normalizedDefaults = defaults(optional<1>(1.0));

} // namespace

// Reading rootEntity uses the ordinary get, but writing it goes to setRootEntity, since a plain
// store would assign over the embedded root. getLocalShaderOptions is the other hand-written entry
// and never reaches the C++ member of that name. Unlike the camera's, this drawFilter has no
// defaults, so its arguments have to be passed in full.
const luaL_Reg screenRows[] = {
    {"Screen", construct<Screen>},
    {"Screen_get_enabled", get<&Screen::enabled>},
    {"Screen_set_enabled", set<&Screen::enabled>},
    {"Screen_get_processTouchEventsAsMouse", get<&Screen::processTouchEventsAsMouse>},
    {"Screen_set_processTouchEventsAsMouse", set<&Screen::processTouchEventsAsMouse>},
    {"Screen_get_rootEntity", get<&Screen::rootEntity>},
    {"Screen_set_rootEntity", setRootEntity},
    {"Screen_addChild", method<&Screen::addChild>},
    {"Screen_addEntity", method<&Screen::addEntity>},
    {"Screen_removeChild", method<&Screen::removeChild>},
    {"Screen_setScreenOffset", method<&Screen::setScreenOffset>},
    {"Screen_Shutdown", method<&Screen::Shutdown>},
    {"Screen_Update", method<&Screen::Update>},
    {"Screen_Render", method<&Screen::Render>},
    {"Screen_setRenderer", method<&Screen::setRenderer>},
    {"Screen_setNormalizedCoordinates", method<&Screen::setNormalizedCoordinates, normalizedDefaults>},
    {"Screen_setScreenShader", method<&Screen::setScreenShader>},
    {"Screen_clearScreenShader", method<&Screen::clearScreenShader>},
    {"Screen_handleInputEvent", method<&Screen::handleInputEvent>},
    {"Screen_hasFilterShader", method<&Screen::hasFilterShader>},
    {"Screen_drawFilter", method<&Screen::drawFilter>},
    {"Screen_usesNormalizedCoordinates", method<&Screen::usesNormalizedCoordinates>},
    {"Screen_getYCoordinateSize", method<&Screen::getYCoordinateSize>},
    {"Screen_getLocalShaderOptions", getLocalShaderOptions},
    {"Screen_getScreenShaderMaterial", method<&Screen::getScreenShaderMaterial>},
    {"delete_Screen", destroy<Screen>},
    {nullptr, nullptr},
};

const luaL_Reg screenManagerRows[] = {
    {"ScreenManager", construct<ScreenManager>},
    {"ScreenManager_removeScreen", method<&ScreenManager::removeScreen>},
    {"ScreenManager_addScreen", method<&ScreenManager::addScreen>},
    {"ScreenManager_Update", method<&ScreenManager::Update>},
    {"delete_ScreenManager", destroy<ScreenManager>},
    {nullptr, nullptr},
};

// Scripts can create and delete a screen event through this group, but it has no rows for reading
// or changing one.
const luaL_Reg screenEventRows[] = {
    {"ScreenEvent", construct<ScreenEvent>},
    {"delete_ScreenEvent", destroy<ScreenEvent>},
    {nullptr, nullptr},
};

// setPosition, setScale and setHitbox are overloaded, so their rows pick the version with two
// doubles. setBlendingMode is declared in Entity, and its member pointer carries that class;
// methodOf names ScreenEntity so that the row works on this class. A member that begins with an
// underscore gives a double one in the script name, so ScreenEntity__onMouseDown and
// ScreenEntity_onMouseDown are different methods. Width and height can be stored directly or set
// through setWidth and setHeight, but snapToPixels is written only through setSnapToPixels; a
// plain set row there would skip the entity's own setter.
const luaL_Reg screenEntityRows[] = {
    {"ScreenEntity", construct<ScreenEntity>},
    {"ScreenEntity_get_hasFocus", get<&ScreenEntity::hasFocus>},
    {"ScreenEntity_set_hasFocus", set<&ScreenEntity::hasFocus>},
    {"ScreenEntity_get_blockMouseInput", get<&ScreenEntity::blockMouseInput>},
    {"ScreenEntity_set_blockMouseInput", set<&ScreenEntity::blockMouseInput>},
    {"ScreenEntity_get_snapToPixels", get<&ScreenEntity::snapToPixels>},
    {"ScreenEntity_set_snapToPixels", setSnapToPixels},
    {"ScreenEntity_get_processInputEvents", get<&ScreenEntity::processInputEvents>},
    {"ScreenEntity_set_processInputEvents", set<&ScreenEntity::processInputEvents>},
    {"ScreenEntity_get_width", get<&ScreenEntity::width>},
    {"ScreenEntity_set_width", set<&ScreenEntity::width>},
    {"ScreenEntity_get_height", get<&ScreenEntity::height>},
    {"ScreenEntity_set_height", set<&ScreenEntity::height>},
    {"ScreenEntity_addEntity", method<&ScreenEntity::addEntity>},
    {"ScreenEntity_setPosition", method<overload<void(double, double)>(&ScreenEntity::setPosition)>},
    {"ScreenEntity_setScale", method<overload<void(double, double)>(&ScreenEntity::setScale)>},
    {"ScreenEntity_setRotation", method<&ScreenEntity::setRotation>},
    {"ScreenEntity_getRotation", method<&ScreenEntity::getRotation>},
    {"ScreenEntity__onMouseDown", method<&ScreenEntity::_onMouseDown>},
    {"ScreenEntity__onMouseUp", method<&ScreenEntity::_onMouseUp>},
    {"ScreenEntity__onMouseMove", method<&ScreenEntity::_onMouseMove>},
    {"ScreenEntity__onMouseWheelUp", method<&ScreenEntity::_onMouseWheelUp>},
    {"ScreenEntity__onMouseWheelDown", method<&ScreenEntity::_onMouseWheelDown>},
    {"ScreenEntity_onMouseDown", method<&ScreenEntity::onMouseDown>},
    {"ScreenEntity_onMouseUp", method<&ScreenEntity::onMouseUp>},
    {"ScreenEntity_onMouseMove", method<&ScreenEntity::onMouseMove>},
    {"ScreenEntity_onMouseWheelUp", method<&ScreenEntity::onMouseWheelUp>},
    {"ScreenEntity_onMouseWheelDown", method<&ScreenEntity::onMouseWheelDown>},
    {"ScreenEntity__onKeyDown", method<&ScreenEntity::_onKeyDown>},
    {"ScreenEntity__onKeyUp", method<&ScreenEntity::_onKeyUp>},
    {"ScreenEntity_getScreenConcatenatedMatrix", method<&ScreenEntity::getScreenConcatenatedMatrix>},
    {"ScreenEntity_onKeyDown", method<&ScreenEntity::onKeyDown>},
    {"ScreenEntity_onKeyUp", method<&ScreenEntity::onKeyUp>},
    {"ScreenEntity_hitTest", method<&ScreenEntity::hitTest>},
    {"ScreenEntity_buildPositionMatrix", method<&ScreenEntity::buildPositionMatrix>},
    {"ScreenEntity_adjustMatrixForChildren", method<&ScreenEntity::adjustMatrixForChildren>},
    {"ScreenEntity_getWidth", method<&ScreenEntity::getWidth>},
    {"ScreenEntity_getHeight", method<&ScreenEntity::getHeight>},
    {"ScreenEntity_setWidth", method<&ScreenEntity::setWidth>},
    {"ScreenEntity_setHeight", method<&ScreenEntity::setHeight>},
    {"ScreenEntity_onGainFocus", method<&ScreenEntity::onGainFocus>},
    {"ScreenEntity_onLoseFocus", method<&ScreenEntity::onLoseFocus>},
    {"ScreenEntity_startDrag", method<&ScreenEntity::startDrag>},
    {"ScreenEntity_stopDrag", method<&ScreenEntity::stopDrag>},
    {"ScreenEntity_setBlendingMode", methodOf<ScreenEntity, &Entity::setBlendingMode>},
    {"ScreenEntity_setPositionMode", method<&ScreenEntity::setPositionMode>},
    {"ScreenEntity_getPositionMode", method<&ScreenEntity::getPositionMode>},
    {"ScreenEntity_setDragLimits", method<&ScreenEntity::setDragLimits>},
    {"ScreenEntity_clearDragLimits", method<&ScreenEntity::clearDragLimits>},
    {"ScreenEntity_setDefaultScreenOptions", method<&ScreenEntity::setDefaultScreenOptions>},
    {"ScreenEntity_focusChild", method<&ScreenEntity::focusChild>},
    {"ScreenEntity_focusNextChild", method<&ScreenEntity::focusNextChild>},
    {"ScreenEntity_moveChildUp", method<&ScreenEntity::moveChildUp>},
    {"ScreenEntity_moveChildDown", method<&ScreenEntity::moveChildDown>},
    {"ScreenEntity_moveChildTop", method<&ScreenEntity::moveChildTop>},
    {"ScreenEntity_moveChildBottom", method<&ScreenEntity::moveChildBottom>},
    {"ScreenEntity_getPosition2D", method<&ScreenEntity::getPosition2D>},
    {"ScreenEntity_getScreenPosition", method<&ScreenEntity::getScreenPosition>},
    {"ScreenEntity_getScale2D", method<&ScreenEntity::getScale2D>},
    {"ScreenEntity_isFocusable", method<&ScreenEntity::isFocusable>},
    {"ScreenEntity_getHitbox", method<&ScreenEntity::getHitbox>},
    {"ScreenEntity_setHitbox", method<overload<void(double, double)>(&ScreenEntity::setHitbox)>},
    {"delete_ScreenEntity", destroy<ScreenEntity>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
