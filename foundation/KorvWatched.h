#pragma once

#include "KorvObjectLife.h"

#include <type_traits>

namespace Korvid {

// A pointer to an object that someone else may delete (an ObjectLife): it turns null when the
// object's end is announced. The member a class keeps for such an object, and the guard of a
// loop that calls out (to scripts, listeners) while it holds one: after the call, a null
// pointer says the object went. A copy watches the same object.
template <class T>
class Watched {
public:
    Watched() = default;
    Watched(T* object) { reset(object); }
    Watched(const Watched& other)
        : Watched(other.get())
    {
    }
    Watched& operator=(const Watched& other)
    {
        reset(other.get());
        return *this;
    }
    Watched& operator=(T* object)
    {
        reset(object);
        return *this;
    }
    ~Watched() { ObjectLife::unwatchLife(&link); }

    T* get() const { return object; }
    T* operator->() const { return object; }
    T& operator*() const { return *object; }
    explicit operator bool() const { return object != nullptr; }
    operator T*() const { return object; }

    void reset(T* next = nullptr)
    {
        static_assert(std::is_base_of_v<ObjectLife, T>, "only an ObjectLife announces its end");
        if (next == object)
            return;
        ObjectLife::unwatchLife(&link);
        object = next;
        if (next)
            static_cast<ObjectLife*>(next)->watchLife(&link);
    }

private:
    // The link is the first member of a standard-layout class, so it finds its pointer itself.
    static void ended(LifeLink* link)
    {
        static_assert(std::is_standard_layout_v<Watched>, "the link must lie at the start");
        reinterpret_cast<Watched*>(link)->object = nullptr;
    }

    LifeLink link{ended};
    T* object = nullptr;
};

} // namespace Korvid
