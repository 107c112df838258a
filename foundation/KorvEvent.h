#pragma once

#include "KorvEventDispatcher.h"
#include "KorvString.h"
#include "KorvWatched.h"

#include <cstdint>

namespace Korvid {

// Code of the event a timer sends when it fires.
enum TimerEventCode : int { EVENT_TRIGGER = 0 };

// Codes of plain events that carry nothing but their code.
enum GeneralEventCode : int {
    EVENT_COMPLETE = 256,
    EVENT_CHANGE = 257,
    EVENT_CANCEL = 258,
    // Sent by a dispatcher as it is destroyed, to handlers registered for it, so that
    // holders of plain pointers to it can let go.
    EVENT_DISPATCHER_DESTROYED = 259
};

// A message sent by a dispatcher to its handlers. Event classes set eventType
// to their own class name in their constructors.
class Event : public ObjectLife {
public:
    Event();
    explicit Event(int eventCode);
    virtual ~Event();

    int getEventCode() const { return eventCode; }
    void setEventCode(int code) { eventCode = code; }

    // Null once the dispatcher ended.
    EventDispatcher* getDispatcher() const { return dispatcher; }
    void setDispatcher(EventDispatcher* sender) { dispatcher = sender; }

    const String& getEventType() const { return eventType; }

    // Which send this is: every delivery of an event takes the next number of one count, so a
    // handler reached more than once in a send tells it from a later send of the same object.
    // 0 before the first; a send nested in the event's own delivery leaves the later number.
    std::uint64_t getSendSerial() const { return sendSerial; }

    // Kept for scripts and event queues; dispatching never reads it.
    bool deleteOnDispatch = true;

protected:
    String eventType;

private:
    friend class EventDispatcher;
    friend class EventSeries;

    // A send begins: the event takes its sender, its code and the next send serial.
    void address(EventDispatcher* sender, int code)
    {
        dispatcher = sender;
        eventCode = code;
        sendSerial = ++sends;
    }

    static inline std::uint64_t sends = 0;

    Watched<EventDispatcher> dispatcher;
    int eventCode = 0;
    std::uint64_t sendSerial = 0;
};

} // namespace Korvid
