#include "BridgeLua.h"
#include "KorvLuaEventHandler.h"
#include "KorvObject.h"
#include "KorvXmlTextCheck.h"
#include "KorvidLUA.h"
#include "OSBasics.h"
#include "TableCases.h"
#include "dos.h"
#include "loadmeter.h"
#include "luatable.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <tinyxml.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

// A game's table saved with saveTableIntoFile and loaded back with loadTableFromFile, from Lua,
// in a folder of its own: a table of many named fields (the names of one length), and the same
// fields under numbers in a list. The time grows with the fields and no faster. The named fields
// saved into an object entry, and read back from one, each on its own.
//
// The parts of a load on tables saved so: the whole load, making the table of the tree read from
// the file (under the load's meter), the XML check and the parse. The tables are ordinary records
// (about 1 MB), 100,000 names of one shape (paths of which Lua's hash samples two digits of the
// counter), the shapes games make whose names share chains more (TableCases.h) and an undo
// history 900 levels deep.

namespace {

// Makes `saved`, a table of `fields` fields under names of one length or in a list.
std::string fieldsTable(int fields, bool named)
{
    return "saved = {} for i = 1, " + std::to_string(fields) + " do saved["
        + (named ? "string.format('k%06d', i)" : "i") + "] = i * 0.5 end";
}

// Makes `saved`, records of `count` entities: 4,500 make about 1 MB, 45,000 about 10 MB.
const char* const kRecordsOf = R"lua(saved = {player = {name = 'one', level = 12, x = 10.5, y = -3.25}, entities = {}}
for i = 1, count do
	saved.entities[i] = {kind = i % 3 == 0 and 'enemy' or 'crate', name = 'entity' .. i, x = i * 1.5,
		y = i % 100 - 50.25, hp = i % 17, alive = i % 5 ~= 0, tags = {'red', 'round'}}
end)lua";
const std::string kRecords = std::string("local count = 4500 ") + kRecordsOf;
const std::string kTenTimesTheRecords = std::string("local count = 45000 ") + kRecordsOf;
const char* const kNamesOfOneShape = "saved = {} for i = 1, 100000 do "
                                     "saved[string.format('saves/profile_1/worlds/world_%06d/region.dat', i)] = i end";
// Makes `saved` of the shapes games make, the one at `index` (from 1).
std::string gameShape(int index)
{
    return std::string(KorvTest::kShapesGamesMake) + "saved = make(shapes[" + std::to_string(index) + "])";
}
const std::string kDialogueKeys = gameShape(1);
const std::string kJournalLines = gameShape(2);
const std::string kAssetPaths = gameShape(3);
const std::string kQuestKeys = gameShape(4);
const char* const kDeepHistory = R"lua(saved = nil
for s = 1, 900 do
	local step = {previous = saved, selection = {s, s + 1, s + 2}}
	for f = 1, 50 do step['field' .. f] = f % 2 == 0 and s * f + 0.5 or 'value ' .. s .. '/' .. f end
	saved = step
end)lua";

// An interpreter with `bridge`, Korvcore (`K`) and the global `saved` that `make` makes, in a
// folder of its own that it works in.
class SavingGame {
public:
    explicit SavingGame(const std::string& make)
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
    SavingGame game(fieldsTable(fields, named));
    for (auto _ : state) {
        game.run("bridge:saveTableIntoFile('saved.xml', 'saved', saved)\n"
                 "local back = bridge:loadTableFromFile('saved.xml', true)\n"
                 "assert(back[next(saved)] == saved[next(saved)])");
    }
    state.SetItemsProcessed(state.iterations() * fields);
}

