#pragma once

struct lua_State;

namespace Korvid {

// Registers an empty module table as the global and loaded module `name` and leaves it on
// the stack; the opening functions of the modules not yet bound stand on it.
int openEmptyModule(lua_State* L, const char* name);

} // namespace Korvid
