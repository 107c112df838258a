#pragma once

namespace Korvid {

// A parameter by which the callee becomes one more owner of the object: each of its owners
// watches it and may delete it (a mesh that several mesh entities draw). It converts from and
// to the plain pointer. A script entry takes any live handle for it; the script's own handle
// gives up its ownership after the call and follows the object from then on.
template <class T>
class Shared {
public:
    using element_type = T;

    Shared(T* object) noexcept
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
