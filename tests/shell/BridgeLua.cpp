/*
 * Builds a Lua interpreter in which test code can call the script bridge as scripts do. The
 * constructor opens the libraries and then sets the globals `K` and `bridge`; each entry of
 * `bridge` is a small function that makes a bridge object and forwards the interpreter to one of
 * its operations. Both run and eval go through call, which turns the outcome into text and leaves
 * the Lua stack as it found it.
 */
#include "BridgeLua.h"

#include "KorvLuaEventHandler.h"
#include "KorvidLUA.h"
#include "bridge.h"

namespace {

// The operation is a template argument because Lua accepts plain functions, not member pointers;
// each instance is such a function. The bridge object lives for one call, so it carries no state
// to the next.
template <int (project_bridge::*operation)(lua_State*)>
int callBridge(lua_State* L)
{
    project_bridge bridge;
    return (bridge.*operation)(L);
}

const luaL_Reg kBridgeMethods[] = {
    {"register_room_onClick", callBridge<&project_bridge::register_room_onClick>},
    {"register_room_onCollision", callBridge<&project_bridge::register_room_onCollision>},
    {"userSettings", callBridge<&project_bridge::userSettings>},
    {"debugSettings", callBridge<&project_bridge::debugSettings>},
    {"loadTableFromXml", callBridge<&project_bridge::loadTableFromXml>},
    {"loadTableFromFile", callBridge<&project_bridge::loadTableFromFile>},
    {"loadTableFromObject", callBridge<&project_bridge::loadTableFromObject>},
    {"saveTableIntoXml", callBridge<&project_bridge::saveTableIntoXml>},
    {"saveTableIntoFile", callBridge<&project_bridge::saveTableIntoFile>},
    {"saveTableIntoObject", callBridge<&project_bridge::saveTableIntoObject>},
    {"gcoptout", callBridge<&project_bridge::gcoptout>},
    {"bindingId", callBridge<&project_bridge::bindingId>},
    {"luaTestAddOne", callBridge<&project_bridge::luaTestAddOne>},
    {"getChildAtScreenPosition", callBridge<&project_bridge::getChildAtScreenPosition>},
    {nullptr, nullptr},
};

} // namespace

namespace KorvTest {

void openBridgeMethods(lua_State* L)
{
    lua_newtable(L);
    // A null library name makes luaL_register fill the table on top of the stack, which must
    // therefore be pushed first.
    luaL_register(L, nullptr, kBridgeMethods);
    lua_setglobal(L, "bridge");
}

BridgeLua::BridgeLua(lua_Alloc allocator, void* allocatorData)
    : L(allocator ? lua_newstate(allocator, allocatorData) : luaL_newstate())
{
    luaL_openlibs(L);
    luaopen_Korvid(L);
    lua_setglobal(L, "K");
    openBridgeMethods(L);
}

BridgeLua::~BridgeLua()
{
    Korvid::LuaEventHandler::closeInterpreter(L);
}

std::string BridgeLua::run(const std::string& code)
{
    return call(code, 0);
}

std::string BridgeLua::eval(const std::string& expression)
{
    // Going through tostring gives nil, booleans and tables a text too: "1 + 1" answers "2" and
    // "nil" answers "nil".
    return call("return tostring(" + expression + ")", 1);
}

std::string BridgeLua::call(const std::string& code, int results)
{
    // A failed load or run leaves its message on the stack, where a successful eval leaves its
    // value, so both fall through to the same read below.
    if (luaL_loadstring(L, code.c_str()) == 0 && lua_pcall(L, 0, results, 0) == 0 && results == 0)
        return "";
    // The text is copied before the pop, since Lua may free the string once it is off the stack.
    std::string answer = lua_tostring(L, -1);
    lua_pop(L, 1);
    return answer;
}

} // namespace KorvTest
