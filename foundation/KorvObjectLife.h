#pragma once

#include "KorvBase.h"

namespace Korvid {

class ObjectLife;

// One watcher of an object's end, linked into that object's own list. A list is the slot that
// points at its first link, or is null. A link's memory must not move while it is linked, nor
// the list's slot. `ended` is called once the end is announced, after the link left the list;
// it must not read the ending object, whose parts may be gone.
struct LifeLink {
    void (*ended)(LifeLink* link) = nullptr;
    // The slot that points at this link: the list's, or the `next` of the link before.
    LifeLink** previousNext = nullptr;
    LifeLink* next = nullptr;

    bool isLinked() const { return previousNext != nullptr; }
};

// The root of the classes that something else may point at when they are deleted: a script's
// handle, an engine object that refers to it, a loop that calls out while it holds it. Each
// such pointer is a LifeLink in the object's own list (see Watched), told of the end by a path
// that no script call can remove. A destructor that can run outside code (events delivered to
// scripts, deletion of other objects) calls announceEnd first, so that nothing reaches the
// object half destroyed; this destructor announces it otherwise.
class ObjectLife : public KorvBase {
public:
    // Links `link` into this object's list (leaving any list it was in). An ending object still
    // takes links: they are told at the next announcement, at the latest this destructor.
    void watchLife(LifeLink* link) noexcept;
    // Takes `link` out of its list; an unlinked one is left alone.
    static void unwatchLife(LifeLink* link) noexcept;
    // Takes every link out and calls its `ended`, until none is left; the object is ending
    // from then on. Safe to call again: later calls tell the links made since.
    void announceEnd() noexcept;
    bool isEnding() const { return ending; }

    // Takes every link of the list that starts at `first` out and calls its `ended`, until none
    // is left.
    static void endList(LifeLink*& first) noexcept;
    // Links `link` (leaving any list it was in) where `slot` points: at the front of a list, or
    // after the link whose `next` it is.
    static void linkAt(LifeLink* link, LifeLink*& slot) noexcept;
    // The first link of this object's list.
    LifeLink*& watcherList() noexcept { return watchers; }

protected:
    ObjectLife() = default;
    // A copy is a new object, which nobody watches yet; assignment keeps the watchers.
    ObjectLife(const ObjectLife&) noexcept
        : ObjectLife()
    {
    }
    ObjectLife& operator=(const ObjectLife&) noexcept { return *this; }
    ~ObjectLife() { announceEnd(); }

private:
    LifeLink* watchers = nullptr;
    bool ending = false;
};

} // namespace Korvid
