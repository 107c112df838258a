#include "KorvScriptHandleCache.h"

#include "KorvRegistryTable.h"

#include <cstddef>
#include <new>
#include <type_traits>
#include <vector>

namespace Korvid::Script {

namespace {

// The tables, under integer keys of the registry: handles by light userdata keys, and views from
// `firstView` on; each with its counts in its first slot. The key of the metatable of the views'
// counts, and what marks counts.
const char viewCountsTableKey = 0;
const char countsMark = 0;
const char viewCountsMark = 0;
constexpr int countsSlot = 1;
constexpr int firstView = 2;
constexpr std::size_t leastSweepInterval = 256;

// Whether a sweep is due before one more handle is kept.
bool sweepIsDue(std::size_t keptSinceSweep, std::size_t leftBySweep)
{
    return keptSinceSweep >= leastSweepInterval && keptSinceSweep > leftBySweep;
}

struct KeptCounts {
    // Tells the counts from another userdata that a script stored in their place.
    const void* mark = &countsMark;
    std::size_t keptSinceSweep = 0;
    std::size_t leftBySweep = 0;
};

// The counts of the views: the view kept at each slot of the row, which a sweep so reads without
// the interpreter. The row holds each view strongly, so none listed here is freed.
struct KeptViews {
    const void* mark = &viewCountsMark;
    // The view at slot firstView + i, or null.
    std::vector<ScriptHandle*> views;
    std::size_t leftBySweep = 0;
};

template <class Counts>
Counts* toCounts(lua_State* L, int index, const void* mark)
{
    auto* counts = static_cast<Counts*>(lua_touserdata(L, index));
    if (!counts || lua_objlen(L, index) != sizeof(Counts) || counts->mark != mark)
        return nullptr;
    return counts;
}

// The collector of the views' counts. The interpreter frees them without a destructor: this
// frees the list, and unmarks them for any finalizer that still reaches them.
int freeKeptViews(lua_State* L)
{
    KeptViews* kept = toCounts<KeptViews>(L, 1, &viewCountsMark);
    if (!kept)
        return 0;
    std::vector<ScriptHandle*>().swap(kept->views);
    kept->mark = nullptr;
    return 0;
}

void makeViewCountsTable(lua_State* L)
{
    lua_createtable(L, 0, 2);
    lua_pushcfunction(L, freeKeptViews);
    lua_setfield(L, -2, "__gc");
    protectMetatable(L);
}

// Pushes new counts and stores them in the table at `table` (an index from the bottom).
template <class Counts>
Counts* pushNewCounts(lua_State* L, int table)
{
    auto* counts = new (lua_newuserdata(L, sizeof(Counts))) Counts;
    if constexpr (std::is_same_v<Counts, KeptViews>) {
        pushRegistryTable(L, &viewCountsTableKey, makeViewCountsTable);
        lua_setmetatable(L, -2);
    }
    lua_pushvalue(L, -1);
    lua_rawseti(L, table, countsSlot);
    return counts;
}

template <class Counts>
void makeTableWithCounts(lua_State* L)
{
    lua_createtable(L, 1, 0);
    pushNewCounts<Counts>(L, lua_gettop(L));
    lua_pop(L, 1);
}

// The counts of the table at `table`; new ones for those that a script changed into something else.
template <class Counts>
Counts* countsOf(lua_State* L, int table, const void* mark)
{
    lua_rawgeti(L, table, countsSlot);
    Counts* counts = toCounts<Counts>(L, -1, mark);
    if (!counts)
        counts = pushNewCounts<Counts>(L, table);
    lua_pop(L, 1);
    return counts;
}

// Pushes the table, made on first use.
void pushCache(lua_State* L)
{
    pushRegistryTable(L, keptHandlesKey, makeTableWithCounts<KeptCounts>);
}

void pushViews(lua_State* L)
{
    pushRegistryTable(L, keptViewsKey, makeTableWithCounts<KeptViews>);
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

// Moves the views that still follow their field to the front of the row of the table at
// `table`. The others give their records back (they have no collector) and stay behind them
// until views kept later take their slots: cleared, they hold nothing but their own memory.
void sweepViews(lua_State* L, int table, KeptViews& kept)
{
    std::size_t left = 0;
    for (std::size_t i = 0; i < kept.views.size(); ++i) {
        ScriptHandle* view = kept.views[i];
        if (!view)
            continue;
        if (!ScriptHandleCache::follows(view, view->word)) {
            lua_rawgeti(L, table, firstView + static_cast<int>(i));
            if (toHandle(L, -1) == view)
                releaseHandle(view->box);
            lua_pop(L, 1);
            continue;
        }
        if (i != left) {
            lua_rawgeti(L, table, view->viewSlot);
            view->viewSlot = firstView + static_cast<int>(left);
            lua_rawseti(L, table, view->viewSlot);
            lua_pushnil(L);
            lua_rawseti(L, table, firstView + static_cast<int>(i));
        }
        kept.views[left++] = view;
    }
    kept.views.resize(left);
    kept.leftBySweep = left;
}

// Pops the key at the top of the stack and clears the entry of the table at `table` under it,
// if that still holds `handle`.
void clearEntryOf(lua_State* L, int table, const ScriptHandle* handle)
{
    lua_pushvalue(L, -1);
    lua_rawget(L, table);
    const bool holdsIt = toHandle(L, -1) == handle;
    lua_pop(L, 1);
    if (!holdsIt) {
        lua_pop(L, 1);
        return;
    }
    lua_pushnil(L);
    lua_rawset(L, table);
}

} // namespace

void ScriptHandleCache::prepare(lua_State* L)
{
    pushCache(L);
    pushViews(L);
    lua_pop(L, 2);
}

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
    KeptCounts* counts = countsOf<KeptCounts>(L, table, &countsMark);
    if (sweepIsDue(++counts->keptSinceSweep, counts->leftBySweep)) {
        counts->leftBySweep = sweep(L, table);
        counts->keptSinceSweep = 0;
    }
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
    if (lua_touserdata(L, -1) == view->box)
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
    KeptViews* kept = countsOf<KeptViews>(L, table, &viewCountsMark);
    if (sweepIsDue(kept->views.size() - kept->leftBySweep, kept->leftBySweep))
        sweepViews(L, table, *kept);
    // Without room to list it, the view stays unkept: it then has a collector of its own.
    try {
        kept->views.push_back(view);
    } catch (const std::bad_alloc&) {
        lua_pop(L, 1);
        return;
    }
    view->viewSlot = firstView + static_cast<int>(kept->views.size() - 1);
    lua_pushvalue(L, -2);
    lua_rawseti(L, table, view->viewSlot);
    lua_pop(L, 1);
}

void ScriptHandleCache::forgetKept(lua_State* L, ScriptHandle* handle)
{
    if (handle->viewSlot) {
        pushViews(L);
        KeptViews* kept = countsOf<KeptViews>(L, lua_gettop(L), &viewCountsMark);
        const std::size_t i = static_cast<std::size_t>(handle->viewSlot - firstView);
        if (i < kept->views.size() && kept->views[i] == handle)
            kept->views[i] = nullptr;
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
