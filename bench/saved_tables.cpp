#include "BridgeLua.h"
#include "KorvLuaEventHandler.h"
#include "KorvidLUA.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// A game's table saved with saveTableIntoFile and loaded back with loadTableFromFile, from Lua,
// in a folder of its own: a table of many named fields (the names of one length), and the same
// fields under numbers in a list. The time grows with the fields and no faster. The named fields
// saved into an object entry, and read back from one, each on its own.

namespace {

// An interpreter with `bridge`, Korvcore (`K`) and the global `saved`, a table of `fields`
// fields, in a folder of its own that it works in.
class SavingGame {
public:
    SavingGame(int fields, bool named)
        : L(luaL_newstate())
    {
        char folder[] = "/tmp/korv-bench-tablesXXXXXX";
        if (!mkdtemp(folder) || chdir(folder) != 0)
            std::abort();
        path = folder;
        luaL_openlibs(L);
        luaopen_Korvid(L);
        lua_setglobal(L, "K");
        KorvTest::openBridgeMethods(L);
        const std::string make = "saved = {} for i = 1, " + std::to_string(fields) + " do saved["
            + (named ? "string.format('k%06d', i)" : "i") + "] = i * 0.5 end";
        run(make.c_str());
    }
    ~SavingGame()
    {
        Korvid::LuaEventHandler::closeInterpreter(L);
        std::remove((path + "/saved.xml").c_str());
        rmdir(path.c_str());
    }
    SavingGame(const SavingGame&) = delete;
    SavingGame& operator=(const SavingGame&) = delete;

    void run(const char* code)
    {
        if (luaL_loadstring(L, code) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
            std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
            std::abort();
        }
    }

    lua_State* L;
    std::string path;
};

void BM_SaveAndLoadTable(benchmark::State& state, bool named)
{
    const int fields = static_cast<int>(state.range(0));
    SavingGame game(fields, named);
    for (auto _ : state) {
        game.run("bridge:saveTableIntoFile('saved.xml', 'saved', saved)\n"
                 "local back = bridge:loadTableFromFile('saved.xml', true)\n"
                 "assert(back[next(saved)] == saved[next(saved)])");
    }
    state.SetItemsProcessed(state.iterations() * fields);
}

// Runs `conversion` once an iteration, on a game whose global `entry` holds `saved`.
void convertWithEntry(benchmark::State& state, const char* conversion)
{
    const int fields = static_cast<int>(state.range(0));
    SavingGame game(fields, true);
    game.run("entry = K.ObjectEntry() bridge:saveTableIntoObject(entry, saved)");
    for (auto _ : state)
        game.run(conversion);
    state.SetItemsProcessed(state.iterations() * fields);
}

void BM_SaveTableIntoObject(benchmark::State& state)
{
    convertWithEntry(state, "bridge:saveTableIntoObject(entry, saved)");
}

void BM_LoadTableFromObject(benchmark::State& state)
{
    convertWithEntry(state, "local back = bridge:loadTableFromObject(entry)");
}

} // namespace

BENCHMARK_CAPTURE(BM_SaveAndLoadTable, named_fields, true)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SaveAndLoadTable, list, false)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveTableIntoObject)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadTableFromObject)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
