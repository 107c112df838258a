// The watched interpreter's coroutine.resume and coroutine.wrap, which note the coroutines they
// run, against the interpreter's own in a plain state: the same depths, results and errors.
#include "script_interrupt.h"

#include <lua.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// One script to run in both interpreters. `name` only labels a failure; the values `chunk` returns
// are what gets compared.
struct CoroutineCase {
    const char* name;
    const char* chunk;
};

// The nesting cases search for the depth at which the interpreter gives up, so any extra C stack
// used per resume by the watched functions shows as a smaller number. In the first, `stop` keeps
// the innermost message, since that resume fails first. The tree case finds its depth by halving
// the range 1 to 256, then tries that depth and the next. Some error cases begin with or contain a
// line break, so that the line where the wrapped function is called differs from the line of the
// error, and a wrong position in the message is noticed.
const CoroutineCase kCases[] = {
    {"resumes nested as deep as the C stack allows", R"lua(
local deepest, stop = 0
local function dive(n)
  deepest = n
  local ok, message = coroutine.resume(coroutine.create(dive), n + 1)
  if not ok and not stop then stop = message end
end
dive(1)
return deepest, stop)lua"},
    {"wrapped functions nested as deep as the C stack allows", R"lua(
local deepest = 0
local function dive(n) deepest = n coroutine.wrap(dive)(n + 1) end
local ok, message = pcall(dive, 1)
return deepest, ok, message)lua"},
    {"a wrapped generator over a tree, as deep as it walks", R"lua(
local function chain(depth) local node = {} for i = 1, depth do node = {node} end return node end
local function walk(node, depth)
  coroutine.yield(depth)
  for _, child in ipairs(node) do
    for v in coroutine.wrap(function() walk(child, depth + 1) end) do coroutine.yield(v) end
  end
end
local function deepestWalked(depth)
  local last = 0
  for v in coroutine.wrap(function() walk(chain(depth), 0) end) do last = v end
  return last
end
local low, high = 1, 256
while low < high do
  local middle = math.ceil((low + high) / 2)
  if pcall(deepestWalked, middle) then low = middle else high = middle - 1 end
end
return low, pcall(deepestWalked, low), pcall(deepestWalked, low + 1))lua"},
    {"values in and out", R"lua(
local co = coroutine.create(function(a, b) local c = coroutine.yield(a + b, 'yielded') return c, 'done' end)
local first = {coroutine.resume(co, 1, 2)}
local second = {coroutine.resume(co, 'x')}
local f = coroutine.wrap(function(...) local n = select('#', ...) return n, coroutine.yield(n) end)
return first[1], first[2], first[3], second[1], second[2], second[3], coroutine.resume(co), f(unpack({}, 1, 250)),
  f('back'))lua"},
    {"resume of no coroutine", "return coroutine.resume(1)"},
    {"resume of nothing", "return coroutine.resume()"},
    {"resume through a local", "local r = coroutine.resume\nreturn r(nil)"},
    {"wrap of a C function", "return coroutine.wrap(print)"},
    {"wrap of nothing", "\nreturn coroutine.wrap()"},
    {"resume of a dead coroutine",
        "local co = coroutine.create(function() end) coroutine.resume(co) return coroutine.resume(co)"},
    {"resume of the running coroutine",
        "local co co = coroutine.create(function() return coroutine.resume(co) end) return coroutine.resume(co)"},
    {"resume of a normal coroutine", R"lua(
local outer
outer = coroutine.create(function()
  return coroutine.resume(coroutine.create(function() return coroutine.resume(outer) end))
end)
return coroutine.resume(outer))lua"},
    {"an error in a resumed coroutine", "return coroutine.resume(coroutine.create(function() error('boom') end))"},
    {"a text error in a wrapped coroutine", "local f = coroutine.wrap(function() error('boom') end)\nreturn f()"},
    {"a text error without position in a wrapped coroutine",
        "local f = coroutine.wrap(function() error('boom', 0) end)\n\nreturn f()"},
    {"a table error in a wrapped coroutine", "return coroutine.wrap(function() error({}) end)()"},
    {"a wrapped coroutine called once dead", "local f = coroutine.wrap(function() end) f()\nreturn f()"},
    {"a yield across a pcall", "return coroutine.resume(coroutine.create(function() pcall(coroutine.yield, 1) end))"},
    {"a yield outside any coroutine", "return coroutine.yield(1)"},
    {"too many results", "return coroutine.resume(coroutine.create(function() return unpack({}, 1, 7990) end))"},
};

// The chunk's outcome in L: "ok" or "error" and each value (numbers, texts, booleans, nil; the
// type of any other).
std::string outcomeOf(lua_State* L, const char* chunk)
{
    // What lies below `base` belongs to the caller; only values above it are reported, and the
    // stack is cut back to it at the end.
    const int base = lua_gettop(L);
    std::string outcome;
    // A chunk that fails to load or to run leaves one error value above `base`, so the loop below
    // reports it as it does results. The case "values in and out" gives "ok | true | 3 | yielded |
    // true | x | done | false | 250 | 250 | back".
    if (luaL_loadbuffer(L, chunk, std::strlen(chunk), "=chunk") != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0)
        outcome = "error";
    else
        outcome = "ok";
    for (int at = base + 1; at <= lua_gettop(L); ++at) {
        outcome += " | ";
        // Tables, functions and coroutines are reduced to their type name, because their addresses
        // differ between two interpreters even when the behaviour is the same.
        const int type = lua_type(L, at);
        if (type == LUA_TNUMBER || type == LUA_TSTRING)
            outcome += lua_tostring(L, at);
        else if (type == LUA_TBOOLEAN)
            outcome += lua_toboolean(L, at) ? "true" : "false";
        else
            outcome += lua_typename(L, type);
    }
    lua_settop(L, base);
    return outcome;
}

// Owns one Lua state, with or without the watching, for the length of one case.
class Interpreter {
public:
    explicit Interpreter(bool watched)
        : L(luaL_newstate())
        , watched(watched)
    {
        // The libraries are opened first, so that the coroutine functions are in place when the
        // watching begins.
        luaL_openlibs(L);
        if (watched)
            watch_script_calls(L);
    }
    ~Interpreter()
    {
        // Unwatching needs a live state, so it comes before lua_close.
        if (watched)
            unwatch_script_calls(L);
        lua_close(L);
    }
    // A copy would close the same state a second time.
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    lua_State* const L;

private:
    const bool watched;
};

TEST(CoroutineEntries, AnswerAsTheInterpretersOwnDo)
{
    for (const CoroutineCase& tried : kCases) {
        SCOPED_TRACE(tried.name);
        // Both interpreters are new for each case, so coroutines, garbage or stack growth left by
        // one script can't change the depths measured by the next.
        Interpreter stock(false);
        Interpreter noted(true);
        // The stock interpreter supplies the expected text, so depth limits and message wording
        // need not be written down here.
        EXPECT_EQ(outcomeOf(noted.L, tried.chunk), outcomeOf(stock.L, tried.chunk));
    }
}

} // namespace
