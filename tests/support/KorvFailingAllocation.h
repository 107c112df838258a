#pragma once

#include "KorvCountedAllocation.h"

namespace KorvTest {

// Fails the one allocation of the interpreter, counted from arming, that asks for more memory;
// the interpreter's own allocator comes back when this ends.
class FailingAllocation : public CountedAllocation {
public:
    explicit FailingAllocation(lua_State* L)
        : CountedAllocation(L, true)
    {
    }

    void failNth(int count) { armNth(count); }
    // Whether the allocation counted failed since arming.
    bool struck() const { return reachedNth(); }
};

} // namespace KorvTest
