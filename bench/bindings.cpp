#include "KorvBenchGoal.h"
#include "KorvBenchInterleaved.h"
#include "KorvLuaEventHandler.h"
#include "KorvScriptBinder.h"
#include "KorvScriptModule.h"
#include "KorvVertex.h"
#include "KorvcoreClasses.h"
#include "KorvidLUA.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// Script entries measured from Lua, each beside a C function that does nothing and takes the
// same arguments, and construction beside the allocation of a Lua table, in the same run.
// The program ends by printing the ratios.

namespace {

constexpr int kCallsPerIteration = 1000;
// The ratios compare medians of several runs: single runs on a shared machine scatter.
constexpr int kRepetitions = 5;
constexpr double kSecondsPerRepetition = 0.3;

int bare(lua_State*)
{
    return 0;
}

// The least any collected handle costs: a userdata of a handle's size whose table has a
// collector entry that does nothing.
int bareCollected(lua_State* L)
{
    lua_newuserdata(L, 2 * sizeof(void*));
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_setmetatable(L, -2);
    return 1;
}

void registerBareCollected(lua_State* L)
{
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, bare);
    lua_setfield(L, -2, "__gc");
    lua_pushcclosure(L, bareCollected, 1);
    lua_setglobal(L, "bareCollected");
}

const luaL_Reg benchRows[] = {
    {"Vertex", Korvid::Script::construct<Korvid::Vertex, double, double, double>},
    {nullptr, nullptr},
};

// An interpreter with Korvcore, the bare function and a Vertex constructor.
class Interpreter {
public:
    Interpreter()
        : L(luaL_newstate())
    {
        luaL_openlibs(L);
        luaopen_Korvid(L);
        lua_pop(L, 1);
        lua_register(L, "bare", bare);
        registerBareCollected(L);
        static const luaL_Reg* const groups[] = {benchRows};
        static const Korvid::Script::HandleTable tables[] = {
            {&Korvid::Script::scriptClass<Korvid::Vertex>, Korvid::Script::destroy<Korvid::Vertex>}};
        Korvid::Script::openScriptModule(L, {"Bench", groups, std::size(groups), tables, std::size(tables)});
        lua_pop(L, 1);
    }
    ~Interpreter() { Korvid::LuaEventHandler::closeInterpreter(L); }
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // Leaves on the stack a function that runs `body` n times with locals a, b (two vectors),
    // vertex, entity, its position (a field handle), child (a screen entity whose parent is
    // another), bare, and every Korvcore entry used here.
    void compileLoop(const char* body)
    {
        std::string code = "local K = Korvcore\n"
                           "local a, b, vertex = K.Vector3(1, 2, 3), K.Vector3(4, 5, 6), Bench.Vertex(7, 8, 9)\n"
                           "local bare, bareCollected, Vector3 = bare, bareCollected, K.Vector3\n"
                           "local get_x, set_x, dot = K.Vector3_get_x, K.Vector3_set_x, K.Vector3_dot\n"
                           "local entity = K.Entity()\n"
                           "local get_position, position = K.Entity_get_position, K.Entity_get_position(entity)\n"
                           "local get_blendingMode, get_parent = K.Entity_get_blendingMode, K.Entity_getParentEntity\n"
                           "local parent, child = K.ScreenEntity(), K.ScreenEntity()\n"
                           "K.Entity_addChild(parent, child)\n"
                           "local Entity, delete_Entity = K.Entity, K.delete_Entity\n"
                           "return function(n) for i = 1, n do ";
        code += body;
        code += " end end";
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0)
            std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
    }

    lua_State* L;
};

void BM_Lua(benchmark::State& state, const char* body)
{
    Interpreter lua;
    lua.compileLoop(body);
    for (auto _ : state) {
        lua_pushvalue(lua.L, -1);
        lua_pushinteger(lua.L, kCallsPerIteration);
        lua_call(lua.L, 1, 0);
    }
    lua_gc(lua.L, LUA_GCCOLLECT, 0);
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
}

