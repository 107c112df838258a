#include "ProjectLUA.h"

#include "KorvScriptModule.h"

extern "C" int luaopen_Project(lua_State* L)
{
    return Korvid::Script::openScriptModule(L, {"Project", nullptr, 0, nullptr, 0});
}
