#include "luatable.h"

#include "KorvLogger.h"
#include "KorvObject.h"

#include <lua.hpp>

#include <algorithm>
#include <unordered_set>

namespace {

// Stack slots one level of either walk takes.
constexpr int kSlotsPerLevel = 4;

void pushEntry(lua_State* L, const Korvid::ObjectEntry* entry, int depth)
{
    if (!entry || depth > Korvid::Object::MAX_DEPTH || !lua_checkstack(L, kSlotsPerLevel)) {
        lua_pushnil(L);
        return;
    }
    switch (entry->type) {
    case Korvid::ENTRY_NUMBER:
        lua_pushnumber(L, entry->NumberVal);
        return;
    case Korvid::ENTRY_INT:
        lua_pushinteger(L, entry->intVal);
        return;
    case Korvid::ENTRY_BOOL:
        lua_pushboolean(L, entry->boolVal);
        return;
    case Korvid::ENTRY_STRING:
        lua_pushlstring(L, entry->stringVal.c_str(), entry->stringVal.size());
        return;
    case Korvid::ENTRY_ARRAY: {
        const size_t count = std::min(entry->children.size(), static_cast<size_t>(std::max(0, entry->length)));
        lua_createtable(L, static_cast<int>(count), 0);
        for (size_t i = 0; i < count; ++i) {
            pushEntry(L, entry->children[i], depth + 1);
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
        return;
    }
    case Korvid::ENTRY_CONTAINER:
        lua_createtable(L, 0, static_cast<int>(entry->children.size()));
        for (const Korvid::ObjectEntry* child : entry->children) {
            if (!child)
                continue;
            lua_pushlstring(L, child->name.c_str(), child->name.size());
            pushEntry(L, child, depth + 1);
            lua_rawset(L, -3);
        }
        return;
    default:
        lua_pushnil(L);
        return;
    }
}

// The tables on the path from the converted root to the table being converted.
using TablePath = std::unordered_set<const void*>;

void popEntry(lua_State* L, Korvid::ObjectEntry* entry, TablePath& path, int depth);

void popTable(lua_State* L, Korvid::ObjectEntry* entry, TablePath& path, int depth)
{
    entry->type = Korvid::ENTRY_CONTAINER;
    const void* table = lua_topointer(L, -1);
    if (path.count(table)) {
        Korvid::Logger::log("A table that contains itself is converted without its inner copy\n");
        return;
    }
    if (depth >= Korvid::Object::MAX_DEPTH || !lua_checkstack(L, kSlotsPerLevel)) {
        Korvid::Logger::log(
            "A table nested deeper than %d levels is converted without its inner levels\n", Korvid::Object::MAX_DEPTH);
        return;
    }
    path.insert(table);
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        auto* child = new Korvid::ObjectEntry();
        if (lua_type(L, -2) == LUA_TSTRING) {
            size_t length = 0;
            const char* name = lua_tolstring(L, -2, &length);
            child->name = Korvid::String(name, length);
        } else {
            entry->type = Korvid::ENTRY_ARRAY;
        }
        popEntry(L, child, path, depth + 1);
        entry->addChild(child);
    }
    path.erase(table);
}

void popEntry(lua_State* L, Korvid::ObjectEntry* entry, TablePath& path, int depth)
{
    switch (lua_type(L, -1)) {
    case LUA_TBOOLEAN:
        entry->type = Korvid::ENTRY_BOOL;
        entry->boolVal = lua_toboolean(L, -1) != 0;
        break;
    case LUA_TNUMBER:
        entry->type = Korvid::ENTRY_NUMBER;
        entry->NumberVal = lua_tonumber(L, -1);
        break;
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        entry->type = Korvid::ENTRY_STRING;
        entry->stringVal = Korvid::String(text, length);
        break;
    }
    case LUA_TTABLE:
        popTable(L, entry, path, depth);
        break;
    default:
        entry->type = Korvid::ENTRY_CONTAINER;
        break;
    }
    lua_pop(L, 1);
}

} // namespace

void push_objectentry(lua_State* L, const Korvid::ObjectEntry* entry)
{
    pushEntry(L, entry, 1);
}

void pop_objectEntry(lua_State* L, Korvid::ObjectEntry* entry)
{
    TablePath path;
    popEntry(L, entry, path, 1);
}
