#include "Physics3DLUA.h"

#include "KorvScriptModule.h"

extern "C" int luaopen_Physics3D(lua_State* L)
{
    return Korvid::openEmptyModule(L, "Physics3D");
}
