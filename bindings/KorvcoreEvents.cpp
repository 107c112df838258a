#include "KorvEvent.h"
#include "KorvEventDispatcher.h"
#include "KorvScriptBinder.h"
#include "KorvScriptOwnership.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

namespace Korvid::Korvcore {

using namespace Script;

namespace {

// `EventDispatcher_dispatchEvent(dispatcher, event, code)`: the dispatcher deletes the event
// after the delivery, which clears the handle passed, so its collector deletes nothing.
int dispatchEvent(lua_State* L)
{
    ScriptHandle* dispatcher = checkHandle(L, 1, &scriptClass<EventDispatcher>);
    ScriptHandle* event = checkHandle(L, 2, &scriptClass<Event>);
    checkArgument<int>(L, 3);
    return guarded(L, [dispatcher, event](lua_State* L) {
        fromWord<EventDispatcher>(dispatcher->word)->dispatchEvent(fromWord<Event>(event->word), argument<int>(L, 3));
        return 0;
    });
}

} // namespace

const luaL_Reg eventRows[] = {
    {"Event", construct<Event>},
    {"Event_get_deleteOnDispatch", get<&Event::deleteOnDispatch>},
    {"Event_set_deleteOnDispatch", set<&Event::deleteOnDispatch>},
    {"Event_getDispatcher", method<&Event::getDispatcher>},
    {"Event_getEventCode", method<&Event::getEventCode>},
    {"Event_getEventType", method<&Event::getEventType>},
    {"Event_setDispatcher", method<&Event::setDispatcher>},
    {"Event_setEventCode", method<&Event::setEventCode>},
    {"delete_Event", destroy<Event>},
    {"EventDispatcher", construct<EventDispatcher>},
    {"EventDispatcher___dispatchEvent", method<&EventDispatcher::__dispatchEvent>},
    {"EventDispatcher_addEventListener", method<&EventDispatcher::addEventListener>},
    {"EventDispatcher_dispatchEvent", dispatchEvent},
    {"EventDispatcher_dispatchEventNoDelete", method<&EventDispatcher::dispatchEventNoDelete>},
    {"EventDispatcher_removeAllHandlers", method<&EventDispatcher::removeAllHandlers>},
    {"EventDispatcher_removeAllHandlersForListener", method<&EventDispatcher::removeAllHandlersForListener>},
    {"EventDispatcher_removeEventListener", method<&EventDispatcher::removeEventListener>},
    {"delete_EventDispatcher", destroy<EventDispatcher>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
