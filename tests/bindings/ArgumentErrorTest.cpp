// Every entry of every script module names a wrong argument the same way: "bad argument #N to
// 'Entry' (X expected, got Y)". The required positions are found by probing: a call missing the
// argument at N must name N and its type; a wrong-typed value there must then name both types.
// Earlier positions hold harmless values of their types (0, '', false, {}); a position that
// takes a handle first gets one of an outside class, whose refusal names the class expected,
// and then a stand-in handle of that class whose object address is an unreadable page. The
// entries only check their arguments meanwhile (argumentChecksOnly), so no member runs; an
// entry that still reaches its object on a stand-in crashes its process, which ends that
// entry's probe and the next process goes on. A crash or hang inside a call that must be
// refused fails the test.

#include "KorvLuaTestState.h"
#include "KorvScriptBinder.h"
#include "KorvScriptHandle.h"
#include "KorvScriptModuleList.h"
#include "KorvScriptRecords.h"
#include "ScriptRenderingFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Korvid::Script::ScriptClass;

const char* const PROBE_ONE_ENTRY = R"lua(
local harmless = {number = 0, string = '', boolean = false, table = {}, ['function'] = function() end}

-- The error of calling with the first `count` arguments, from "bad argument" on; nil when none.
local function errorOf(call, args, count)
    local ok, message = pcall(call, unpack(args, 1, count))
    if ok then return nil end
    message = tostring(message)
    local start = string.find(message, 'bad argument', 1, true)
    return start and string.sub(message, start) or message
end

local function expectedAt(message, n, name, got)
    local pattern = "^bad argument #" .. n .. " to '" .. name .. "' %((.-) expected, got " .. got .. "%)$"
    return message and string.match(message, pattern)
end

function probeEntry(module, name)
    -- Calls the entry by its field name, as scripts do, so that the message names it.
    local call = assert(loadstring('return function(...) ' .. module .. '.' .. name .. '(...) end'))()
    local args = {}
    local function refused(n, want)
        note('refuse')
        local got = errorOf(call, args, n)
        note(got == want and 'checked' or 'failed ' .. tostring(got) .. ' instead of ' .. want)
    end
    for n = 1, 64 do
        local kind = expectedAt(errorOf(call, args, n - 1), n, name, 'no value')
        -- Entries that need nothing more, or whose next check is not a type check, end here.
        if not kind then return end
        if kind == 'userdata' then
            args[n] = 1
            refused(n, string.format("bad argument #%d to '%s' (userdata expected, got number)", n, name))
            args[n] = outsider()
            local got = errorOf(call, args, n)
            local class = expectedAt(got, n, name, 'Outsider')
            local later = tonumber(got and string.match(got, '^bad argument #(%d+)') or 0) > n
            if class then
                note('checked')
                args[n] = standIn(class)
                if not args[n] then note('unknown class ' .. class) return end
            elseif not later then
                -- A position that takes any handle: the entry ran, or it said something else.
                if got and string.match(got, '^bad argument #' .. n .. ' ') then note('failed ' .. got) end
                return
            end
        else
            args[n] = (kind == 'number' or kind == 'string') and {} or 1
            refused(n, string.format("bad argument #%d to '%s' (%s expected, got %s)", n, name, kind, type(args[n])))
            args[n] = harmless[kind]
            if args[n] == nil then note('unknown kind ' .. kind) return end
        end
    end
end
)lua";

// Where the current entry's process writes its lines.
int reportFd = -1;
// The object address of every stand-in: the middle of an unreadable block, so that a member
// run on it (or a conversion that looks at it) crashes at once.
void* standInWord = nullptr;
std::map<std::string, const ScriptClass*> classesByName;
const ScriptClass outsiderClass{"Outsider", nullptr, &typeid(void), nullptr, false, nullptr,
    Korvid::Script::DeletedThrough::OwnHandle, Korvid::Script::WhenCollected::Deleted, nullptr};

