/*
 * Lists the Lua entry points for events and for the dispatcher that sends them to listeners. It is
 * a plain table: binder templates turn the member pointers into C functions, with no hand-written
 * step.
 */
#include "KorvEvent.h"
#include "KorvEventDispatcher.h"
#include "KorvScriptBinder.h"
#include "KorvScriptOwnership.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

namespace Korvid::Korvcore {

using namespace Script;

// Names follow one pattern: class, underscore, member, with `get_` or `set_` before a field and
// `delete_` before a class. So `EventDispatcher___dispatchEvent` has three underscores, one as the
// joint and two from `__dispatchEvent`. The compiler does not compare a name with its function, so
// a renamed member needs its string looked at too.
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
    {"EventDispatcher_dispatchEvent", method<&EventDispatcher::dispatchEvent>},
    {"EventDispatcher_dispatchEventNoDelete", method<&EventDispatcher::dispatchEventNoDelete>},
    {"EventDispatcher_removeAllHandlers", method<&EventDispatcher::removeAllHandlers>},
    {"EventDispatcher_removeAllHandlersForListener", method<&EventDispatcher::removeAllHandlersForListener>},
    {"EventDispatcher_removeEventListener", method<&EventDispatcher::removeEventListener>},
    {"delete_EventDispatcher", destroy<EventDispatcher>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
