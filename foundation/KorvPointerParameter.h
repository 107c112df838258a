#pragma once

namespace Korvid {

// The body of a pointer parameter or result whose type says who owns the object afterwards
// (Adopted, Shared, Made). It converts from and to the plain pointer, so C++ callers pass and read
// raw pointers.
template <class T>
class PointerParameter {
public:
    using element_type = T;

    PointerParameter(T* object) noexcept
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
