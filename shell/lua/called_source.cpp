#include "called_source.h"

#include "protected_call.h"
#include "script_interrupt.h"

#include <cstring>

struct kept_source_name {
    const void* function = nullptr;
    // Calls in progress that hold the name.
    int holders = 0;
    char text[LUA_IDSIZE];
};

namespace {

constexpr int kKept = 4;

kept_source_name names[kKept];
// The registry's table of the kept functions, at the address of this as a light userdata.
int keptFunctionsKey;
lua_State* keptFor = nullptr;
int nextReplaced = 0;

// Stores the function at 1 in the slot of the kept functions' table, made on first use.
void storeFunction(lua_State* L, int slot)
{
    const int function = 1;
    lua_pushlightuserdata(L, &keptFunctionsKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_createtable(L, kKept, 0);
        lua_pushlightuserdata(L, &keptFunctionsKey);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_pushvalue(L, function);
    lua_rawseti(L, -2, slot + 1);
    lua_pop(L, 1);
}

// Holds the function at the stack index in the slot; false when that failed (a finalizer's
// error, no memory).
bool holdFunction(lua_State* L, int function, int slot)
{
    lua_pushvalue(L, function);
    const int status = protected_call(L, 1, 0, [slot](lua_State* L) {
        storeFunction(L, slot);
        return 0;
    });
    if (status != 0)
        lua_pop(L, 1);
    return status == 0;
}

// A slot that no call holds, or -1.
int freeSlot()
{
    for (int tried = 0; tried < kKept; ++tried) {
        const int slot = (nextReplaced + tried) % kKept;
        if (names[slot].holders == 0) {
            nextReplaced = (slot + 1) % kKept;
            return slot;
        }
    }
    return -1;
}

} // namespace

called_source::called_source(lua_State* L, int function)
{
    if (L == watched_interpreter()) {
        if (keptFor != L)
            forget(keptFor);
        keptFor = L;
        const void* identity = lua_topointer(L, function);
        for (kept_source_name& name : names) {
            if (name.function == identity) {
                kept = &name;
                break;
            }
        }
    }
    if (!kept && !keep(L, function)) {
        text = own.short_src;
        return;
    }
    ++kept->holders;
    text = kept->text;
}

bool called_source::keep(lua_State* L, int function)
{
    lua_pushvalue(L, function);
    lua_getinfo(L, ">S", &own);
    const int slot = L == keptFor ? freeSlot() : -1;
    if (slot < 0 || !holdFunction(L, function, slot))
        return false;
    kept = &names[slot];
    kept->function = lua_topointer(L, function);
    std::memcpy(kept->text, own.short_src, sizeof kept->text);
    return true;
}

called_source::~called_source()
{
    if (kept)
        --kept->holders;
}

void called_source::forget(lua_State* L)
{
    if (!L || L != keptFor)
        return;
    keptFor = nullptr;
    for (kept_source_name& name : names)
        name.function = nullptr;
}
