#include "luatable.h"

#include "KorvEntryText.h"
#include "KorvLogger.h"
#include "KorvObject.h"
#include "KorvWatchOnFirstEnd.h"
#include "KorvWatched.h"
#include "loadmeter.h"
#include "protected_call.h"

#include <lua.hpp>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

using Korvid::EntryKey;
using Korvid::ObjectEntry;

// Stack slots one level of either walk takes.
constexpr int kSlotsPerLevel = 4;

// Where a child of a table entry goes in the script table.
struct ChildKey {
    enum class Kind { none, position, string, number };
    Kind kind = Kind::none;
    int position = 0;
    double number = 0.0;
};
using Kind = ChildKey::Kind;

// The keys of a table entry's children, child after child.
class ChildKeys {
public:
    explicit ChildKeys(const ObjectEntry& table)
        : inArray(table.type == Korvid::ENTRY_ARRAY)
        , positionLimit(table.length)
    {
    }

    ChildKey next(const ObjectEntry* child)
    {
        ChildKey key;
        const EntryKey kind = child ? child->key : EntryKey::nameOrPosition;
        if (kind == EntryKey::number && Korvid::EntryText::keyNumber(child->name.getSTLString(), key.number))
            key.kind = Kind::number;
        else if (kind == EntryKey::string || (kind == EntryKey::nameOrPosition && !inArray && child))
            key.kind = Kind::string;
        else if (kind == EntryKey::nameOrPosition && inArray && positions < positionLimit)
            key = {Kind::position, ++positions};
        return key;
    }

private:
    bool inArray;
    // An array's list takes its first `length` children that are not keyed.
    int positionLimit;
    int positions = 0;
};

// How many children of a table entry are its list and how many its other keys.
std::pair<int, int> countKeys(const ObjectEntry& table)
{
    ChildKeys keys(table);
    int positions = 0;
    int others = 0;
    for (const ObjectEntry* child : table.children) {
        const ChildKey key = keys.next(child);
        positions += key.kind == Kind::position;
        others += key.kind == Kind::string || key.kind == Kind::number;
    }
    return {positions, others};
}

// One slot a level of a walk: the first levels lie in the walk itself, so that walking a shallow
// tree allocates nothing, the deeper ones in a vector.
template <class T>
class LevelSlots {
public:
    // Makes room for the level, and every one above it.
    void reach(std::size_t level)
    {
        if (level >= kInline && level - kInline >= deeper.size())
            deeper.resize(level - kInline + 1);
        levels = std::max(levels, level + 1);
    }
    T& operator[](std::size_t level) { return level < kInline ? shallow[level] : deeper[level - kInline]; }
    // The levels reached.
    std::size_t size() const { return levels; }

private:
    static constexpr std::size_t kInline = 8;
    std::array<T, kInline> shallow{};
    std::vector<T> deeper;
    std::size_t levels = 0;
};

// What a conversion into a script value keeps outside its protected call. Any allocation of the
// conversion may start a collection whose finalizers delete entries or change them (their texts,
// their children). The walk copies each text before the push that reads it allocates, and holds
// the tables it is in as plain pointers until anything ends during it (WatchOnFirstEnd); from
// then on it watches them, reads a child only while its table lists it where it was (a table
// that lives lists live children), and gives nil once an entry it was reading ended, as once the
// load's meter stopped it.
class PushWalk final : public Korvid::WatchOnFirstEnd {
public:
    PushWalk(const ObjectEntry* root, LoadMeter* meter)
        : meter(meter)
    {
        enter(1, root);
    }

    // Holds the entry at `depth`: the root at 1, the table being walked below it.
    void enter(int depth, const ObjectEntry* entry)
    {
        const auto level = static_cast<std::size_t>(depth);
        tables.reach(level);
        watches.reach(level);
        tables[level] = entry;
        if (watching())
            watches[level] = const_cast<ObjectEntry*>(entry);
    }

    // The entry held at `depth`, or null once the walk ended, which that entry's end does.
    const ObjectEntry* at(int depth)
    {
        const auto level = static_cast<std::size_t>(depth);
        if (ended)
            return nullptr;
        if (!watching())
            return tables[level];
        ended = !watches[level];
        return ended ? nullptr : watches[level].get();
    }

