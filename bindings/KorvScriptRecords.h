#pragma once

#include <lua.hpp>

#include <cstddef>
#include <memory>
#include <vector>

namespace Korvid::Script {

// The records the engine keeps for the userdata of an interpreter that engine objects point at
// (handles, keepers), in memory of its own: the interpreter frees a userdata whose finalizer it
// refused to start (a collection nested near the limit of C calls meets "C stack overflow"), and
// what points at its record then must not point into freed memory. Such a userdata holds only
// the address of its record, which its finalizer gives back. One per interpreter, held by its
// registry and made when the first module opens, before any userdata that holds a record: the
// interpreter finalizes the newest first as it closes, so every userdata that holds a record has
// given it back by the time these are finalized, but those whose finalizer was refused. These
// then tell each record still taken that it is orphaned, and free them all; a record asked for
// later (by a finalizer older still) is refused.
class ScriptRecords {
public:
    // Room for the largest record, and its alignment: records hold pointers and integers.
    static constexpr std::size_t recordSize = 56;
    static constexpr std::size_t recordAlignment = alignof(void*);
    // Unlinks an orphaned record from what still points at it.
    using Orphaned = void (*)(void* record);

    // The records of L's interpreter, made on first use.
    static ScriptRecords& of(lua_State* L)
    {
        if (lua_topointer(L, LUA_REGISTRYINDEX) == lastRegistry)
            return *lastRecords;
        return find(L);
    }

    // Uninitialized room for a record, orphaned by `orphaned` should its finalizer never run;
    // null without memory, or once the interpreter's records were freed.
    void* take(Orphaned orphaned) noexcept
    {
        if (!freeSlots && !addSlab())
            return nullptr;
        Slot* slot = freeSlots;
        freeSlots = slot->nextFree;
        slot->orphaned = orphaned;
        return slot->record;
    }
    // Gives a taken record back; it must be destroyed already.
    void giveBack(void* record) noexcept
    {
        auto* slot = reinterpret_cast<Slot*>(static_cast<unsigned char*>(record) - offsetof(Slot, record));
        slot->orphaned = nullptr;
        slot->nextFree = freeSlots;
        freeSlots = slot;
    }
    // How many records there is room for, taken or free.
    std::size_t capacity() const;

    ScriptRecords(const ScriptRecords&) = delete;
    ScriptRecords& operator=(const ScriptRecords&) = delete;

private:
    struct Slot {
        // Null while the slot is free.
        Orphaned orphaned;
        union {
            Slot* nextFree;
            alignas(recordAlignment) unsigned char record[recordSize];
        };
    };

    ScriptRecords() = default;

    static ScriptRecords& find(lua_State* L);
    // The finalizer of the records' userdata, which the interpreter frees without a destructor.
    static int close(lua_State* L);
    // Orphans every record still taken and frees them all.
    void closeAll() noexcept;
    bool addSlab() noexcept;

    // The interpreter whose records were found last, by its registry.
    inline static const void* lastRegistry = nullptr;
    inline static ScriptRecords* lastRecords = nullptr;

    std::vector<std::unique_ptr<Slot[]>> slabs;
    std::vector<std::size_t> slabSizes;
    Slot* freeSlots = nullptr;
    bool closed = false;
};

} // namespace Korvid::Script
