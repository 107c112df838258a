#pragma once

#include "KorvLifeWatches.h"
#include "KorvModule.h"

#include <vector>

namespace Korvid {

class CoreServices;

// Deletes objects at the hub's next update: for an object that code it called deletes while
// that call is still on the stack (a physics world deleted by a listener of its own step).
// The caller announces the end first, so no script reaches the object meanwhile, and the
// calls on the stack finish on a living object. A queued object that something else deletes
// first leaves the queue; those still queued when the hub ends go as it begins to end, while
// the managers they use still live.
class DeferredDeletion : public KorvidModule {
public:
    template <class T>
    static void deleteLater(T* object)
    {
        instance().queue(object, [](ObjectLife* queued) { delete static_cast<T*>(queued); });
    }
    // The objects waiting for the next update.
    static int pendingCount();

    // Deletes the queued objects; those their destructors queue wait for the update after.
    void Update(double elapsedMilliseconds) override;

private:
    using Deleter = void (*)(ObjectLife*);
    struct Pending {
        ObjectLife* object;
        Deleter deleter;
    };

    DeferredDeletion();
    static DeferredDeletion& instance();
    void queue(ObjectLife* object, Deleter deleter);
    void installInHub();
    void deleteQueued();
    void forget(ObjectLife* object);
    void hubEnded(CoreServices* hub);

    std::vector<Pending> pending;
    LifeWatches<DeferredDeletion, ObjectLife, &DeferredDeletion::forget> queued{this};
    LifeWatches<DeferredDeletion, CoreServices, &DeferredDeletion::hubEnded> hubs{this};
    CoreServices* hub = nullptr;
};

} // namespace Korvid
