#pragma once

#include "KorvBase.h"

namespace Korvid {

// Tells whoever listens that an object is ending. The classes the engine may delete while a
// script holds them call `ended(this)` from their destructor and declare
// `static constexpr bool announcesEnd = true;`, which their subclasses inherit. One listener
// at a time (the script bindings); with none, ending costs one test.
class ObjectLife {
public:
    using Listener = void (*)(const KorvBase* object);

    static void setListener(Listener listener) { current = listener; }

    static void ended(const KorvBase* object)
    {
        if (current)
            current(object);
    }

private:
    static inline Listener current = nullptr;
};

} // namespace Korvid