void writeLine(const std::string& text)
{
    std::string line = text + "\n";
    ssize_t written = write(reportFd, line.data(), line.size());
    (void)written;
}

int note(lua_State* L)
{
    writeLine(luaL_checkstring(L, 1));
    return 0;
}

// A handle of the stand-in word, made here: pushing it through the bindings would look at
// its object to find the object's class.
void pushStandIn(lua_State* L, const ScriptClass* scriptClass)
{
    auto* box = static_cast<Korvid::Script::HandleBox*>(lua_newuserdata(L, sizeof(Korvid::Script::HandleBox)));
    // Collected without a collector, its record goes when the interpreter closes.
    void* record = Korvid::Script::ScriptRecords::of(L).take([](void*) {});
    box->handle = new (record) Korvid::Script::ScriptHandle{standInWord, scriptClass, {}, {}, false, false, false};
    box->records = nullptr;
}

int standIn(lua_State* L)
{
    auto found = classesByName.find(luaL_checkstring(L, 1));
    if (found == classesByName.end())
        lua_pushnil(L);
    else
        pushStandIn(L, found->second);
    return 1;
}

int outsider(lua_State* L)
{
    pushStandIn(L, &outsiderClass);
    return 1;
}

// The classes of the handle tables (the registry holds each table under "<module>.<Class>"
// too) and their bases, by script name.
void collectClasses(lua_State* L)
{
    const std::map<const void*, const ScriptClass*> classOfTable = Korvid::Script::classesOfHandleTables(L);
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX)) {
        auto found = classOfTable.find(lua_topointer(L, -1));
        if (lua_type(L, -2) == LUA_TSTRING && found != classOfTable.end()) {
            for (const ScriptClass* c = found->second; c; c = c->parent)
                classesByName.emplace(c->name, c);
        }
        lua_pop(L, 1);
    }
}

std::vector<std::string> entriesOf(lua_State* L, const char* module)
{
    std::vector<std::string> names;
    lua_getglobal(L, module);
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            if (lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1))
                names.emplace_back(lua_tostring(L, -2));
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    std::sort(names.begin(), names.end());
    return names;
}

[[noreturn]] void leaveAtOnce(int)
{
    _exit(70);
}

struct Entry {
    std::string module, name;
};

// Probes the entries from `first` on, each after the line "entry <index>", then writes "end".
[[noreturn]] void probeFrom(lua_State* L, const std::vector<Entry>& entries, std::size_t first)
{
    struct sigaction leave = {};
    leave.sa_handler = leaveAtOnce;
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(signal, &leave, nullptr);
    for (std::size_t i = first; i < entries.size(); ++i) {
        writeLine("entry " + std::to_string(i));
        alarm(10);
        lua_getglobal(L, "probeEntry");
        lua_pushstring(L, entries[i].module.c_str());
        lua_pushstring(L, entries[i].name.c_str());
        if (lua_pcall(L, 2, 0, 0) != 0) {
            writeLine(std::string("failed ") + lua_tostring(L, -1));
            lua_pop(L, 1);
        }
    }
    writeLine("end");
    _exit(0);
}

