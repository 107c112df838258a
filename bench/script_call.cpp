#include "KorvBenchGoal.h"
#include "KorvBenchInterleaved.h"
#include "script_interrupt.h"
#include "terminal.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// A pure-Lua loop (arithmetic, tables, ipairs) called as the engine calls scripts (host_pcall on
// a watched interpreter, with no quit near), beside the same loop called by a bare lua_pcall, in
// the same run. The watch must cost nothing until a quit request comes.

namespace {

constexpr int kRepetitions = 9;
constexpr double kSecondsPerRepetition = 0.5;
constexpr double kGoal = 1.01;

constexpr const char* kLoop = R"lua(return function()
    local sum = 0
    for i = 1, 20000 do
        local t = {i, i * 2, i % 7}
        for _, v in ipairs(t) do sum = sum + v * 0.5 end
    end
    return sum
end)lua";

// A watched interpreter with the loop's function on its stack.
class Interpreter {
public:
    Interpreter()
        : L(luaL_newstate())
    {
        luaL_openlibs(L);
        watch_script_calls(L);
        if (luaL_loadstring(L, kLoop) != 0 || lua_pcall(L, 0, 1, 0) != 0)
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

void BM_Loop(benchmark::State& state, int (*call)(lua_State*, int, int))
{
    Interpreter lua;
    for (auto _ : state) {
        lua_pushvalue(lua.L, -1);
        if (call(lua.L, 0, 0) != 0)
            state.SkipWithError(lua_tostring(lua.L, -1));
    }
}

int barePcall(lua_State* L, int argumentCount, int resultCount)
{
    return lua_pcall(L, argumentCount, resultCount, 0);
}

// Keeps the median processor time of each loop and prints their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                times[run.run_name.function_name] = run.GetAdjustedCPUTime();
        }
    }

    void printRatio()
    {
        if (!times.count("BM_Loop/host_pcall") || !times.count("BM_Loop/lua_pcall"))
            return;
        const double ratio = times["BM_Loop/host_pcall"] / times["BM_Loop/lua_pcall"];
        std::printf(
            "\nRatio (goal in brackets, met or missed):\n  %-20s / %-20s = %5.3f", "host_pcall", "lua_pcall", ratio);
        KorvBench::printGoal(ratio, kGoal);
        std::printf("\n");
    }

private:
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("BM_Loop/host_pcall", BM_Loop, host_pcall)
        ->Repetitions(kRepetitions)
        ->MinTime(kSecondsPerRepetition)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_Loop/lua_pcall", BM_Loop, barePcall)
        ->Repetitions(kRepetitions)
        ->MinTime(kSecondsPerRepetition)
        ->ReportAggregatesOnly(true);
    RatioReporter reporter;
    KorvBench::runInterleaved(argc, argv, reporter);
    reporter.printRatio();
    benchmark::Shutdown();
    return 0;
}