    // The child, or null once the walk ended, which the table at `depth` no longer listing it at
    // `index` does (a Clear, or the table's end).
    const ObjectEntry* listed(int depth, std::size_t index, const ObjectEntry* child)
    {
        if (!watching())
            return child;
        const ObjectEntry* table = at(depth);
        ended = ended || index >= table->children.size() || table->children[index] != child;
        return ended ? nullptr : child;
    }

    bool hasEnded() const { return ended; }

    // A piece is made: false once the meter stopped the load, which ends the walk.
    bool pieceMade(lua_State* L)
    {
        if (!meter)
            return true;
        switch (meter->piece()) {
        case LoadMeter::Verdict::collect:
            lua_gc(L, LUA_GCCOLLECT, 0);
            return true;
        case LoadMeter::Verdict::stop:
            ended = true;
            return false;
        default:
            return true;
        }
    }

    // Pushes a copy of the text: the push allocates before it reads the bytes.
    void pushText(lua_State* L, const Korvid::String& text)
    {
        copy.assign(text.c_str(), text.size());
        lua_pushlstring(L, copy.data(), copy.size());
    }

private:
    // Any end may be of an entry of the tree: the watches tell which.
    bool holds(const Korvid::ObjectLife*) const override { return true; }
    // Watching changes nothing of an entry but its list of watchers. The watches lie beside the
    // tables, so that watching, as an object ends, allocates nothing.
    void watch() override
    {
        for (std::size_t level = 0; level < tables.size(); ++level)
            watches[level] = const_cast<ObjectEntry*>(tables[level]);
    }

    LoadMeter* meter;
    LevelSlots<const ObjectEntry*> tables;
    LevelSlots<Korvid::Watched<ObjectEntry>> watches;
    // Short texts are copied in place.
    std::string copy;
    bool ended = false;
};

void pushEntry(lua_State* L, PushWalk& walk, const ObjectEntry* entry, int depth);

// Sets the child listed at `index` of the table held at `depth` under its key (a position, a
// string or a number) in the table on top.
void pushChild(
    lua_State* L, PushWalk& walk, const ChildKey& key, int depth, std::size_t index, const ObjectEntry* child)
{
    switch (key.kind) {
    case Kind::position:
        pushEntry(L, walk, child, depth + 1);
        lua_rawseti(L, -2, key.position);
        break;
    case Kind::string:
        walk.pushText(L, child->name);
        pushEntry(L, walk, walk.listed(depth, index, child), depth + 1);
        lua_rawset(L, -3);
        break;
    default: // a number
        lua_pushnumber(L, key.number);
        pushEntry(L, walk, child, depth + 1);
        lua_rawset(L, -3);
        break;
    }
    // Pushing it may have cleared the table: its other children would be missing.
    walk.listed(depth, index, child);
}

void pushTable(lua_State* L, PushWalk& walk, const ObjectEntry* table, int depth)
{
    const auto [positions, others] = countKeys(*table);
    ChildKeys keys(*table);
    walk.enter(depth, table);
    lua_createtable(L, positions, others);
    for (std::size_t i = 0; (table = walk.at(depth)) && i < table->children.size(); ++i) {
        const ObjectEntry* child = table->children[i];
        const ChildKey key = keys.next(child);
        if (key.kind != Kind::none)
            pushChild(L, walk, key, depth, i, child);
    }
}

void pushEntry(lua_State* L, PushWalk& walk, const ObjectEntry* entry, int depth)
{
    if (!entry || depth > Korvid::Object::MAX_DEPTH || !walk.pieceMade(L) || !lua_checkstack(L, kSlotsPerLevel)) {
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
        walk.pushText(L, entry->stringVal);
        return;
    case Korvid::ENTRY_ARRAY:
    case Korvid::ENTRY_CONTAINER:
        pushTable(L, walk, entry, depth);
        return;
    default:
        lua_pushnil(L);
        return;
    }
}

