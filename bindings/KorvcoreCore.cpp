/*
 * Lists the Lua entry points for the engine core, its input and service objects, input events and
 * modules. Each table pairs script names with Lua C functions, nearly all stamped out from
 * templates that take the C++ member as argument. The exception is inputEventOf, which inspects
 * the handle on the Lua stack first, then either answers nil itself or passes the same Lua state
 * on to the generated wrapper.
 */
#include "KorvConfig.h"
#include "KorvCore.h"
#include "KorvCoreInput.h"
#include "KorvCoreServices.h"
#include "KorvEngineHeld.h"
#include "KorvFontManager.h"
#include "KorvInputEvent.h"
#include "KorvMaterialManager.h"
#include "KorvModule.h"
#include "KorvRenderer.h"
#include "KorvResourceManager.h"
#include "KorvSceneManager.h"
#include "KorvScreenManager.h"
#include "KorvScriptOwnership.h"
#include "KorvSoundManager.h"
#include "KorvTimerManager.h"
#include "KorvTweenManager.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"
#include "KorvidView.h"

namespace Korvid::Korvcore {

using namespace Script;

namespace {

// `CoreInput_createEvent`: an event handle whose object is gone gives nil, as a null event does.
int inputEventOf(lua_State* L)
{
    // Index 1 is the event itself, because createEvent is bound through function and has no
    // receiver ahead of it. The result can be null, so it must be tested before it is read.
    const ScriptHandle* handle = toHandle(L, 1);
    // The tests run left to right: a handle exists, its word is null, and its class derives from
    // Event. Without the class test, an emptied handle of an unrelated class would also give nil
    // instead of reaching the generated wrapper. A live event stops at the second test, as its
    // word is not null.
    if (handle && !handle->word && handle->scriptClass->derivesFrom(&scriptClass<Event>))
        return guarded(L, [](lua_State* L) {
            // One value is pushed and counted, so the script receives a real nil; returning 0
            // would give it no value at all, which differs when the call is the last argument of
            // another.
            lua_pushnil(L);
            return 1;
        });
    // A live event, a handle of another class and an argument for which toHandle gave null all end
    // up here. The wrapper's result count is returned unchanged, because Lua uses it to know how
    // many values to take from the stack.
    return function<&CoreInput::createEvent>(L);
}

} // namespace

// There is no construct row, so this table lets a script destroy a Core but not make one. Locking
// and unlocking a mutex are separate calls, and nothing here pairs them: a script that locks must
// also unlock. getUserPointer goes through viewMethod rather than method, a difference to keep
// when editing its row.
const luaL_Reg coreRows[] = {
    {"Core_Update", method<&Core::Update>},
    {"Core_enableMouse", method<&Core::enableMouse>},
    {"Core_setCursor", method<&Core::setCursor>},
    {"Core_warpCursor", method<&Core::warpCursor>},
    {"Core_createThread", method<&Core::createThread>},
    {"Core_lockMutex", method<&Core::lockMutex>},
    {"Core_unlockMutex", method<&Core::unlockMutex>},
    {"Core_createMutex", method<&Core::createMutex>},
    {"Core_copyStringToClipboard", method<&Core::copyStringToClipboard>},
    {"Core_getClipboardString", method<&Core::getClipboardString>},
    {"Core_getServices", method<&Core::getServices>},
    {"Core_getFPS", method<&Core::getFPS>},
    {"Core_Shutdown", method<&Core::Shutdown>},
    {"Core_isFullscreen", method<&Core::isFullscreen>},
    {"Core_getAALevel", method<&Core::getAALevel>},
    {"Core_getInput", method<&Core::getInput>},
    {"Core_getXRes", method<&Core::getXRes>},
    {"Core_getYRes", method<&Core::getYRes>},
    {"Core_getNumVideoModes", method<&Core::getNumVideoModes>},
    {"Core_getVideoModes", method<&Core::getVideoModes>},
    {"Core_getScreenInfo", function<&Core::getScreenInfo>},
    {"Core_createFolder", method<&Core::createFolder>},
    {"Core_copyDiskItem", method<&Core::copyDiskItem>},
    {"Core_moveDiskItem", method<&Core::moveDiskItem>},
    {"Core_removeDiskItem", method<&Core::removeDiskItem>},
    {"Core_openFolderPicker", method<&Core::openFolderPicker>},
    {"Core_openFilePicker", method<&Core::openFilePicker>},
    {"Core_setVideoModeIndex", method<&Core::setVideoModeIndex>},
    {"Core_setVideoMode", method<&Core::setVideoMode>},
    {"Core_resizeTo", method<&Core::resizeTo>},
    {"Core_doSleep", method<&Core::doSleep>},
    {"Core_openURL", method<&Core::openURL>},
    {"Core_getElapsed", method<&Core::getElapsed>},
    {"Core_getTicks", method<&Core::getTicks>},
    {"Core_getTicksFloat", method<&Core::getTicksFloat>},
    {"Core_setUserPointer", method<&Core::setUserPointer>},
    {"Core_getUserPointer", viewMethod<&Core::getUserPointer>},
    {"Core_executeExternalCommand", method<&Core::executeExternalCommand>},
    {"Core_getDefaultWorkingDirectory", method<&Core::getDefaultWorkingDirectory>},
    {"Core_getUserHomeDirectory", method<&Core::getUserHomeDirectory>},
    {"Core_makeApplicationMain", method<&Core::makeApplicationMain>},
    {"Core_getEventMutex", method<&Core::getEventMutex>},
    {"Core_removeThread", method<&Core::removeThread>},
    {"delete_Core", destroy<Core>},
    {nullptr, nullptr},
};

// createEvent must keep pointing at inputEventOf: the plain function<&CoreInput::createEvent>
// would also fit the row, but would bypass the check for an event whose object is gone. The two
// joystick info lookups use viewMethod, unlike the other getters around them.
const luaL_Reg coreInputRows[] = {
    {"CoreInput", construct<CoreInput>},
    {"CoreInput_get_simulateTouchWithMouse", get<&CoreInput::simulateTouchWithMouse>},
    {"CoreInput_set_simulateTouchWithMouse", set<&CoreInput::simulateTouchWithMouse>},
    {"CoreInput_getMousePosition", method<&CoreInput::getMousePosition>},
    {"CoreInput_getKeyState", method<&CoreInput::getKeyState>},
    {"CoreInput_getMouseDelta", method<&CoreInput::getMouseDelta>},
    {"CoreInput_getMouseButtonState", method<&CoreInput::getMouseButtonState>},
    {"CoreInput_getNumJoysticks", method<&CoreInput::getNumJoysticks>},
    {"CoreInput_getJoystickInfoByIndex", viewMethod<&CoreInput::getJoystickInfoByIndex>},
    {"CoreInput_getJoystickInfoByID", viewMethod<&CoreInput::getJoystickInfoByID>},
    {"CoreInput_addJoystick", method<&CoreInput::addJoystick>},
    {"CoreInput_removeJoystick", method<&CoreInput::removeJoystick>},
    {"CoreInput_joystickAxisMoved", method<&CoreInput::joystickAxisMoved>},
    {"CoreInput_joystickButtonDown", method<&CoreInput::joystickButtonDown>},
    {"CoreInput_joystickButtonUp", method<&CoreInput::joystickButtonUp>},
    {"CoreInput_mouseWheelUp", method<&CoreInput::mouseWheelUp>},
    {"CoreInput_mouseWheelDown", method<&CoreInput::mouseWheelDown>},
    {"CoreInput_setMouseButtonState", method<&CoreInput::setMouseButtonState>},
    {"CoreInput_setMousePosition", method<&CoreInput::setMousePosition>},
    {"CoreInput_setKeyState", method<&CoreInput::setKeyState>},
    {"CoreInput_setDeltaPosition", method<&CoreInput::setDeltaPosition>},
    {"CoreInput_touchesBegan", method<&CoreInput::touchesBegan>},
    {"CoreInput_touchesMoved", method<&CoreInput::touchesMoved>},
    {"CoreInput_touchesEnded", method<&CoreInput::touchesEnded>},
    {"CoreInput_createEvent", inputEventOf},
    {"CoreInput_clearInput", method<&CoreInput::clearInput>},
    {"delete_CoreInput", destroy<CoreInput>},
    {nullptr, nullptr},
};

// getInstance, setInstance and getRenderMutex are bound through function, as they need no
// CoreServices to be called on. A script can thus start with CoreServices_getInstance() and hand
// the result to rows such as CoreServices_getRenderer.
const luaL_Reg coreServicesRows[] = {
    {"CoreServices_get_drawScreensFirst", get<&CoreServices::drawScreensFirst>},
    {"CoreServices_set_drawScreensFirst", set<&CoreServices::drawScreensFirst>},
    {"CoreServices_getInstance", function<&CoreServices::getInstance>},
    {"CoreServices_setInstance", function<&CoreServices::setInstance>},
    {"CoreServices_getRenderMutex", function<&CoreServices::getRenderMutex>},
    {"CoreServices_setRenderer", method<&CoreServices::setRenderer>},
    {"CoreServices_getRenderer", method<&CoreServices::getRenderer>},
    {"CoreServices_Update", method<&CoreServices::Update>},
    {"CoreServices_setCore", method<&CoreServices::setCore>},
    {"CoreServices_setupBasicListeners", method<&CoreServices::setupBasicListeners>},
    {"CoreServices_getCore", method<&CoreServices::getCore>},
    {"CoreServices_installModule", method<&CoreServices::installModule>},
    {"CoreServices_getMaterialManager", method<&CoreServices::getMaterialManager>},
    {"CoreServices_getScreenManager", method<&CoreServices::getScreenManager>},
    {"CoreServices_getSceneManager", method<&CoreServices::getSceneManager>},
    {"CoreServices_getTimerManager", method<&CoreServices::getTimerManager>},
    {"CoreServices_getTweenManager", method<&CoreServices::getTweenManager>},
    {"CoreServices_getResourceManager", method<&CoreServices::getResourceManager>},
    {"CoreServices_getSoundManager", method<&CoreServices::getSoundManager>},
    {"CoreServices_getFontManager", method<&CoreServices::getFontManager>},
    {"CoreServices_getConfig", method<&CoreServices::getConfig>},
    {"delete_CoreServices", destroy<CoreServices>},
    {nullptr, nullptr},
};

// Both rows of a get and set pair must use the same member pointer, or a script would write one
// field and read back another. The underscore matters too: InputEvent_get_mousePosition reads the
// field, while InputEvent_getMousePosition calls the method.
const luaL_Reg inputEventRows[] = {
    {"InputEvent", construct<InputEvent>},
    {"InputEvent_get_mouseButton", get<&InputEvent::mouseButton>},
    {"InputEvent_set_mouseButton", set<&InputEvent::mouseButton>},
    {"InputEvent_get_mousePosition", get<&InputEvent::mousePosition>},
    {"InputEvent_set_mousePosition", set<&InputEvent::mousePosition>},
    {"InputEvent_get_key", get<&InputEvent::key>},
    {"InputEvent_set_key", set<&InputEvent::key>},
    {"InputEvent_get_charCode", get<&InputEvent::charCode>},
    {"InputEvent_set_charCode", set<&InputEvent::charCode>},
    {"InputEvent_get_timestamp", get<&InputEvent::timestamp>},
    {"InputEvent_set_timestamp", set<&InputEvent::timestamp>},
    {"InputEvent_get_touch", get<&InputEvent::touch>},
    {"InputEvent_set_touch", set<&InputEvent::touch>},
    {"InputEvent_get_joystickDeviceID", get<&InputEvent::joystickDeviceID>},
    {"InputEvent_set_joystickDeviceID", set<&InputEvent::joystickDeviceID>},
    {"InputEvent_get_joystickAxisValue", get<&InputEvent::joystickAxisValue>},
    {"InputEvent_set_joystickAxisValue", set<&InputEvent::joystickAxisValue>},
    {"InputEvent_get_joystickButton", get<&InputEvent::joystickButton>},
    {"InputEvent_set_joystickButton", set<&InputEvent::joystickButton>},
    {"InputEvent_get_joystickAxis", get<&InputEvent::joystickAxis>},
    {"InputEvent_set_joystickAxis", set<&InputEvent::joystickAxis>},
    {"InputEvent_get_joystickIndex", get<&InputEvent::joystickIndex>},
    {"InputEvent_set_joystickIndex", set<&InputEvent::joystickIndex>},
    {"InputEvent_getMousePosition", method<&InputEvent::getMousePosition>},
    {"InputEvent_getKey", method<&InputEvent::getKey>},
    {"InputEvent_getMouseButton", method<&InputEvent::getMouseButton>},
    {"InputEvent_keyCode", method<&InputEvent::keyCode>},
    {"delete_InputEvent", destroy<InputEvent>},
    {nullptr, nullptr},
};

// Two classes share this table, which works because the class name is part of each string.
// KorvidViewBase has only a construct and a delete row, so no member of it can be reached from
// here. New rows for either class belong above the null row, since registration stops there.
const luaL_Reg moduleRows[] = {
    {"KorvidModule", construct<KorvidModule>},
    {"KorvidModule_getType", method<&KorvidModule::getType>},
    {"KorvidModule_Update", method<&KorvidModule::Update>},
    {"KorvidModule_requiresUpdate", method<&KorvidModule::requiresUpdate>},
    {"delete_KorvidModule", destroy<KorvidModule>},
    {"KorvidViewBase", construct<KorvidViewBase>},
    {"delete_KorvidViewBase", destroy<KorvidViewBase>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
