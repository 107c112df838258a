#include "KorvDeferredDeletion.h"

#include "KorvCoreServices.h"

#include <algorithm>

namespace Korvid {

int DeferredDeletion::scriptCalls = 0;

DeferredDeletion::DeferredDeletion()
{
    _requiresUpdate = true;
}

DeferredDeletion& DeferredDeletion::instance()
{
    static DeferredDeletion deletion;
    return deletion;
}

int DeferredDeletion::pendingCount()
{
    return static_cast<int>(instance().pending.size());
}

void DeferredDeletion::deletePending()
{
    instance().deleteQueued();
}

void DeferredDeletion::deleteNowOrLater(ObjectLife* object, Deleter deleter)
{
    if (!object)
        return;
    object->announceEnd();
    if (isCallingScripts() && CoreServices::existingInstance())
        instance().queue(object, deleter);
    else
        deleter(object);
}

void DeferredDeletion::queue(ObjectLife* object, Deleter deleter)
{
    if (queued.watches(object))
        return;
    installInHub();
    queued.watch(object);
    pending.push_back({object, deleter});
}

void DeferredDeletion::installInHub()
{
    CoreServices* services = CoreServices::existingInstance();
    if (hub == services)
        return;
    hub = services;
    hub->installModule(this);
    hubs.watch(hub);
}

void DeferredDeletion::Update(double)
{
    // A hub update that script code asks for while the engine calls it would free what the
    // calling loop still holds: the queue waits for the next update outside such calls.
    if (!isCallingScripts())
        deleteQueued();
}

void DeferredDeletion::deleteQueued()
{
    std::vector<Pending> doomed;
    doomed.swap(pending);
    for (const Pending& entry : doomed) {
        // Skips what the destructor of one queued before deleted.
        if (!queued.watches(entry.object))
            continue;
        queued.unwatch(entry.object);
        entry.deleter(entry.object);
    }
}

void DeferredDeletion::forget(ObjectLife* object)
{
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                      [object](const Pending& entry) { return entry.object == object; }),
        pending.end());
}

void DeferredDeletion::hubEnded(CoreServices* ended)
{
    if (ended != hub)
        return;
    hub = nullptr;
    deleteQueued();
}

} // namespace Korvid
