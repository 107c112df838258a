#pragma once

#include <lua.hpp>

#include <cstddef>

namespace KorvTest {

// Fails the one allocation of the interpreter, counted from arming, that asks for more memory;
// the interpreter's own allocator comes back when this ends.
class FailingAllocation {
public:
    explicit FailingAllocation(lua_State* L)
        : L(L)
    {
        original = lua_getallocf(L, &originalData);
        lua_setallocf(L, allocate, this);
    }
    ~FailingAllocation() { lua_setallocf(L, original, originalData); }
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;

    void failNth(int count)
    {
        countdown = count;
        failed = false;
    }
    // Whether the allocation counted failed since arming.
    bool struck() const { return failed; }

private:
    static void* allocate(void* data, void* block, std::size_t oldSize, std::size_t newSize)
    {
        auto* self = static_cast<FailingAllocation*>(data);
        if (newSize > oldSize && self->countdown > 0 && --self->countdown == 0) {
            self->failed = true;
            return nullptr;
        }
        return self->original(self->originalData, block, oldSize, newSize);
    }

    lua_State* L;
    lua_Alloc original;
    void* originalData = nullptr;
    int countdown = 0;
    bool failed = false;
};

} // namespace KorvTest
