#include "KorvScriptFuzzer.h"

#include "KorvRandom.h"
#include "KorvScriptBinder.h"
#include "KorvScriptGenerator.h"
#include "KorvScriptHandle.h"
#include "KorvScriptModuleList.h"
#include "KorvScriptRoomMoves.h"
#include "KorvScriptShellHost.h"
#include "KorvScriptTestHost.h"
#include "KorvTestSupport.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORV_FUZZ_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KORV_FUZZ_ASAN 1
#endif
#ifdef KORV_FUZZ_ASAN
#include <sanitizer/lsan_interface.h>
// The sanitizer runtime's count of bytes in use (GCC ships no header that declares it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace KorvFuzz {

namespace {

enum class Host { Test, Shell };

struct Mode {
    const char* name;
    Host host;
};

// The modes of the generator's table, each with the host its programs run in.
const Mode MODES[] = {{"values", Host::Test}, {"deletes", Host::Test}, {"classes", Host::Test},
    {"stale-handles", Host::Test}, {"references", Host::Test}, {"callbacks", Host::Test}, {"edges", Host::Test},
    {"lifetimes", Host::Shell}, {"events", Host::Test}};

std::vector<std::string> modeNames()
{
    std::vector<std::string> names;
    for (const Mode& mode : MODES)
        names.push_back(mode.name);
    return names;
}

const Mode* modeNamed(const std::string& name)
{
    for (const Mode& mode : MODES) {
        if (name == mode.name)
            return &mode;
    }
    return nullptr;
}

std::unique_ptr<ScriptHost> makeHost(Host host)
{
    if (host == Host::Shell)
        return std::make_unique<ShellHost>();
    return std::make_unique<TestHost>();
}

// An echoed program begins with this and its mode's name, so that it runs again in its host.
constexpr const char* MODE_LINE = "-- script fuzz mode ";

} // namespace

const std::vector<std::string> scriptFuzzModes = modeNames();

std::string seededChoices(unsigned int seed, std::size_t count)
{
    Korvid::seedRandom(seed);
    std::string choices(count, '\0');
    for (char& choice : choices)
        choice = static_cast<char>(Korvid::randomInt() & 0xFF);
    return choices;
}

namespace {

using Korvid::Script::ScriptClass;
using Korvid::Script::ScriptHandle;

constexpr const char* CHOICES_USED_UP = "choices used up";

const ScriptClass outsiderClass{"Outsider", nullptr, &typeid(void), nullptr, false, nullptr,
    Korvid::Script::DeletedThrough::OwnHandle, Korvid::Script::WhenCollected::Deleted, nullptr};
// What an outsider handle points at: zeros that no entry may take for an object.
alignas(16) unsigned char outsiderObject[64];

// The running program's choices (none for a program read from a file), classes and host, for
// the host functions.
struct Program {
    const std::string* choices;
    std::size_t next;
    std::map<std::string, const ScriptClass*> classes;
    ScriptHost* host;
    std::FILE* echo;
};
Program* running = nullptr;

const ScriptClass* classNamed(const char* name)
{
    auto found = running->classes.find(name);
    return found == running->classes.end() ? nullptr : found->second;
}

int pick(lua_State* L)
{
    const int n = static_cast<int>(luaL_checkinteger(L, 1));
    const std::string* choices = running->choices;
    if (n <= 0 || !choices || running->next + 2 > choices->size())
        return luaL_error(L, "%s", CHOICES_USED_UP);
    const unsigned high = static_cast<unsigned char>((*choices)[running->next]);
    const unsigned low = static_cast<unsigned char>((*choices)[running->next + 1]);
    running->next += 2;
    lua_pushinteger(L, static_cast<lua_Integer>(1 + (high << 8 | low) % static_cast<unsigned>(n)));
    return 1;
}

int checksOnly(lua_State* L)
{
    Korvid::Script::argumentChecksOnly = lua_toboolean(L, 1) != 0;
    return 0;
}

int outsider(lua_State* L)
{
    Korvid::Script::pushBorrowed(L, outsiderObject, &outsiderClass);
    return 1;
}

int hasObject(lua_State* L)
{
    const ScriptHandle* handle = Korvid::Script::toHandle(L, 1);
    lua_pushboolean(L, handle && handle->word);
    return 1;
}

int classOf(lua_State* L)
{
    const ScriptHandle* handle = Korvid::Script::toHandle(L, 1);
    if (handle && lua_type(L, 1) == LUA_TUSERDATA && handle->scriptClass != &outsiderClass)
        lua_pushstring(L, handle->scriptClass->name);
    else
        lua_pushnil(L);
    return 1;
}

int derives(lua_State* L)
{
    const ScriptClass* derived = classNamed(luaL_checkstring(L, 1));
    const ScriptClass* base = classNamed(luaL_checkstring(L, 2));
    lua_pushboolean(L, derived && base && derived->derivesFrom(base));
    return 1;
}

int accepts(lua_State* L)
{
    const ScriptHandle* handle = Korvid::Script::toHandle(L, 1);
    const ScriptClass* expected = classNamed(luaL_checkstring(L, 2));
    lua_pushboolean(L, handle && expected && handle->scriptClass->derivesFrom(expected));
    return 1;
}

int say(lua_State* L)
{
    if (running->echo) {
        std::fprintf(running->echo, "%s\n", luaL_checkstring(L, 1));
        std::fflush(running->echo);
    }
    return 0;
}

// Beyond this many bytes in use, the program's loops that make objects stop: a chain of
// twenty thousand emitters of a thousand particles each is honest work that memory cannot hold.
constexpr std::size_t LIVE_BYTES_BUDGET = std::size_t(1) << 28;

std::size_t bytesInUse()
{
#ifdef KORV_FUZZ_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 use = mallinfo2();
    return use.uordblks + use.hblkhd;
#endif
}

// Ends the process, with a message, once it holds this much more than when the program began:
// the program runs away (deliveries that multiply, a loop without end), and would take the
// machine's memory where nothing else limits it, as in the test programs.
class RunawayGuard {
public:
    static constexpr std::size_t RUNAWAY_BYTES = std::size_t(3) << 30;

