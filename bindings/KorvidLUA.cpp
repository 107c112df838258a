#include "KorvidLUA.h"

#include "KorvScriptModule.h"

extern "C" int luaopen_Korvid(lua_State* L)
{
    return Korvid::openEmptyModule(L, "Korvcore");
}
