#include "ProjectLUA.h"

#include "KorvScriptModule.h"

extern "C" int luaopen_Project(lua_State* L)
{
    return Korvid::openEmptyModule(L, "Project");
}
