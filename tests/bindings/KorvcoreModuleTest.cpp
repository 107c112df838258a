/*
 * Checks the Korvcore script module against its list of names, and checks that opening it again
 * keeps its tables. The tests make their own interpreters, so globals set in one do not reach
 * another.
 */
#include "KorvLuaTestState.h"
#include "KorvModuleNames.h"
#include "KorvScriptModuleList.h"

#include <gtest/gtest.h>

#include <string>

using KorvTest::LuaTestState;

TEST(KorvcoreModule, TableHoldsExactlyTheListedEntriesAsPlainCFunctions)
{
    LuaTestState lua;
    KorvTest::expectEntriesAsListed(lua.L, "Korvcore");
}

TEST(KorvcoreModule, HandleTablesHoldOnlyTheirCollectorEntryAsListed)
{
    LuaTestState lua;
    KorvTest::expectHandleTablesAsListed(lua.L, "Korvcore");
}

TEST(KorvcoreModule, HostOpeningMakesTheModuleGlobalAndLoadedAndReopeningReusesIt)
{
    LuaTestState lua;
    EXPECT_EQ(lua.compare("require('Korvcore')", "Korvcore"), "ok");
    EXPECT_EQ(lua.compare("type(Korvcore.Vector3)", "'function'"), "ok");
    for (const Korvid::Script::ModuleOpening& module : Korvid::Script::scriptModules) {
        // LuaTestState opens the shell's set, so modules outside it are skipped.
        if (module.openedByShell) {
            EXPECT_EQ(lua.compare(std::string("type(require('") + module.name + "'))", "'table'"), "ok") << module.name;
        }
    }

    // Lua compares tables by identity, so the originals are kept in globals to show that reopening
    // made no replacements.
    lua.run("first, firstTable = Korvcore, debug.getregistry()['Korvcore.Vector3']");
    luaopen_Korvid(lua.L);
    lua_pop(lua.L, 1);
    EXPECT_EQ(lua.compare("Korvcore", "first"), "ok");
    EXPECT_EQ(lua.compare("debug.getregistry()['Korvcore.Vector3']", "firstTable"), "ok");
    // A handle made after reopening must still carry the first table.
    EXPECT_EQ(lua.compare("debug.getmetatable(Korvcore.Vector3(1, 2, 3))", "firstTable"), "ok");
}
