#pragma once

#include <lua.hpp>

#include <cstddef>

namespace KorvTest {

// Counts the interpreter's allocations that ask for more memory, from arming, and marks the one
// it is armed for; the interpreter's own allocator comes back when this ends.
class CountedAllocation {
public:
    explicit CountedAllocation(lua_State* L)
        : CountedAllocation(L, false)
    {
    }
    ~CountedAllocation() { lua_setallocf(L, original, originalData); }
    CountedAllocation(const CountedAllocation&) = delete;
    CountedAllocation& operator=(const CountedAllocation&) = delete;

    // Counts anew, up to the `count`-th allocation from now; 0 counts to none.
    void armNth(int count)
    {
        countdown = count;
        reached = false;
    }
    // Whether the allocation counted to came since arming.
    bool reachedNth() const { return reached; }

protected:
    // With `failsNth`, the allocation counted to fails instead of being made.
    CountedAllocation(lua_State* L, bool failsNth)
        : L(L)
        , failsNth(failsNth)
    {
        original = lua_getallocf(L, &originalData);
        lua_setallocf(L, allocate, this);
    }

private:
    static void* allocate(void* data, void* block, std::size_t oldSize, std::size_t newSize)
    {
        auto* self = static_cast<CountedAllocation*>(data);
        if (newSize > oldSize && self->countdown > 0 && --self->countdown == 0) {
            self->reached = true;
            if (self->failsNth)
                return nullptr;
        }
        return self->original(self->originalData, block, oldSize, newSize);
    }

    lua_State* L;
    const bool failsNth;
    lua_Alloc original;
    void* originalData = nullptr;
    int countdown = 0;
    bool reached = false;
};

} // namespace KorvTest
