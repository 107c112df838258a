#include "KorvLuaTestState.h"
#include "KorvidLUA.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

using KorvTest::LuaTestState;

namespace {

// The expected names, read from the list beside this file.
struct ExpectedNames {
    std::set<std::string> entries;
    enum class Collector { None, DeleteEntry, Own };
    std::map<std::string, Collector> tables;
};

ExpectedNames readExpectedNames()
{
    std::string path = KORV_TEST_SOURCE_DIR "/KorvcoreNames.txt";
    std::ifstream file(path);
    EXPECT_TRUE(file.good()) << path;
    ExpectedNames names;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string first, name, collector;
        words >> first;
        if (first != "table") {
            names.entries.insert(first);
            continue;
        }
        words >> name >> collector;
        names.tables[name] = collector == "collected" ? ExpectedNames::Collector::DeleteEntry
            : collector == "freed"                    ? ExpectedNames::Collector::Own
                                                      : ExpectedNames::Collector::None;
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

} // namespace

TEST(KorvcoreModule, TableHoldsExactlyTheListedEntriesAsPlainCFunctions)
{
    LuaTestState lua;
    ExpectedNames expected = readExpectedNames();
    lua_getglobal(lua.L, "Korvcore");
    EXPECT_EQ(keysOf(lua.L), expected.entries);
    for (const std::string& entry : expected.entries) {
        lua_getfield(lua.L, -1, entry.c_str());
        EXPECT_TRUE(lua_iscfunction(lua.L, -1)) << entry;
        EXPECT_EQ(lua_getupvalue(lua.L, -1, 1), nullptr) << entry << " has an upvalue";
        lua_pop(lua.L, 1);
    }
}

TEST(KorvcoreModule, HandleTablesHoldOnlyTheirCollectorEntryAsListed)
{
    LuaTestState lua;
    ExpectedNames expected = readExpectedNames();
    lua_getglobal(lua.L, "Korvcore");
    std::set<std::string> registered;
    lua_pushvalue(lua.L, LUA_REGISTRYINDEX);
    for (const std::string& key : keysOf(lua.L)) {
        if (key.rfind("Korvcore.", 0) == 0)
            registered.insert(key.substr(9));
    }
    lua_pop(lua.L, 1);
    std::set<std::string> listed;
    for (const auto& [name, collector] : expected.tables) {
        listed.insert(name);
        luaL_getmetatable(lua.L, ("Korvcore." + name).c_str());
        ASSERT_TRUE(lua_istable(lua.L, -1)) << name;
        std::set<std::string> keys = keysOf(lua.L);
        if (collector == ExpectedNames::Collector::None) {
            EXPECT_TRUE(keys.empty()) << name;
            lua_pop(lua.L, 1);
            continue;
        }
        EXPECT_EQ(keys, std::set<std::string>{"__gc"}) << name;
        if (collector == ExpectedNames::Collector::Own) {
            lua_getfield(lua.L, -1, "__gc");
            EXPECT_TRUE(lua_tocfunction(lua.L, -1)) << name;
            lua_pop(lua.L, 2);
            continue;
        }
        lua_getfield(lua.L, -1, "__gc");
        lua_getfield(lua.L, -3, ("delete_" + name).c_str());
        EXPECT_TRUE(lua_tocfunction(lua.L, -1) && lua_tocfunction(lua.L, -1) == lua_tocfunction(lua.L, -2))
            << name << "'s collector is not delete_" << name;
        lua_pop(lua.L, 3);
    }
    EXPECT_EQ(registered, listed);
}

TEST(KorvcoreModule, HostOpeningMakesTheModuleGlobalAndLoadedAndReopeningReusesIt)
{
    LuaTestState lua;
    EXPECT_EQ(lua.compare("require('Korvcore')", "Korvcore"), "ok");
    EXPECT_EQ(lua.compare("type(Korvcore.Vector3)", "'function'"), "ok");
    for (const char* module : {"Project", "Physics2D", "UI"})
        EXPECT_EQ(lua.compare(std::string("type(require('") + module + "'))", "'table'"), "ok") << module;

    lua.run("first, firstTable = Korvcore, debug.getregistry()['Korvcore.Vector3']");
    luaopen_Korvid(lua.L);
    lua_pop(lua.L, 1);
    EXPECT_EQ(lua.compare("Korvcore", "first"), "ok");
    EXPECT_EQ(lua.compare("debug.getregistry()['Korvcore.Vector3']", "firstTable"), "ok");
    EXPECT_EQ(lua.compare("getmetatable(Korvcore.Vector3(1, 2, 3))", "firstTable"), "ok");
}
