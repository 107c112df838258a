/*
 * Deletes a widget now or queues it, depending on a delivery count shared by all widgets.
 */
#include "KorvUIDeferredDeletion.h"

#include "KorvDeferredDeletion.h"
#include "KorvEvent.h"
#include "KorvScreenEntity.h"
#include "KorvWatched.h"

namespace Korvid {

// A count, not a flag, so a nested delivery that ends leaves deletions deferred for the outer one.
int UIDeferredDeletion::deliveryDepth = 0;

void UIDeferredDeletion::deleteWidget(ScreenEntity* widget)
{
    if (!widget)
        return;
    widget->announceEnd();
    if (isDelivering())
        DeferredDeletion::deleteLater(widget);
    else
        delete widget;
}

bool UIDeferredDeletion::dispatchFrom(EventDispatcher* widget, Event* event, int eventCode)
{
    if (widget->isEnding()) {
        // No dispatch will take the event over, so it is deleted here.
        delete event;
        return false;
    }
    const Watched<EventDispatcher> sender(widget);
    DeliveryScope delivery;
    widget->dispatchEvent(event, eventCode);
    return sender && !sender->isEnding();
}

int UIDeferredDeletion::pendingCount()
{
    return DeferredDeletion::pendingCount();
}

} // namespace Korvid