// Runs probeFrom in a process of its own and gives the lines it wrote before it ended.
std::vector<std::string> linesOfProbes(lua_State* L, const std::vector<Entry>& entries, std::size_t first)
{
    int ends[2];
    if (pipe(ends) != 0)
        return {"failed no pipe"};
    pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        reportFd = ends[1];
        probeFrom(L, entries, first);
    }
    close(ends[1]);
    std::string output;
    char buffer[4096];
    ssize_t got;
    while ((got = read(ends[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<std::size_t>(got));
    close(ends[0]);
    waitpid(child, nullptr, 0);
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

struct Tally {
    int entries = 0;
    int positions = 0;
    std::vector<std::string> failures;
    std::vector<std::string> notes;
};

// Counts one entry's lines; `ended` is false when its process died during it.
void tallyEntry(Tally& tally, const std::string& entry, const std::vector<std::string>& lines, bool ended)
{
    int positions = 0;
    for (const std::string& line : lines) {
        if (line == "checked")
            ++positions;
        else if (line.rfind("failed ", 0) == 0)
            tally.failures.push_back(entry + ": " + line.substr(7));
        else if (line.rfind("unknown ", 0) == 0)
            tally.notes.push_back(entry + ": stops at an " + line);
    }
    if (!ended && !lines.empty() && lines.back() == "refuse")
        tally.failures.push_back(entry + ": crashed or hung on a wrong argument instead of refusing it");
    else if (!ended)
        tally.notes.push_back(entry + ": ran past its checks on stand-ins (not guarded)");
    tally.entries += positions > 0;
    tally.positions += positions;
}

// Probes every entry, starting a new process after each one that its probe ends.
Tally probeAll(lua_State* L, const std::vector<Entry>& entries)
{
    Tally tally;
    std::size_t next = 0;
    while (next < entries.size()) {
        const std::vector<std::string> lines = linesOfProbes(L, entries, next);
        std::size_t current = entries.size();
        std::vector<std::string> block;
        for (const std::string& line : lines) {
            if (line.rfind("entry ", 0) == 0 || line == "end") {
                if (current < entries.size())
                    tallyEntry(tally, entries[current].module + "." + entries[current].name, block, true);
                block.clear();
                current = line == "end" ? entries.size() : std::stoul(line.substr(6));
            } else {
                block.push_back(line);
            }
        }
        if (current >= entries.size())
            break;
        tallyEntry(tally, entries[current].module + "." + entries[current].name, block, false);
        next = current + 1;
    }
    return tally;
}

// Gives the exit code of the death test's process: 0 when every probed position named itself
// and both types.
int probeEveryModule(KorvTest::LuaTestState& lua)
{
    const auto start = std::chrono::steady_clock::now();
    Korvid::Script::openScriptModules(lua.L, Korvid::Script::ModuleSet::All);
    collectClasses(lua.L);
    const std::size_t blockSize = 1 << 16;
    void* block = mmap(nullptr, blockSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    standInWord = static_cast<char*>(block) + blockSize / 2;
    lua_register(lua.L, "note", note);
    lua_register(lua.L, "standIn", standIn);
    lua_register(lua.L, "outsider", outsider);
    if (!lua.run(PROBE_ONE_ENTRY).empty())
        return 2;

    std::vector<Entry> entries;
    int korvcoreEntries = 0;
    for (const Korvid::Script::ModuleOpening& module : Korvid::Script::scriptModules) {
        for (const std::string& name : entriesOf(lua.L, module.name))
            entries.push_back({module.name, name});
        korvcoreEntries += module.open == luaopen_Korvid ? static_cast<int>(entries.size()) : 0;
    }
    Korvid::Script::argumentChecksOnly = true;
    const Tally tally = probeAll(lua.L, entries);
    Korvid::Script::argumentChecksOnly = false;

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "%zu entries; %d probed at %d positions in %.1f s\n", entries.size(), tally.entries, tally.positions, seconds);
    for (const std::string& line : tally.notes)
        std::printf("  %s\n", line.c_str());
    std::fflush(stdout);
    for (const std::string& failure : tally.failures)
        std::fprintf(stderr, "%s\n", failure.c_str());
    const bool enough = korvcoreEntries > 1400 && tally.entries > 1000 && tally.positions > tally.entries * 3 / 2;
    if (!enough)
        std::fprintf(stderr, "too few entries or positions reached\n");
    return tally.failures.empty() && enough ? 0 : 1;
}

using ArgumentErrors = KorvTest::ScriptRendering;

TEST_F(ArgumentErrors, EveryRequiredArgumentOfEveryEntryNamesItsPositionAndBothTypes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(probeEveryModule(lua)), testing::ExitedWithCode(0), "");
}

} // namespace
