#pragma once

#include "KorvEventDispatcher.h"

namespace Korvid {

class ScreenEntity;

// Deletes widgets safely while events are being delivered through widgets. A handler may
// delete the widget whose event it receives; the widget's dispatcher and the widget
// itself still run after the handler returns, so such a deletion waits for the hub's next
// update (DeferredDeletion), which runs before that frame's entity updates and drawing. The
// widget's end is announced at once: every watcher lets go of it, and deliveries through it stop.
class UIDeferredDeletion {
public:
    // Marks a delivery through a widget for as long as it lives.
    class DeliveryScope {
    public:
        DeliveryScope() { ++deliveryDepth; }
        ~DeliveryScope() { --deliveryDepth; }
        DeliveryScope(const DeliveryScope&) = delete;
        DeliveryScope& operator=(const DeliveryScope&) = delete;
    };

    // Deletes the widget at once, or at the hub's next update while a delivery is in
    // progress. A queued widget that someone else deletes first leaves the queue.
    static void deleteWidget(ScreenEntity* widget);
    static bool isDelivering() { return deliveryDepth > 0; }
    // Dispatches the event from the widget (which deletes it after delivery) with
    // deletions deferred meanwhile: the way widgets send their own events. A widget whose end
    // was announced sends nothing. Answers whether the widget is still there (its end not
    // announced) once the listeners ran: code that goes on after a dispatch touches the widget
    // only then.
    static bool dispatchFrom(EventDispatcher* widget, Event* event, int eventCode);
    // The objects waiting for the next update, widgets among them.
    static int pendingCount();

private:
    static int deliveryDepth;
};

} // namespace Korvid
