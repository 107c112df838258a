#include "KorvBenchInterleaved.h"
#include "KorvBenchRatios.h"
#include "script_interrupt.h"
#include "terminal.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <string>
#include <vector>

// The engine's calls into scripts and the watched coroutine entries, each beside its reference in
// the same run: a pure-Lua loop (arithmetic, tables, ipairs) and a function that does nothing,
// called by host_pcall on a watched interpreter with no quit near and by a bare lua_pcall; a
// coroutine resumed, and a wrapped function called, by the watched interpreter's entries and by
// the interpreter's own in a plain state. The watch must cost nothing until a quit request comes.

namespace {

constexpr int kRepetitions = 9;
constexpr double kSecondsPerRepetition = 0.5;
// Resumes, or calls of a wrapped function, per iteration.
constexpr int kResumes = 1000;

constexpr const char* kLoop = R"lua(return function()
    local sum = 0
    for i = 1, 20000 do
        local t = {i, i * 2, i % 7}
        for _, v in ipairs(t) do sum = sum + v * 0.5 end
    end
    return sum
end)lua";

constexpr const char* kNothing = "return function() end";

// Functions that resume a coroutine that yields at once, or call a wrapped one, n times.
constexpr const char* kResume = R"lua(local resume, yield = coroutine.resume, coroutine.yield
local co = coroutine.create(function() while true do yield() end end)
return function(n) for i = 1, n do resume(co) end end)lua";

constexpr const char* kWrapCall = R"lua(local yield = coroutine.yield
local f = coroutine.wrap(function() while true do yield() end end)
return function(n) for i = 1, n do f() end end)lua";

// An interpreter, watched or plain, with the chunk's function on its stack.
class Interpreter {
public:
    Interpreter(const char* chunk, bool watched)
        : L(luaL_newstate())
    {
        luaL_openlibs(L);
        if (watched)
            watch_script_calls(L);
        if (luaL_loadstring(L, chunk) != 0 || lua_pcall(L, 0, 1, 0) != 0)
            std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
    }
    ~Interpreter()
    {
        unwatch_script_calls(L);
        lua_close(L);
    }
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    lua_State* L;
};

using Call = int (*)(lua_State*, int, int);

void BM_Call(benchmark::State& state, const char* chunk, Call call)
{
    Interpreter lua(chunk, true);
    for (auto _ : state) {
        lua_pushvalue(lua.L, -1);
        if (call(lua.L, 0, 0) != 0)
            state.SkipWithError(lua_tostring(lua.L, -1));
    }
}

void BM_Coroutine(benchmark::State& state, const char* chunk, bool watched)
{
    Interpreter lua(chunk, watched);
    for (auto _ : state) {
        lua_pushvalue(lua.L, -1);
        lua_pushinteger(lua.L, kResumes);
        if (lua_pcall(lua.L, 1, 0, 0) != 0)
            state.SkipWithError(lua_tostring(lua.L, -1));
    }
    state.SetItemsProcessed(state.iterations() * kResumes);
}

int barePcall(lua_State* L, int argumentCount, int resultCount)
{
    return lua_pcall(L, argumentCount, resultCount, 0);
}

const std::vector<KorvBench::Ratio> kRatios = {
    {"BM_Loop/host_pcall", "BM_Loop/lua_pcall", 1.01},
    {"BM_Resume/watched", "BM_Resume/interpreter", 1.05},
    {"BM_WrapCall/watched", "BM_WrapCall/interpreter", 1.05},
};

template <typename... Arguments>
void add(const char* name, void (*run)(benchmark::State&, Arguments...), Arguments... arguments)
{
    benchmark::RegisterBenchmark(name, run, arguments...)
        ->Repetitions(kRepetitions)
        ->MinTime(kSecondsPerRepetition)
        ->ReportAggregatesOnly(true);
}

} // namespace

int main(int argc, char** argv)
{
    add<const char*, Call>("BM_Loop/host_pcall", BM_Call, kLoop, host_pcall);
    add<const char*, Call>("BM_Loop/lua_pcall", BM_Call, kLoop, barePcall);
    add<const char*, Call>("BM_Nothing/host_pcall", BM_Call, kNothing, host_pcall);
    add<const char*, Call>("BM_Nothing/lua_pcall", BM_Call, kNothing, barePcall);
    add<const char*, bool>("BM_Resume/watched", BM_Coroutine, kResume, true);
    add<const char*, bool>("BM_Resume/interpreter", BM_Coroutine, kResume, false);
    add<const char*, bool>("BM_WrapCall/watched", BM_Coroutine, kWrapCall, true);
    add<const char*, bool>("BM_WrapCall/interpreter", BM_Coroutine, kWrapCall, false);
    KorvBench::RatioReporter reporter(KorvBench::Clock::processor);
    KorvBench::runInterleaved(argc, argv, reporter);
    reporter.printRatios(kRatios);
    benchmark::Shutdown();
    return 0;
}
