#pragma once

namespace Korvid {

// A parameter by which the callee takes the object over: it deletes it later, or at once once
// it is done with it (a dispatcher its event), so the caller must not. It converts from and to
// the plain pointer, so C++ callers pass and read raw pointers. A script entry takes only the
// script's own handle for it, and the handle gives up its object after the call.
template <class T>
class Adopted {
public:
    using element_type = T;

    Adopted(T* object) noexcept
        : object(object)
    {
    }

    operator T*() const noexcept { return object; }
    T* operator->() const noexcept { return object; }
    T* get() const noexcept { return object; }

private:
    T* object;
};

} // namespace Korvid
