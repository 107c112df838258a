/*
 * Runs Lua text for the tests and turns the outcome into strings, numbers or handle words that an
 * expectation can compare. Chunks run under lua_pcall, so a script error comes back as text or
 * fails the test. pushValueOf leaves one value on success, which number and wordOf read and then
 * pop.
 */
#include "KorvLuaTestState.h"
#include "KorvLuaEventHandler.h"

#include "KorvScriptHandle.h"
#include "KorvScriptModuleList.h"

#include <gtest/gtest.h>

namespace KorvTest {

LuaTestState::LuaTestState()
    : L(luaL_newstate())
{
    luaL_openlibs(L);
    Korvid::Script::openScriptModules(L, Korvid::Script::ModuleSet::Shell);
    // A borrowed handle's table is none of the named handle tables.
    run("K = Korvcore\n"
        "function borrowed(handle)\n"
        "  for key, value in pairs(debug.getregistry()) do\n"
        "    if type(key) == 'string' and value == debug.getmetatable(handle) then return false end\n"
        "  end\n"
        "  return true\n"
        "end");
}

LuaTestState::~LuaTestState()
{
    // The ClosingInterpreter tests rest on this call: handlers hear nothing while collectors run,
    // and an opted-out handler can outlive the state.
    Korvid::LuaEventHandler::closeInterpreter(L);
}

std::string LuaTestState::run(const std::string& code)
{
    // A chunk that does not compile is not called; either failure leaves just its message on the
    // stack.
    if (luaL_loadstring(L, code.c_str()) == 0 && lua_pcall(L, 0, 0, 0) == 0)
        return "";
    std::string message = lua_tostring(L, -1);
    lua_pop(L, 1);
    return message;
}

std::string LuaTestState::errorOf(const std::string& code)
{
    std::string message = run(code);
    EXPECT_NE(message, "") << code;
    // Dropping the chunk's name and line keeps expected texts independent of the script around the
    // call.
    std::size_t start = message.find("bad argument");
    return start == std::string::npos ? message : message.substr(start);
}

std::string LuaTestState::compare(const std::string& expression, const std::string& expected)
{
    // Both sides are Lua source, so an expected string needs its own quotes, as in "'function'".
    // The tolerance lets a float of 0.1, read back as about 0.1000000015, equal 0.1.
    std::string code = "local got, want = (" + expression + "), (" + expected
        + ")\n"
          "if got == want or (type(got) == 'number' and type(want) == 'number'"
          " and math.abs(got - want) < 1e-4) then return 'ok' end\n"
          "return tostring(got)";
    if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        return message;
    }
    std::string result = lua_tostring(L, -1);
    lua_pop(L, 1);
    return result;
}

void LuaTestState::expectAll(const std::vector<Case>& cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(compare(c.expression, c.expected), "ok") << c.expression;
}

bool LuaTestState::pushValueOf(const std::string& expression)
{
    std::string code = "return " + expression;
    if (luaL_loadstring(L, code.c_str()) == 0 && lua_pcall(L, 0, 1, 0) == 0)
        return true;
    ADD_FAILURE() << lua_tostring(L, -1);
    lua_pop(L, 1);
    return false;
}

double LuaTestState::number(const std::string& expression)
{
    if (!pushValueOf(expression))
        return 0;
    double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

void LuaTestState::define(const char* name, const std::function<void()>& action)
{
    // The closure carries the address of the action, not a copy, as its single upvalue.
    lua_pushlightuserdata(L, const_cast<std::function<void()>*>(&action));
    lua_pushcclosure(
        L,
        [](lua_State* state) {
            (*static_cast<const std::function<void()>*>(lua_touserdata(state, lua_upvalueindex(1))))();
            return 0;
        },
        1);
    lua_setglobal(L, name);
}

void* LuaTestState::wordOf(const std::string& expression)
{
    if (!pushValueOf(expression))
        return nullptr;
    Korvid::Script::ScriptHandle* handle = Korvid::Script::toHandle(L, -1);
    // The word is read before the pop, while the stack still keeps a temporary handle from being
    // collected.
    void* word = handle ? handle->word : nullptr;
    lua_pop(L, 1);
    EXPECT_NE(handle, nullptr) << expression << " is not a handle";
    return word;
}

} // namespace KorvTest
