#pragma once

#include "KorvObjectLife.h"

#include <cstddef>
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
    ~Watched() { ObjectLife::unwatchLife(&watch.link); }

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
        ObjectLife::unwatchLife(&watch.link);
        object = next;
        if (next)
            static_cast<ObjectLife*>(next)->watchLife(&watch.link);
    }

private:
    struct Watch {
        LifeLink link{ended};
        Watched* owner;
    };

    static void ended(LifeLink* link)
    {
        reinterpret_cast<Watch*>(reinterpret_cast<char*>(link) - offsetof(Watch, link))->owner->object = nullptr;
    }

    Watch watch{LifeLink{ended}, this};
    T* object = nullptr;
};

} // namespace Korvid