// What a conversion of a script value keeps besides the tree.
struct PopState {
    // Entering the protected call allocates on its first use in an interpreter, where a finalizer
    // may delete the entry; the walk itself allocates nothing in the interpreter.
    Korvid::Watched<ObjectEntry> root;
    // The tables on the path from the converted root to the table being converted.
    std::unordered_set<const void*> path;
    bool keysLeftOut = false;
};

// A new child of the entry, linked into it before anything can jump past this frame.
ObjectEntry* addNewChild(ObjectEntry& entry)
{
    auto child = std::make_unique<ObjectEntry>();
    entry.addChild(child.get());
    return child.release();
}

void popEntry(lua_State* L, ObjectEntry* entry, PopState& state, int depth);

// The key on the stack below the value, a number or a string, read into the child.
void readKey(lua_State* L, ObjectEntry& child)
{
    if (lua_type(L, -2) == LUA_TNUMBER) {
        child.key = EntryKey::number;
        child.name = Korvid::EntryText::numberText(lua_tonumber(L, -2));
        return;
    }
    size_t length = 0;
    const char* name = lua_tolstring(L, -2, &length);
    child.key = EntryKey::string;
    child.name = Korvid::String(name, length);
}

// Whether the key on the stack below the value is one of the list's positions 1 .. count.
bool inList(lua_State* L, int count)
{
    if (lua_type(L, -2) != LUA_TNUMBER)
        return false;
    const lua_Number key = lua_tonumber(L, -2);
    return key >= 1 && key <= count && key == static_cast<lua_Number>(static_cast<int>(key));
}

void popTable(lua_State* L, ObjectEntry* entry, PopState& state, int depth)
{
    entry->type = Korvid::ENTRY_CONTAINER;
    const void* table = lua_topointer(L, -1);
    if (state.path.count(table)) {
        Korvid::Logger::logForGame("A table that contains itself is converted without its inner copy\n");
        return;
    }
    if (depth >= Korvid::Object::MAX_DEPTH || !lua_checkstack(L, kSlotsPerLevel)) {
        Korvid::Logger::logForGame(
            "A table nested deeper than %d levels is converted without its inner levels\n", Korvid::Object::MAX_DEPTH);
        return;
    }
    state.path.insert(table);
    int listed = 0;
    for (lua_rawgeti(L, -1, 1); !lua_isnil(L, -1); lua_rawgeti(L, -1, ++listed + 1)) {
        entry->type = Korvid::ENTRY_ARRAY;
        popEntry(L, addNewChild(*entry), state, depth + 1);
    }
    lua_pop(L, 1);
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        const int keyType = lua_type(L, -2);
        if (keyType != LUA_TNUMBER && keyType != LUA_TSTRING) {
            state.keysLeftOut = true;
            lua_pop(L, 1);
        } else if (inList(L, listed)) {
            lua_pop(L, 1);
        } else {
            ObjectEntry* child = addNewChild(*entry);
            readKey(L, *child);
            popEntry(L, child, state, depth + 1);
        }
    }
    state.path.erase(table);
}

void popEntry(lua_State* L, ObjectEntry* entry, PopState& state, int depth)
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
        popTable(L, entry, state, depth);
        break;
    default:
        entry->type = Korvid::ENTRY_CONTAINER;
        break;
    }
    lua_pop(L, 1);
}

} // namespace

int push_objectentry(lua_State* L, const ObjectEntry* entry, LoadMeter* meter)
{
    PushWalk walk(entry, meter);
    return protected_call(L, 0, 1, [&walk](lua_State* L) {
        pushEntry(L, walk, walk.at(1), 1);
        if (walk.hasEnded()) {
            lua_settop(L, 0);
            lua_pushnil(L);
        }
        return 1;
    });
}

int pop_objectEntry(lua_State* L, ObjectEntry* entry)
{
    PopState state{entry, {}, false};
    const int status = protected_call(L, 1, 0, [&state](lua_State* L) {
        if (ObjectEntry* root = state.root)
            popEntry(L, root, state, 1);
        return 0;
    });
    if (state.keysLeftOut)
        Korvid::Logger::logForGame(
            "A table's keys that are neither strings nor numbers are left out of its conversion\n");
    return status;
}
