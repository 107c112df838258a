#include "KorvModuleNames.h"

#include "KorvScriptHandle.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace KorvTest {

namespace {

struct ExpectedNames {
    std::set<std::string> entries;
    // Who deletes the objects of each handle table's class, as its declaration says: through
    // which handles, and what collecting does, by class.
    std::map<std::string, std::string> tables;
};

ExpectedNames readExpectedNames(const std::string& module)
{
    std::string path = KORV_TEST_SOURCE_DIR "/" + module + "Names.txt";
    std::ifstream file(path);
    EXPECT_TRUE(file.good()) << path;
    ExpectedNames names;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string first, name, deletedThrough, whenCollected;
        words >> first;
        if (first != "table") {
            names.entries.insert(first);
            continue;
        }
        words >> name >> deletedThrough >> whenCollected;
        names.tables[name] = deletedThrough + " " + whenCollected;
    }
    return names;
}

// The string keys of the table at the top of the stack.
std::set<std::string> keysOf(lua_State* L)
{
    std::set<std::string> keys;
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        lua_pop(L, 1);
        if (lua_type(L, -1) == LUA_TSTRING)
            keys.insert(lua_tostring(L, -1));
    }
    return keys;
}

// Checks that the handle table at the top of the stack indexes the class's method table.
void expectIndexesMethods(lua_State* L, const std::string& name)
{
    lua_getfield(L, -1, "__index");
    lua_getfield(L, LUA_REGISTRYINDEX, "Korvid.methods");
    lua_getfield(L, -1, name.c_str());
    EXPECT_TRUE(lua_istable(L, -1) && lua_rawequal(L, -1, -3)) << name << "'s handle table indexes no method table";
    lua_pop(L, 3);
}

// The class whose handle table is at the top of the stack.
const Korvid::Script::ScriptClass* classOfTable(lua_State* L)
{
    const auto classes = Korvid::Script::classesOfHandleTables(L);
    const auto found = classes.find(lua_topointer(L, -1));
    return found == classes.end() ? nullptr : found->second;
}

// Checks the handle table at the top of the stack: its collector, its "__metatable" of false
// (getmetatable reads no handle table), and who deletes the objects of its class; pops it.
void expectCollector(lua_State* L, const std::string& name, const std::string& owner)
{
    expectIndexesMethods(L, name);
    EXPECT_EQ(keysOf(L), (std::set<std::string>{"__gc", "__index", "__metatable"})) << name;
    lua_getfield(L, -1, "__metatable");
    EXPECT_TRUE(lua_isboolean(L, -1) && !lua_toboolean(L, -1)) << name << "'s handle table is not protected";
    lua_pop(L, 1);
    lua_getfield(L, -1, "__gc");
    EXPECT_TRUE(lua_tocfunction(L, -1)) << name << " has no collector";
    lua_pop(L, 1);
    const Korvid::Script::ScriptClass* scriptClass = classOfTable(L);
    EXPECT_TRUE(scriptClass
        && Korvid::Script::nameOf(scriptClass->deletedThrough) + std::string(" ")
                + Korvid::Script::nameOf(scriptClass->whenCollected)
            == owner)
        << name << " is not " << owner;
    lua_pop(L, 1);
}

} // namespace

void expectEntriesAsListed(lua_State* L, const std::string& module)
{
    ExpectedNames expected = readExpectedNames(module);
    lua_getglobal(L, module.c_str());
    EXPECT_EQ(keysOf(L), expected.entries);
    for (const std::string& entry : expected.entries) {
        lua_getfield(L, -1, entry.c_str());
        EXPECT_TRUE(lua_iscfunction(L, -1)) << entry;
        EXPECT_EQ(lua_getupvalue(L, -1, 1), nullptr) << entry << " has an upvalue";
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

void expectHandleTablesAsListed(lua_State* L, const std::string& module)
{
    ExpectedNames expected = readExpectedNames(module);
    const std::string prefix = module + ".";
    lua_getglobal(L, module.c_str());
    std::set<std::string> registered;
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    for (const std::string& key : keysOf(L)) {
        if (key.rfind(prefix, 0) == 0)
            registered.insert(key.substr(prefix.size()));
    }
    lua_pop(L, 1);
    std::set<std::string> listed;
    for (const auto& [name, owner] : expected.tables) {
        listed.insert(name);
        luaL_getmetatable(L, (prefix + name).c_str());
        if (!lua_istable(L, -1)) {
            ADD_FAILURE() << name << " has no handle table";
            lua_pop(L, 1);
            continue;
        }
        expectCollector(L, name, owner);
    }
    lua_pop(L, 1);
    EXPECT_EQ(registered, listed);
}

void expectModuleAsListed(lua_State* L, const std::string& module)
{
    expectEntriesAsListed(L, module);
    expectHandleTablesAsListed(L, module);
}

} // namespace KorvTest
