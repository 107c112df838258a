#pragma once

namespace Korvid::Script {

// Who deletes the objects of a bound class, declared once per class in its ScriptClassOf by
// the answers to two questions; `delete_<Class>` and the collector entry follow from them (see
// KorvScriptOwnership.h; OWNERSHIP.md lists every class). The script's own handle of an object
// came from a constructor, a value result or an entry that made the object for the caller; any
// other handle (a getter's, a delivered event's) is borrowed. Objects of the service hub (the
// hub, its core, input, renderer and managers) never reach a script in a handle of its own.

// Through which of its handles a script deletes an object with `delete_<Class>`.
enum class DeletedThrough : unsigned char {
    // Its own handle; through a borrowed one delete_ only lets go.
    OwnHandle,
    // Any handle; every holder that lists the object forgets it.
    AnyHandle,
};

// What collecting the script's own handle does to the object.
enum class WhenCollected : unsigned char {
    Deleted,
    // Nothing: the object lives until deleted or taken over; an entity or screen that a holder
    // lists goes with that holder.
    Kept,
    // Deleted unless a holder lists it, with which it goes then.
    DeletedUnlessListed,
};

// The words declarations write, for the table of classes.
const char* nameOf(DeletedThrough deletedThrough);
const char* nameOf(WhenCollected whenCollected);

} // namespace Korvid::Script
