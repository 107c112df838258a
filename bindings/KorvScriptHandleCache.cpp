#include "KorvScriptHandleCache.h"

#include "KorvRegistryTable.h"

#include <new>

namespace Korvid::Script {

namespace {

// The tables, under integer keys of the registry: handles by light userdata keys, and views from
// `firstView` on; each with its counts in its first slot. The key of the metatable of the views'
// counts, and what marks counts.
const char viewCountsTableKey = 0;
const char countsMark = 0;
constexpr int countsSlot = 1;
constexpr int firstView = 2;
constexpr int leastSweepInterval = 256;

struct KeptCounts {
    // Tells the counts from another userdata that a script stored in their place.
    const void* mark = &countsMark;
    int keptSinceSweep = 0;
    int leftBySweep = 0;

    // Whether a sweep is due before one more handle is kept.
    bool sweepIsDue() const { return keptSinceSweep >= leastSweepInterval && keptSinceSweep > leftBySweep; }
    void swept(int left)
    {
        keptSinceSweep = 0;
        leftBySweep = left;
    }
};

KeptCounts* toCounts(lua_State* L, int index)
{
    auto* counts = static_cast<KeptCounts*>(lua_touserdata(L, index));
    if (!counts || lua_objlen(L, index) != sizeof(KeptCounts) || counts->mark != &countsMark)
        return nullptr;
    return counts;
}

// The collector of the views' counts. They go with the interpreter (or with a table that a script
// took out of the registry) while the views they count may still be linked to objects that live
// on; those views have no collector of their own, so this one unlinks them.
int unlinkKeptViews(lua_State* L)
{
    const KeptCounts* counts = toCounts(L, 1);
    lua_getfenv(L, 1);
    if (!counts || !lua_istable(L, -1))
        return 0;
    const int table = lua_gettop(L);
    const int end = firstView + counts->leftBySweep + counts->keptSinceSweep;
    for (int slot = firstView; slot < end; ++slot) {
        lua_rawgeti(L, table, slot);
        ScriptHandle* view = toHandle(L, -1);
        if (view && view->viewSlot == slot)
            ObjectLife::unwatchLife(&view->life);
        lua_pop(L, 1);
    }
    return 0;
}

void makeViewCountsTable(lua_State* L)
{
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, unlinkKeptViews);
    lua_setfield(L, -2, "__gc");
}

// Pushes new counts and stores them in the table at `table` (an index from the bottom).
KeptCounts* pushNewCounts(lua_State* L, int table)
{
    auto* counts = new (lua_newuserdata(L, sizeof(KeptCounts))) KeptCounts;
    lua_pushvalue(L, -1);
    lua_rawseti(L, table, countsSlot);
    return counts;
}

// As pushNewCounts, for the table of views, which the counts unlink when they are collected.
KeptCounts* pushNewViewCounts(lua_State* L, int table)
{
    KeptCounts* counts = pushNewCounts(L, table);
    pushRegistryTable(L, &viewCountsTableKey, makeViewCountsTable);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, table);
    lua_setfenv(L, -2);
    return counts;
}

using CountsMaker = KeptCounts* (*)(lua_State* L, int table);

template <CountsMaker pushNew>
void makeTableWithCounts(lua_State* L)
{
    lua_createtable(L, 1, 0);
    pushNew(L, lua_gettop(L));
    lua_pop(L, 1);
}

// The counts of the table at `table`; new ones for those that a script changed into something else.
KeptCounts* countsOf(lua_State* L, int table, CountsMaker pushNew)
{
    lua_rawgeti(L, table, countsSlot);
    KeptCounts* counts = toCounts(L, -1);
    if (!counts)
        counts = pushNew(L, table);
    lua_pop(L, 1);
    return counts;
}

// Pushes the table, made on first use.
void pushCache(lua_State* L)
{
    pushRegistryTable(L, keptHandlesKey, makeTableWithCounts<pushNewCounts>);
}

void pushViews(lua_State* L)
{
    pushRegistryTable(L, keptViewsKey, makeTableWithCounts<pushNewViewCounts>);
}

// Takes the handles that stopped following their word out of the table at `table`; gives how
// many are left.
int sweep(lua_State* L, int table)
{
    int left = 0;
    lua_pushnil(L);
    while (lua_next(L, table)) {
        const ScriptHandle* handle = lua_type(L, -2) == LUA_TLIGHTUSERDATA ? toHandle(L, -1) : nullptr;
        lua_pop(L, 1);
        if (!handle)
            continue;
        if (ScriptHandleCache::follows(handle, lua_touserdata(L, -1))) {
            ++left;
            continue;
        }
        // Clearing the current field leaves the traversal valid.
        lua_pushvalue(L, -1);
        lua_pushnil(L);
        lua_rawset(L, table);
    }
    return left;
}

