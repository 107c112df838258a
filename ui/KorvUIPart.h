#pragma once

#include "KorvWatched.h"

#include <utility>

namespace Korvid {

// What a widget made for itself and deletes with itself: a caption, a skin, a scroll bar, a
// tween. Someone else may delete it first: a script that reached a part as a child, a holder the
// script moved it to, the tween manager completing a tween. The pointer then reads null, and the
// widget does without that part; it never deletes it again.
template <class T>
class UIPart {
public:
    UIPart() = default;
    UIPart(T* part)
        : part(part)
    {
    }
    UIPart(UIPart&& other) noexcept
        : part(other.release())
    {
    }
    UIPart& operator=(UIPart&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    UIPart(const UIPart&) = delete;
    UIPart& operator=(const UIPart&) = delete;
    ~UIPart() { delete part.get(); }

    T* get() const { return part.get(); }
    T* operator->() const { return part.get(); }
    operator T*() const { return part.get(); }
    explicit operator bool() const { return part.get() != nullptr; }

    // Deletes the part held, if it is still there, and holds the next one.
    void reset(T* next = nullptr)
    {
        T* old = part.get();
        part = next;
        if (old != next)
            delete old;
    }
    // Gives the part up undeleted.
    T* release()
    {
        T* held = part.get();
        part.reset();
        return held;
    }

private:
    Watched<T> part;
};

} // namespace Korvid
