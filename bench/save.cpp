#include "KorvBenchInterleaved.h"
#include "KorvBenchRatios.h"
#include "KorvReplacingFile.h"
#include "bridge.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// What a small save costs the frame that makes it, beside what a plain write of the same bytes
// (fopen, fwrite, fclose) costs it and what the same write synced to the disk (fsync) costs, in the
// same run and the same folder: a table of about a kilobyte saved with saveTableIntoFile, and its
// bytes put in place by ReplacingFile. A save returns once its file is synced, in place and its
// folder synced. The cost is the system calls' latency, so the rows are wall time, the median of
// interleaved repetitions.

namespace {

constexpr int kRepetitions = 45;
constexpr double kSecondsPerRepetition = 0.1;

// A game's small save, about a kilobyte as XML.
constexpr const char* kSave = R"lua(local progress = {player = "one", room = "media/game/level3", items = {}}
for i = 1, 40 do progress["score" .. i] = i * 1.25 end
for i = 1, 10 do progress.items[i] = "item" .. i end
return function() return bridge:saveTableIntoFile("table.xml", "progress", progress) end)lua";

// A folder of its own beside the system's temporary files, the working folder while it lives.
class WorkFolder {
public:
    WorkFolder()
        : previous(std::filesystem::current_path())
    {
        std::string name = (std::filesystem::temp_directory_path() / "korv-bench-save-XXXXXX").string();
        if (!::mkdtemp(name.data()))
            std::abort();
        path = name;
        std::filesystem::current_path(path);
    }
    ~WorkFolder()
    {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(path);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

private:
    std::filesystem::path previous;
    std::filesystem::path path;
};

int saveTableIntoFile(lua_State* L)
{
    project_bridge bridge;
    return bridge.saveTableIntoFile(L);
}

// An interpreter holding the save's function.
class SavingLua {
public:
    SavingLua()
        : L(luaL_newstate())
    {
        luaL_openlibs(L);
        lua_newtable(L);
        lua_pushcfunction(L, saveTableIntoFile);
        lua_setfield(L, -2, "saveTableIntoFile");
        lua_setglobal(L, "bridge");
        if (luaL_loadstring(L, kSave) != 0 || lua_pcall(L, 0, 1, 0) != 0)
            std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
    }
    ~SavingLua() { lua_close(L); }
    SavingLua(const SavingLua&) = delete;
    SavingLua& operator=(const SavingLua&) = delete;

    // Saves the table; whether it saved.
    bool save()
    {
        lua_pushvalue(L, -1);
        const bool saved = lua_pcall(L, 0, 1, 0) == 0 && lua_toboolean(L, -1);
        lua_pop(L, 1);
        return saved;
    }

private:
    lua_State* L;
};

// The bytes the save writes.
std::string savedBytes()
{
    SavingLua lua;
    lua.save();
    std::ifstream in("table.xml", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void BM_SaveTable(benchmark::State& state)
{
    SavingLua lua;
    for (auto _ : state) {
        if (!lua.save())
            state.SkipWithError("not saved");
    }
}

void BM_Replace(benchmark::State& state)
{
    const std::string bytes = savedBytes();
    for (auto _ : state) {
        if (!Korvid::ReplacingFile::replace("replaced.xml", bytes.data(), bytes.size()))
            state.SkipWithError("not saved");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_PlainWrite(benchmark::State& state)
{
    const std::string bytes = savedBytes();
    for (auto _ : state) {
        FILE* file = std::fopen("plain.xml", "wb");
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0)
            state.SkipWithError("not written");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_PlainWriteSynced(benchmark::State& state)
{
    const std::string bytes = savedBytes();
    for (auto _ : state) {
        FILE* file = std::fopen("synced.xml", "wb");
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fflush(file) != 0
            || ::fsync(::fileno(file)) != 0 || std::fclose(file) != 0)
            state.SkipWithError("not written");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

const std::vector<KorvBench::Ratio> kRatios = {
    {"BM_SaveTable", "BM_PlainWriteSynced", 2.5},
    {"BM_Replace", "BM_PlainWriteSynced", 2.5},
};

} // namespace

int main(int argc, char** argv)
{
    const WorkFolder folder;
    for (auto [name, run] : {std::pair{"BM_SaveTable", BM_SaveTable}, std::pair{"BM_Replace", BM_Replace},
             std::pair{"BM_PlainWrite", BM_PlainWrite}, std::pair{"BM_PlainWriteSynced", BM_PlainWriteSynced}}) {
        benchmark::RegisterBenchmark(name, run)
            ->Repetitions(kRepetitions)
            ->MinTime(kSecondsPerRepetition)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond)
            ->ReportAggregatesOnly(true);
    }
    KorvBench::RatioReporter reporter(KorvBench::Clock::wall);
    KorvBench::runInterleaved(argc, argv, reporter);
    reporter.printRatios(kRatios);
    benchmark::Shutdown();
    return 0;
}
