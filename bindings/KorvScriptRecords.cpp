/*
 * Carves slabs into fixed-size slots threaded on one free list; no slab moves or is freed before
 * the close, so a record's address holds until then. The first lookup in an interpreter anchors
 * the bookkeeping in its registry and caches it for the next. The finalizer set there orphans the
 * records still taken, then frees the slabs.
 */
#include "KorvScriptRecords.h"

#include "KorvRegistryTable.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <numeric>

namespace Korvid::Script {

namespace {

// The registry key of the records; its address is the key.
const char recordsKey = 0;
constexpr std::size_t firstSlabSize = 64;
constexpr std::size_t largestSlabSize = 4096;

} // namespace

std::size_t ScriptRecords::capacity() const
{
    return std::accumulate(slabSizes.begin(), slabSizes.end(), std::size_t{0});
}

bool ScriptRecords::addSlab() noexcept
{
    if (closed)
        return false;
    // Sizes run 64, 128, 256 and so on to 4096, then stay there.
    const std::size_t size = slabs.empty() ? firstSlabSize : std::min(2 * slabSizes.back(), largestSlabSize);
    try {
        // Room is reserved in both lists first, so the push_back after the try cannot throw and
        // the lists keep equal lengths.
        slabs.reserve(slabs.size() + 1);
        slabSizes.reserve(slabSizes.size() + 1);
        slabs.emplace_back(new Slot[size]);
    } catch (const std::bad_alloc&) {
        return false;
    }
    slabSizes.push_back(size);
    Slot* slab = slabs.back().get();
    for (std::size_t i = 0; i < size; ++i) {
        slab[i].orphaned = nullptr;
        slab[i].nextFree = i + 1 < size ? &slab[i + 1] : freeSlots;
    }
    freeSlots = slab;
    return true;
}

void ScriptRecords::closeAll() noexcept
{
    for (std::size_t slab = 0; slab < slabs.size(); ++slab) {
        for (std::size_t i = 0; i < slabSizes[slab]; ++i) {
            Slot& slot = slabs[slab][i];
            if (slot.orphaned)
                slot.orphaned(slot.record);
        }
    }
    closed = true;
    freeSlots = nullptr;
    std::vector<std::unique_ptr<Slot[]>>().swap(slabs);
    std::vector<std::size_t>().swap(slabSizes);
}

ScriptRecords& ScriptRecords::find(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&recordsKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* records = static_cast<ScriptRecords*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (!records) {
        lua_pushlightuserdata(L, const_cast<char*>(&recordsKey));
        records = new (lua_newuserdata(L, sizeof(ScriptRecords))) ScriptRecords;
        lua_createtable(L, 0, 2);
        lua_pushcfunction(L, close);
        lua_setfield(L, -2, "__gc");
        protectMetatable(L);
        // Set only once the object is constructed, so the finalizer never meets raw memory.
        lua_setmetatable(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lastRegistry = lua_topointer(L, LUA_REGISTRYINDEX);
    lastRecords = records;
    return *records;
}

int ScriptRecords::close(lua_State* L)
{
    auto* records = static_cast<ScriptRecords*>(lua_touserdata(L, 1));
    // Another interpreter's registry may later get the same address, and a stale match would
    // return these dead records.
    if (records == lastRecords)
        lastRegistry = lastRecords = nullptr;
    records->closeAll();
    return 0;
}

} // namespace Korvid::Script
