#pragma once

#include "KorvFollowed.h"
#include "KorvModule.h"

#include <vector>

namespace Korvid {

class CoreServices;

// The one way to delete an object later. While the engine calls script code from one of its
// loops (an event delivered to a script's handler: a widget's listener, a physics step's
// contact report, a tween's or timer's; a room's click, contact and update functions), the
// loop may still hold any object that the script reaches. An object deleted meanwhile (by the
// script's delete or its collector, or by engine code the script called that retires an
// object) waits here for the hub's next update, which runs before that frame's entity updates
// and drawing. Its end is announced at once: every watcher, handle and holder lets go of it (an
// entity leaves its parents), and nothing delivers through it any more, so the calls on the
// stack finish on a living object that nothing reaches. Outside such calls (a console line, a
// test calling directly), and while there is no hub to update, deletion is immediate. A queued object that something
// else deletes first leaves the queue; those still queued when the hub ends go as it begins to end, while the managers
// they use still live.
class DeferredDeletion : public KorvidModule {
public:
    using Deleter = void (*)(ObjectLife*);

    // Marks the engine calling script code for as long as it lives; the engine enters one
    // wherever one of its loops calls into the interpreter.
    class ScriptCall {
    public:
        ScriptCall() { ++scriptCalls; }
        ~ScriptCall() { --scriptCalls; }
        ScriptCall(const ScriptCall&) = delete;
        ScriptCall& operator=(const ScriptCall&) = delete;
    };

    // Announces the object's end, then deletes it with `deleter`: at once, or at the hub's next
    // update while the engine calls script code and a hub exists.
    static void deleteNowOrLater(ObjectLife* object, Deleter deleter);
    template <class T>
    static void deleteNowOrLater(T* object)
    {
        deleteNowOrLater(object, [](ObjectLife* ending) { delete static_cast<T*>(ending); });
    }
    static bool isCallingScripts() { return scriptCalls > 0; }
    // The objects waiting for the next update.
    static int pendingCount();
    // Deletes the queued objects now: for the program's end, where no update follows its last
    // frame. Not while the engine calls script code.
    static void deletePending();

    // Deletes the queued objects, unless the engine is calling script code; those their
    // destructors queue wait for the update after.
    void Update(double elapsedMilliseconds) override;

private:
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

    static int scriptCalls;
    std::vector<Pending> pending;
    Followed<&DeferredDeletion::forget> queued{this};
    Followed<&DeferredDeletion::hubEnded> hubs{this};
    CoreServices* hub = nullptr;
};

} // namespace Korvid
