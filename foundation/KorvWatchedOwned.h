#pragma once

#include "KorvWatched.h"

namespace Korvid {

// An object that this one owns but that something else may delete first: a bone kept in the
// entity tree, where scripts reach it and deleting a holder may take it along; a widget's
// caption, skin or tween, which a script may reach as a child or the tween manager complete.
// The object goes with its owner unless its end was announced before; it reads null from then
// on, and the owner does without it.
template <class T>
class WatchedOwned {
public:
    WatchedOwned() = default;
    WatchedOwned(T* object)
        : object(object)
    {
    }
    WatchedOwned(WatchedOwned&& other) noexcept
        : object(other.release())
    {
    }
    WatchedOwned& operator=(WatchedOwned&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    WatchedOwned(const WatchedOwned&) = delete;
    WatchedOwned& operator=(const WatchedOwned&) = delete;
    ~WatchedOwned() { reset(); }

    T* get() const { return object.get(); }
    T* operator->() const { return object.get(); }
    T& operator*() const { return *object; }
    operator T*() const { return object.get(); }
    explicit operator bool() const { return object.get() != nullptr; }

    // Deletes the object held, if it lives, and holds `next` instead.
    void reset(T* next = nullptr)
    {
        T* previous = object.get();
        if (previous == next)
            return;
        object = next;
        delete previous;
    }

    // Holds nothing any more, without deleting; gives what it held.
    T* release()
    {
        T* held = object.get();
        object.reset();
        return held;
    }

private:
    Watched<T> object;
};

} // namespace Korvid
