#include "KorvUIDeferredDeletion.h"

#include "KorvCoreServices.h"
#include "KorvEvent.h"
#include "KorvScreenEntity.h"

#include <algorithm>

namespace Korvid {

int UIDeferredDeletion::deliveryDepth = 0;

UIDeferredDeletion::UIDeferredDeletion()
{
    _requiresUpdate = true;
}

UIDeferredDeletion& UIDeferredDeletion::instance()
{
    static UIDeferredDeletion deletion;
    return deletion;
}

void UIDeferredDeletion::deleteWidget(ScreenEntity* widget)
{
    if (!widget)
        return;
    if (isDelivering())
        instance().queue(widget);
    else
        delete widget;
}

void UIDeferredDeletion::dispatchFrom(EventDispatcher* widget, Event* event, int eventCode)
{
    DeliveryScope delivery;
    widget->dispatchEvent(event, eventCode);
}

int UIDeferredDeletion::pendingCount()
{
    return static_cast<int>(instance().pending.size());
}

void UIDeferredDeletion::queue(ScreenEntity* widget)
{
    if (std::find(pending.begin(), pending.end(), widget) != pending.end())
        return;
    installInHub();
    pending.push_back(widget);
    widget->addEventListener(&watcher, EVENT_DISPATCHER_DESTROYED);
}

void UIDeferredDeletion::installInHub()
{
    CoreServices* services = CoreServices::getInstance();
    if (hub == services)
        return;
    hub = services;
    hub->installModule(this);
    hub->addEventListener(&watcher, EVENT_DISPATCHER_DESTROYED);
}

void UIDeferredDeletion::Update(double)
{
    // Destructors may queue further widgets; those wait for the update after.
    std::vector<ScreenEntity*> doomed;
    doomed.swap(pending);
    for (ScreenEntity* widget : doomed) {
        widget->removeAllHandlersForListener(&watcher);
        delete widget;
    }
}

void UIDeferredDeletion::Watcher::handleEvent(Event* event)
{
    EventDispatcher* gone = event->getDispatcher();
    if (gone == owner.hub) {
        // The hub's modules go with it; queued widgets belong to a world that is ending.
        owner.hub = nullptr;
        owner.pending.clear();
        return;
    }
    owner.pending.erase(std::remove(owner.pending.begin(), owner.pending.end(), gone), owner.pending.end());
}

} // namespace Korvid