    RunawayGuard()
        : limit(bytesInUse() + RUNAWAY_BYTES)
        , watcher([this] { watch(); })
    {
    }
    ~RunawayGuard()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        stopped.notify_one();
        watcher.join();
    }
    RunawayGuard(const RunawayGuard&) = delete;
    RunawayGuard& operator=(const RunawayGuard&) = delete;

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopped.wait_for(lock, std::chrono::milliseconds(50), [this] { return done; })) {
            if (bytesInUse() > limit) {
                std::fprintf(stderr, "script fuzz: the program ran away: 3 GB more in use than at its start\n");
                std::abort();
            }
        }
    }

    const std::size_t limit;
    std::mutex mutex;
    std::condition_variable stopped;
    bool done = false;
    std::thread watcher;
};

int roomLeft(lua_State* L)
{
    lua_pushboolean(L, bytesInUse() < LIVE_BYTES_BUDGET);
    return 1;
}

int frame(lua_State* L)
{
    running->host->frame(static_cast<uint32_t>(luaL_checkinteger(L, 1)));
    return 0;
}

// The classes of the handle tables in the registry and their bases, by script name.
std::map<std::string, const ScriptClass*> classesOf(lua_State* L)
{
    std::map<std::string, const ScriptClass*> classes;
    for (const auto& [table, tableClass] : Korvid::Script::classesOfHandleTables(L)) {
        for (const ScriptClass* c = tableClass; c; c = c->parent)
            classes.emplace(c->name, c);
    }
    return classes;
}

// The module names and the host functions, in an interpreter where the host opened the modules.
void addHostFunctions(lua_State* L)
{
    lua_createtable(L, static_cast<int>(std::size(Korvid::Script::scriptModules)), 0);
    int position = 0;
    for (const Korvid::Script::ModuleOpening& module : Korvid::Script::scriptModules) {
        lua_pushstring(L, module.name);
        lua_rawseti(L, -2, ++position);
    }
    lua_setglobal(L, "MODULES");
    const luaL_Reg host[] = {{"pick", pick}, {"checksOnly", checksOnly}, {"outsider", outsider},
        {"hasObject", hasObject}, {"classOf", classOf}, {"derives", derives}, {"accepts", accepts}, {"say", say},
        {"frame", frame}, {"roomLeft", roomLeft}};
    for (const luaL_Reg& function : host)
        lua_register(L, function.name, function.func);
}

// Runs a chunk of the fuzzer's own; one that fails for any reason but the end of the choices
// is broken itself. Leaves `results` results.
void runOwnChunk(lua_State* L, const char* chunk, int results)
{
    if (luaL_loadstring(L, chunk) == 0 && lua_pcall(L, 0, results, 0) == 0)
        return;
    const char* message = lua_tostring(L, -1);
    if (message && std::strstr(message, CHOICES_USED_UP))
        return;
    std::fprintf(stderr, "script fuzz: the generator failed: %s\n", message ? message : "?");
    std::abort();
}

