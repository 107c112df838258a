#pragma once

namespace Korvid::Script {

// Who deletes the objects of a bound class: declared once per class (`owner` in its
// ScriptClassOf), and everything else follows from it: what `delete_<Class>` does through each
// kind of handle, what collecting a handle does, and how results reach the script (see
// KorvScriptOwnership.h; the table of every class is written at build time, see OWNERSHIP.md).
// A handle the script owns came from a constructor, a value result or an entry that made the
// object for it; any other handle is borrowed.
enum class Owner : unsigned char {
    // The script: its own handle deletes the object, by delete_ or when collected; a borrowed
    // handle (an object the engine handed out, such as a delivered event) only lets go.
    Script,
    // A value the script always owns: results are copies of its own; a field handle is never
    // deleted, a borrowed handle only lets go.
    Value,
    // The container the object is an element of frees it; the script's own is the script's.
    Element,
    // As Element, but the script's own lives until deleted or handed over when dropped.
    KeptElement,
    // The resource, material or font manager; the script's own is the script's.
    Managed,
    // As Managed, but the script's own lives until deleted or handed over when dropped.
    KeptManaged,
    // A holder that lists it (a parent entity, a scene, the screen or scene manager): delete_
    // through any handle deletes it, and every holder forgets it. Dropped, it goes with a holder
    // that lists it, or lives until deleted.
    Holder,
    // As Holder, but a dropped object that no holder lists is deleted.
    HolderElseScript,
    // The script, though holders may list it: delete_ through any handle deletes it; dropped, it
    // leaves its holders and is deleted.
    ScriptLeavingHolder,
    // The service hub, for the hub, its core, input, renderer and managers: never deleted
    // through a handle. Other objects of the class are the script's.
    Hub,
};

// The owner's name as declarations write it, and one line on it, for the table of classes.
const char* ownerName(Owner owner);
const char* describeOwner(Owner owner);

} // namespace Korvid::Script
