#pragma once

#include "KorvPointerParameter.h"

namespace Korvid {

// A parameter by which the callee becomes one more owner of the object: each of its owners
// watches it and may delete it (a mesh that several mesh entities draw). A script entry takes
// any live handle for it; the script's own handle gives up its ownership after the call and
// follows the object from then on.
template <class T>
class Shared : public PointerParameter<T> {
public:
    using PointerParameter<T>::PointerParameter;
};

} // namespace Korvid
