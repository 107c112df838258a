#include "UILUA.h"

#include "KorvScriptModule.h"

extern "C" int luaopen_UI(lua_State* L)
{
    return Korvid::Script::openScriptModule(L, {"UI", nullptr, 0, nullptr, 0});
}
