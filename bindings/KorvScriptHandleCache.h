#pragma once

#include "KorvScriptHandle.h"

namespace Korvid::Script {

// The handles pushed again for the same word, so that reading a getter or a field again makes no
// garbage (a collected handle costs its finalizer): the borrowed handle of an object that announces
// its end, and the view of a field (see pushBorrowed and pushView for which). Registry tables hold
// them strongly while they follow their object or field, which keeps nothing else alive: a handle
// lets its object end, and a borrowed one deletes nothing when collected. Borrowed handles are
// kept under their word; views, which their reader finds among the links of the object they lie
// in, in a row at their `viewSlot`, which costs no hashing. Those that stopped following (cleared,
// owned) are swept out once as many handles were kept since the last sweep as that sweep left.
// A view in the row needs no collector: it is unlinked while the row holds it, when its object
// ends, or when the row goes with the interpreter (its record with the interpreter's records),
// and the sweep that drops it gives its record back.
class ScriptHandleCache {
public:
    // Makes the tables that keep the handles, which pushKept then reads without allocating (a
    // collector step there could end the object of the word before a handle follows it); done as
    // a module opens.
    static void prepare(lua_State* L);
    // Pushes the handle kept under `word` and returns it; pushes nil and returns null without one.
    static ScriptHandle* pushKept(lua_State* L, const void* word);
    // Keeps the handle at the top of the stack under its word, if it follows that.
    static void keep(lua_State* L);
    // Pushes the kept view and returns true; pushes nothing and returns false if it is not kept.
    static bool pushKeptView(lua_State* L, const ScriptHandle* view);
    // Keeps `view`, the handle at the top of the stack, if it follows its field.
    static void keepView(lua_State* L, ScriptHandle* view);
    // Stops keeping the handle: it owns its object from now on.
    static void forget(lua_State* L, ScriptHandle* handle)
    {
        if (handle->kept || handle->viewSlot)
            forgetKept(L, handle);
    }
    // Whether the handle kept under `word` still follows what it was kept for.
    static bool follows(const ScriptHandle* handle, const void* word);

private:
    static void forgetKept(lua_State* L, ScriptHandle* handle);
};

} // namespace Korvid::Script
