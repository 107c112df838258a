#include "KorvUIDeferredDeletion.h"

#include "KorvCoreServices.h"
#include "KorvEvent.h"
#include "KorvScreenEntity.h"
#include "KorvWatched.h"

#include <algorithm>

namespace Korvid {

namespace {

void erase(std::vector<ScreenEntity*>& widgets, const ScreenEntity* widget)
{
    widgets.erase(std::remove(widgets.begin(), widgets.end(), widget), widgets.end());
}

} // namespace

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
    widget->announceEnd();
    if (isDelivering())
        instance().queue(widget);
    else
        delete widget;
}

bool UIDeferredDeletion::dispatchFrom(EventDispatcher* widget, Event* event, int eventCode)
{
    if (widget->isEnding()) {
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
    return static_cast<int>(instance().pending.size());
}

void UIDeferredDeletion::queue(ScreenEntity* widget)
{
    if (widgetWatch.watches(widget))
        return;
    installInHub();
    pending.push_back(widget);
    widgetWatch.watch(widget);
}

void UIDeferredDeletion::installInHub()
{
    CoreServices* services = CoreServices::getInstance();
    if (hub == services)
        return;
    hub = services;
    hub->installModule(this);
    hubWatch.watch(hub);
}

void UIDeferredDeletion::Update(double)
{
    // Destructors may queue further widgets; those wait for the update after.
    deleting.swap(pending);
    while (!deleting.empty()) {
        ScreenEntity* widget = deleting.front();
        deleting.erase(deleting.begin());
        widgetWatch.unwatch(widget);
        delete widget;
    }
}

void UIDeferredDeletion::forgetWidget(ScreenEntity* widget)
{
    erase(pending, widget);
    erase(deleting, widget);
}

void UIDeferredDeletion::forgetHub(CoreServices*)
{
    hub = nullptr;
    pending.clear();
    deleting.clear();
    widgetWatch.clear();
}

} // namespace Korvid
