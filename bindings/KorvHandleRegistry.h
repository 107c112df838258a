#pragma once

#include "KorvObjectLife.h"

namespace Korvid::Script {

// Where a script handle (or another watcher) is linked to learn of its object's end. An object
// that announces its end (an ObjectLife) keeps its own list; for any other object the registry
// keeps a list under its word, which the script modules' delete entries end. Main thread only,
// like all script work.
class HandleRegistry {
public:
    // Links `link` to the object in `word`; `announces` says whether that is an ObjectLife (the
    // word then holds its KorvBase part). A link already linked elsewhere leaves there first;
    // without memory for a list the link stays out.
    static void link(LifeLink* link, void* word, bool announces) noexcept;
    // Links `link` into the list that `other` is linked in; leaves it out when `other` is out.
    static void linkBeside(LifeLink* link, const LifeLink* other) noexcept;
    // Takes `link` out of its list; an unlinked one is left alone.
    static void unlink(LifeLink* link) noexcept;
    // Tells the links kept under `word` for an object that does not announce its end.
    static void ended(const void* word);
};

} // namespace Korvid::Script
