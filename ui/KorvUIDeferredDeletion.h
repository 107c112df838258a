#pragma once

#include "KorvEventDispatcher.h"
#include "KorvModule.h"

#include <vector>

namespace Korvid {

class CoreServices;
class ScreenEntity;

// Deletes widgets safely while events are being delivered through widgets. A handler may
// delete the widget whose event it receives; the widget's dispatcher and the widget
// itself still run after the handler returns, so such a deletion waits for the hub's next
// update, which runs before that frame's entity updates and drawing.
class UIDeferredDeletion : public KorvidModule {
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
    // progress. A queued widget that its owner deletes first leaves the queue.
    static void deleteWidget(ScreenEntity* widget);
    static bool isDelivering() { return deliveryDepth > 0; }
    // Dispatches the event from the widget (which deletes it after delivery) with
    // deletions deferred meanwhile: the way widgets send their own events.
    static void dispatchFrom(EventDispatcher* widget, Event* event, int eventCode);
    // The widgets waiting for the next update.
    static int pendingCount();

    // Deletes the queued widgets.
    void Update(double elapsedMilliseconds) override;

private:
    // Follows the destruction of the hub it is installed in and of the queued widgets.
    class Watcher : public EventHandler {
    public:
        explicit Watcher(UIDeferredDeletion& owner)
            : owner(owner)
        {
        }
        void handleEvent(Event* event) override;

    private:
        UIDeferredDeletion& owner;
    };

    UIDeferredDeletion();
    static UIDeferredDeletion& instance();
    void queue(ScreenEntity* widget);
    void installInHub();

    static int deliveryDepth;
    Watcher watcher{*this};
    CoreServices* hub = nullptr;
    std::vector<ScreenEntity*> pending;
};

} // namespace Korvid
