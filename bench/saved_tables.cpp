#include "BridgeLua.h"
#include "KorvLuaEventHandler.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// A game's table saved with saveTableIntoFile and loaded back with loadTableFromFile, from Lua,
// in a folder of its own: a table of many named fields (the names of one length), and the same
// fields under numbers in a list. The time grows with the fields and no faster.

namespace {

// An interpreter with `bridge` and the global `saved`, a table of `fields` fields, in a folder
// of its own that it works in.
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

} // namespace

BENCHMARK_CAPTURE(BM_SaveAndLoadTable, named_fields, true)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SaveAndLoadTable, list, false)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
