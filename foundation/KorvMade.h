#pragma once

#include "KorvPointerParameter.h"

namespace Korvid {

// A result the callee made for the caller, who owns it from then on: it deletes it, or hands it
// over (an Adopted parameter takes it). A script entry gives it to the script in its own handle;
// a vector of them gives each. It converts to the plain pointer, so C++ callers read raw pointers.
template <class T>
class Made : public PointerParameter<T> {
public:
    using PointerParameter<T>::PointerParameter;
};

} // namespace Korvid
