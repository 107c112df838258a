#pragma once

#include "KorvMade.h"
#include "KorvPointerParameter.h"

namespace Korvid {

// A parameter by which the callee takes the object over: it deletes it later, or at once once
// it is done with it (a dispatcher its event), so the caller must not. A script entry takes
// only the script's own handle for it, and the handle gives up its object after the call.
template <class T>
class Adopted : public PointerParameter<T> {
public:
    using PointerParameter<T>::PointerParameter;
    // What the caller was made can be handed straight over.
    template <class U>
    Adopted(const Made<U>& made) noexcept
        : PointerParameter<T>(made.get())
    {
    }
};

} // namespace Korvid
