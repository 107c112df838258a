#include "luastringtable.h"

#include "internedstrings.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>

namespace {

// Lua 5.1.5's structures as far as the reader goes, as a 64-bit build lays them out: a string
// (its bytes follow it), the table of strings (which the global state begins with) and the head
// of an interpreter's state.
struct LuaString {
    const LuaString* next;
    unsigned char type;
    unsigned char marked;
    unsigned char reserved;
    unsigned int hash;
    size_t length;
};
struct StringTable {
    const LuaString* const* heads;
    uint32_t used;
    int size;
};
struct StateHead {
    const void* next;
    unsigned char type;
    unsigned char marked;
    unsigned char status;
    const void* top;
    const void* base;
    const StringTable* global;
};

constexpr bool sameText(const char* a, const char* b)
{
    return *a == *b && (*a == '\0' || sameText(a + 1, b + 1));
}

constexpr bool kBuiltAgainstTheLayout = LUA_VERSION_NUM == 501 && sameText(LUA_RELEASE, "Lua 5.1.5")
    && sizeof(void*) == 8 && offsetof(LuaString, hash) == 12 && sizeof(LuaString) == 24
    && offsetof(StateHead, global) == 32;

// The strings the check reads: a new interpreter holds its reserved words and the names of its
// metamethods, more than this.
constexpr int kStringsChecked = 16;
// Longer than any string a new interpreter holds.
constexpr size_t kLongestChecked = 4096;

std::string_view textOf(const LuaString* string)
{
    return {reinterpret_cast<const char*>(string + 1), string->length};
}

const StringTable& tableOf(lua_State* L)
{
    return *reinterpret_cast<const StateHead*>(L)->global;
}

bool holdsItsStrings(const StringTable& table)
{
    const auto size = static_cast<uint32_t>(table.size);
    if (table.size < 32 || table.size > (1 << 30) || (size & (size - 1)) != 0 || !table.heads)
        return false;
    int checked = 0;
    for (uint32_t chain = 0; chain < size && checked < kStringsChecked; ++chain) {
        for (const LuaString* string = table.heads[chain]; string && checked < kStringsChecked;
             string = string->next, ++checked) {
            if (string->type != LUA_TSTRING || (string->hash & (size - 1)) != chain || string->length > kLongestChecked
                || InternedStrings::luaHash(textOf(string)) != string->hash)
                return false;
        }
    }
    return checked == kStringsChecked;
}

bool laidOutAsLua515(lua_State* L)
{
    static const bool matches = kBuiltAgainstTheLayout && holdsItsStrings(tableOf(L));
    return matches;
}

} // namespace

LuaStringTable::LuaStringTable(lua_State* L)
{
    if (!laidOutAsLua515(L))
        return;
    const StringTable& table = tableOf(L);
    heads = reinterpret_cast<const void* const*>(table.heads);
    size = static_cast<uint32_t>(table.size);
    used = table.used;
}

void LuaStringTable::read(uint32_t chain, std::vector<Held>& into) const
{
    if (!heads)
        return;
    for (auto string = static_cast<const LuaString*>(heads[chain]); string; string = string->next)
        into.push_back({string->hash, textOf(string)});
}