// Moves the views that still follow their field to the front of the row of `count` views of
// the table at `table`; gives how many are left. The others stay behind them until views kept
// later take their slots: cleared, they hold nothing but their own memory.
int sweepViews(lua_State* L, int table, int count)
{
    int left = 0;
    for (int slot = firstView; slot < firstView + count; ++slot) {
        lua_rawgeti(L, table, slot);
        ScriptHandle* view = toHandle(L, -1);
        if (!view || view->viewSlot != slot || !ScriptHandleCache::follows(view, view->word)) {
            lua_pop(L, 1);
            continue;
        }
        view->viewSlot = firstView + left++;
        lua_rawseti(L, table, view->viewSlot);
        if (slot != view->viewSlot) {
            lua_pushnil(L);
            lua_rawseti(L, table, slot);
        }
    }
    return left;
}

// Pops the key at the top of the stack and clears the entry of the table at `table` under it,
// if that still holds `handle`.
void clearEntryOf(lua_State* L, int table, const ScriptHandle* handle)
{
    lua_pushvalue(L, -1);
    lua_rawget(L, table);
    const bool holdsIt = lua_touserdata(L, -1) == handle;
    lua_pop(L, 1);
    if (!holdsIt) {
        lua_pop(L, 1);
        return;
    }
    lua_pushnil(L);
    lua_rawset(L, table);
}

} // namespace

ScriptHandle* ScriptHandleCache::pushKept(lua_State* L, const void* word)
{
    pushCache(L);
    lua_pushlightuserdata(L, const_cast<void*>(word));
    lua_rawget(L, -2);
    lua_remove(L, -2);
    // Only handles are kept; the test guards against a script that wrote into the registry.
    return toHandle(L, -1);
}

void ScriptHandleCache::keep(lua_State* L)
{
    ScriptHandle* handle = toHandle(L, -1);
    if (!follows(handle, handle->word))
        return;
    pushCache(L);
    const int table = lua_gettop(L);
    lua_pushlightuserdata(L, handle->word);
    lua_pushvalue(L, -3);
    lua_rawset(L, table);
    handle->kept = true;
    KeptCounts* counts = countsOf(L, table, pushNewCounts);
    ++counts->keptSinceSweep;
    if (counts->sweepIsDue())
        counts->swept(sweep(L, table));
    lua_pop(L, 1);
}

bool ScriptHandleCache::pushKeptView(lua_State* L, const ScriptHandle* view)
{
    if (!view->viewSlot)
        return false;
    pushViews(L);
    lua_rawgeti(L, -1, view->viewSlot);
    lua_remove(L, -2);
    // The test guards against a script that wrote into the registry.
    if (lua_touserdata(L, -1) == view)
        return true;
    lua_pop(L, 1);
    return false;
}

void ScriptHandleCache::keepView(lua_State* L, ScriptHandle* view)
{
    if (!follows(view, view->word))
        return;
    pushViews(L);
    const int table = lua_gettop(L);
    KeptCounts* counts = countsOf(L, table, pushNewViewCounts);
    if (counts->sweepIsDue())
        counts->swept(sweepViews(L, table, counts->leftBySweep + counts->keptSinceSweep));
    view->viewSlot = firstView + counts->leftBySweep + counts->keptSinceSweep++;
    lua_pushvalue(L, -2);
    lua_rawseti(L, table, view->viewSlot);
    lua_pop(L, 1);
}

void ScriptHandleCache::forgetKept(lua_State* L, ScriptHandle* handle)
{
    if (handle->viewSlot) {
        pushViews(L);
        lua_pushinteger(L, handle->viewSlot);
        clearEntryOf(L, lua_gettop(L) - 1, handle);
        lua_pop(L, 1);
        handle->viewSlot = 0;
    }
    if (handle->kept) {
        pushCache(L);
        lua_pushlightuserdata(L, handle->word);
        clearEntryOf(L, lua_gettop(L) - 1, handle);
        lua_pop(L, 1);
        handle->kept = false;
    }
}

bool ScriptHandleCache::follows(const ScriptHandle* handle, const void* word)
{
    // A linked handle is cleared (and unlinked) when its object or the object its field lies in ends.
    return handle && handle->word == word && handle->life.isLinked() && !handle->owned
        && (handle->field || !handle->view);
}

} // namespace Korvid::Script