// Programs write files under names they choose: in a folder of their own.
class ScratchFolder {
public:
    ScratchFolder()
        : previous(getcwd(nullptr, 0))
    {
        if (chdir(folder.path().c_str()) != 0)
            std::abort();
    }
    ~ScratchFolder()
    {
        if (chdir(previous) != 0)
            std::abort();
        std::free(previous);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

private:
    KorvTest::TempDir folder;
    char* previous;
};

// Where a program runs: a scratch folder and the mode's host, whose interpreter also has the
// host functions.
class ProgramRun {
public:
    ProgramRun(const std::string* choices, Host kind)
    {
#ifdef KORV_FUZZ_ASAN
        // Programs leave objects that nothing deletes, as scripts may: not the faults sought.
        __lsan_disable();
#endif
        host = makeHost(kind);
        L = host->state();
        // What programs draw at random (colours, noise, particles) is the same in every run.
        Korvid::seedRandom(1);
        addHostFunctions(L);
        program = Program{choices, 0, classesOf(L), host.get(), nullptr};
        running = &program;
    }
    ~ProgramRun()
    {
        host.reset();
        Korvid::Script::argumentChecksOnly = false;
        running = nullptr;
        if (program.echo && program.echo != stderr)
            std::fclose(program.echo);
#ifdef KORV_FUZZ_ASAN
        __lsan_enable();
#endif
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    lua_State* state() const
    {
        return L;
    }
    Program& info()
    {
        return program;
    }

private:
    ScratchFolder scratch;
    RunawayGuard guard;
    std::unique_ptr<ScriptHost> host;
    lua_State* L = nullptr;
    Program program{};
};

// The probe's table text, made once in an interpreter of its own: the argument kinds do not
// depend on the program, and the probe leaves nothing in the programs' interpreters.
const std::string& signatures()
{
    static const std::string text = [] {
        ProgramRun probe(nullptr, Host::Test);
        lua_State* L = probe.state();
        runOwnChunk(L, SCRIPT_PRELUDE, 0);
        runOwnChunk(L, SCRIPT_KINDS, 0);
        runOwnChunk(L, SCRIPT_PROBE, 1);
        return std::string(lua_tostring(L, -1));
    }();
    return text;
}

std::FILE* echoStream()
{
    const char* echo = std::getenv("KORV_SCRIPT_FUZZ_ECHO");
    if (!echo)
        return nullptr;
    if (std::strcmp(echo, "1") == 0)
        return stderr;
    return std::fopen(echo, "w");
}

} // namespace

void runScriptProgram(const std::string& mode, const std::string& choices)
{
    const Mode* found = modeNamed(mode);
    if (!found) {
        std::fprintf(stderr, "script fuzz: no mode %s\n", mode.c_str());
        std::abort();
    }
    const std::string kinds = "SIGNATURES = " + signatures();
    ProgramRun run(&choices, found->host);
    lua_State* L = run.state();
    runOwnChunk(L, kinds.c_str(), 0);
    lua_pushstring(L, mode.c_str());
    lua_setglobal(L, "MODE");
    run.info().echo = echoStream();
    if (run.info().echo)
        std::fprintf(run.info().echo, "%s%s\n%s\n", MODE_LINE, mode.c_str(), SCRIPT_PRELUDE);
    runOwnChunk(L, SCRIPT_PRELUDE, 0);
    runOwnChunk(L, SCRIPT_KINDS, 0);
    runOwnChunk(L, SCRIPT_ROOM_MOVES, 0);
    runOwnChunk(L, SCRIPT_GENERATOR, 0);
}

std::string runScriptFile(const std::string& path)
{
    std::string first;
    std::getline(std::ifstream(path), first);
    const std::string prefix = MODE_LINE;
    const Mode* mode = first.compare(0, prefix.size(), prefix) == 0 ? modeNamed(first.substr(prefix.size())) : nullptr;
    ProgramRun run(nullptr, mode ? mode->host : Host::Test);
    lua_State* L = run.state();
    if (luaL_loadfile(L, path.c_str()) == 0 && lua_pcall(L, 0, 0, 0) == 0)
        return std::string();
    const char* message = lua_tostring(L, -1);
    return message ? message : "?";
}

} // namespace KorvFuzz
