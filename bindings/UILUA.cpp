#include "UILUA.h"

#include "KorvScriptModule.h"

extern "C" int luaopen_UI(lua_State* L)
{
    return Korvid::openEmptyModule(L, "UI");
}
