#pragma once

namespace Korvid {
class KorvBase;
}

namespace Korvid::Script {

// One entry of the registry: a handle, or another watcher, that must learn when the object
// whose word is `key` ends. Its memory must not move while it is linked.
struct LifeLink {
    // Called once the object ended, after the link was taken out of the registry.
    void (*ended)(LifeLink* link);
    const void* key;
    LifeLink* previous;
    LifeLink* next;
};

// The links of every word that something must be told the end of, each word's in a list of
// its own. Objects that announce their end (ObjectLife) and the deletes of the script modules
// tell it; a word without links costs one lookup. Main thread only, like all script work.
class HandleRegistry {
public:
    // Makes the registry hear of every announced end; the modules' opening does it.
    static void listen();

    // Links `link` under `key`; a link already linked elsewhere leaves there first. Without
    // memory for it the link stays out.
    static void link(LifeLink* link, const void* key) noexcept;
    // Takes `link` out of its list; an unlinked one is left alone.
    static void unlink(LifeLink* link) noexcept;
    // Takes each link of `key` out and calls its `ended`, until none is left.
    static void ended(const void* key);

private:
    static void objectEnded(const KorvBase* object);
};

} // namespace Korvid::Script