// The table `make` makes, saved with saveTableIntoFile, as text and as the tree read from it.
class SavedTable {
public:
    explicit SavedTable(const char* make)
        : game(make)
    {
        game.run("assert(bridge:saveTableIntoFile('saved.xml', 'saved', saved)) saved = nil collectgarbage()");
        std::ifstream in("saved.xml", std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
        if (!tree.loadFromXMLString(Korvid::String(text)))
            std::abort();
    }
    ~SavedTable() { tree.root.Clear(); }
    SavedTable(const SavedTable&) = delete;
    SavedTable& operator=(const SavedTable&) = delete;

    SavingGame game;
    std::string text;
    Korvid::Object tree;
};

void BM_LoadSavedTable(benchmark::State& state, const char* make)
{
    SavedTable saved(make);
    for (auto _ : state)
        saved.game.run("assert(bridge:loadTableFromFile('saved.xml', true))");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * saved.text.size()));
}

void BM_PushTable(benchmark::State& state, const char* make)
{
    SavedTable saved(make);
    for (auto _ : state) {
        LoadMeter meter;
        if (push_objectentry(saved.game.L, &saved.tree.root, &meter) != 0)
            state.SkipWithError("not pushed");
        lua_pop(saved.game.L, 1);
    }
}

void BM_CheckXmlText(benchmark::State& state, const char* make)
{
    SavedTable saved(make);
    for (auto _ : state) {
        const Korvid::XmlTextCheck check(saved.text, Korvid::OSBasics::MAX_XML_DEPTH, TIXML_ENCODING_UTF8);
        if (check.refusal() != Korvid::XmlTextRefusal::none)
            state.SkipWithError("refused");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * saved.text.size()));
}

void BM_ParseXml(benchmark::State& state, const char* make)
{
    SavedTable saved(make);
    for (auto _ : state) {
        TiXmlDocument document;
        document.Parse(saved.text.c_str(), nullptr, TIXML_ENCODING_UTF8);
        if (document.Error())
            state.SkipWithError("not parsed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * saved.text.size()));
}

// Each row of the checks for each saved table.
const bool kCheckRowsRegistered = [] {
    const std::pair<const char*, const char*> tables[] = {{"records", kRecords.c_str()},
        {"records_10_mb", kTenTimesTheRecords.c_str()}, {"names_of_one_shape", kNamesOfOneShape},
        {"dialogue_keys", kDialogueKeys.c_str()}, {"journal_lines", kJournalLines.c_str()},
        {"asset_paths", kAssetPaths.c_str()}, {"quest_keys", kQuestKeys.c_str()}, {"deep_history", kDeepHistory}};
    const std::pair<const char*, void (*)(benchmark::State&, const char*)> rows[] = {
        {"BM_LoadSavedTable", BM_LoadSavedTable},
        {"BM_PushTable", BM_PushTable},
        {"BM_CheckXmlText", BM_CheckXmlText},
        {"BM_ParseXml", BM_ParseXml},
    };
    for (const auto& [table, make] : tables) {
        for (const auto& [row, run] : rows)
            benchmark::RegisterBenchmark((std::string(row) + "/" + table).c_str(), run, make)
                ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

// Runs `conversion` once an iteration, on a game whose global `entry` holds `saved`.
void convertWithEntry(benchmark::State& state, const char* conversion)
{
    const int fields = static_cast<int>(state.range(0));
    SavingGame game(fieldsTable(fields, true));
    game.run("entry = K.ObjectEntry() bridge:saveTableIntoObject(entry, saved)");
    for (auto _ : state)
        game.run(conversion);
    state.SetItemsProcessed(state.iterations() * fields);
}

// bridge:userSettings() on the settings the run folder ships, a thousand calls an iteration.
void BM_UserSettings(benchmark::State& state)
{
    if (!userSettingsObject.loadFromXMLString(Korvid::String("<settings fullscreen=\"0\" width=\"1280\" "
                                                             "height=\"800\" aa=\"1\"/>")))
        std::abort();
    userSettings = &userSettingsObject.root;
    SavingGame game("");
    for (auto _ : state)
        game.run("for i = 1, 1000 do local settings = bridge:userSettings() end");
    userSettings = nullptr;
    state.SetItemsProcessed(state.iterations() * 1000);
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
BENCHMARK(BM_UserSettings)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveTableIntoObject)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadTableFromObject)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
