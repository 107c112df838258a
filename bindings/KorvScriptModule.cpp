#include "KorvScriptModule.h"

#include <lua.hpp>

namespace Korvid {

int openEmptyModule(lua_State* L, const char* name)
{
    static const luaL_Reg noRows[] = {{nullptr, nullptr}};
    luaL_register(L, name, noRows);
    return 1;
}

} // namespace Korvid
