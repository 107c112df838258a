#pragma once

#include <lua.hpp>

#include <string>

namespace KorvTest {

// Checks a script module against its checked-in list "<module>Names.txt" beside the tests:
// lines "table <Class> collected|kept|freed" name handle tables, every other line an entry.

// The module table holds exactly the listed entries, each a plain C function without upvalues.
void expectEntriesAsListed(lua_State* L, const std::string& module);
// The registry holds exactly the listed handle tables "<module>.<Class>", each holding only its
// collector: the class's delete entry ("collected"), its own function ("freed") or none ("kept").
void expectHandleTablesAsListed(lua_State* L, const std::string& module);
// Both of the above: the module holds exactly its listed entries and handle tables.
void expectModuleAsListed(lua_State* L, const std::string& module);

} // namespace KorvTest