// Each loop body runs kCallsPerIteration times an iteration; references beside the entries.
const struct {
    const char* name;
    const char* body;
} loops[] = {
    {"bare_one_handle", "bare(a)"},
    {"Vector3_get_x", "get_x(a)"},
    {"Vector3_get_x_of_vertex", "get_x(vertex)"},
    {"Vector3_get_x_of_field", "get_x(position)"},
    {"bare_handle_and_number", "bare(a, 1)"},
    {"Vector3_set_x", "set_x(a, 1)"},
    {"bare_two_handles", "bare(a, b)"},
    {"Vector3_dot", "dot(a, b)"},
    {"table_empty", "local t = {}"},
    {"table_xyz", "local t = {x = 1, y = 2, z = 3}"},
    {"userdata_with_collector", "local u = bareCollected()"},
    {"Vector3_construct_collect", "local v = Vector3(1, 2, 3)"},
    // A numeric field of an object, beside a class-typed one, whose read gives a handle that
    // views the entity's own vector.
    {"Entity_get_blendingMode", "local m = get_blendingMode(entity)"},
    {"Entity_get_position_collect", "local p = get_position(entity)"},
    // A getter's result of a class whose objects announce their end: a handle that follows it.
    {"Entity_getParentEntity_collect", "local p = get_parent(child)"},
    // A script's entity made and deleted, and the same with one read of a class-typed field
    // between: the difference is what the first read of a field costs.
    {"Entity_make_delete", "local e = Entity(); delete_Entity(e)"},
    {"Entity_make_read_delete", "local e = Entity(); local p = get_position(e); delete_Entity(e)"},
};

// Keeps each run's processor time per iteration (the wall clock of a shared machine says
// more about its load), then prints the ratios that the bindings promise.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            std::string name = run.run_name.function_name;
            times[name.substr(name.find('/') + 1)] = run.GetAdjustedCPUTime();
        }
    }

    void printRatios()
    {
        const struct {
            const char* measured;
            const char* reference;
            double goal;
        } ratios[] = {
            {"Vector3_get_x", "bare_one_handle", 1.5},
            {"Vector3_get_x_of_vertex", "bare_one_handle", 1.5},
            {"Vector3_get_x_of_field", "bare_one_handle", 1.5},
            {"Vector3_set_x", "bare_handle_and_number", 1.5},
            {"Vector3_dot", "bare_two_handles", 3.0},
            {"Vector3_construct_collect", "table_empty", 1.5},
            {"Vector3_construct_collect", "table_xyz", 1.5},
            {"Vector3_construct_collect", "userdata_with_collector", 0},
            {"Entity_get_position_collect", "userdata_with_collector", 0},
            {"Entity_get_position_collect", "Entity_get_blendingMode", 0},
            {"Entity_getParentEntity_collect", "userdata_with_collector", 0},
            {"Entity_getParentEntity_collect", "Entity_get_blendingMode", 0},
            {"userdata_with_collector", "table_empty", 0},
        };
        std::printf("\nRatios (goal in brackets, met or missed; none for the interpreter's own floor):\n");
        for (const auto& ratio : ratios) {
            if (!times.count(ratio.measured) || !times.count(ratio.reference))
                continue;
            const double measured = times[ratio.measured] / times[ratio.reference];
            std::printf("  %-30s / %-23s = %5.2f", ratio.measured, ratio.reference, measured);
            if (ratio.goal > 0)
                KorvBench::printGoal(measured, ratio.goal);
            std::printf("\n");
        }
    }

private:
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    for (const auto& loop : loops) {
        std::string name = std::string("BM_Lua/") + loop.name;
        benchmark::RegisterBenchmark(name.c_str(), BM_Lua, loop.body)
            ->Repetitions(kRepetitions)
            ->MinTime(kSecondsPerRepetition)
            ->ReportAggregatesOnly(true);
    }
    RatioReporter reporter;
    KorvBench::runInterleaved(argc, argv, reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
