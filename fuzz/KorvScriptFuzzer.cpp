#include "KorvScriptFuzzer.h"

#include "KorvHubRenderer.h"
#include "KorvRandom.h"
#include "KorvRecordingRenderer.h"
#include "KorvScriptBinder.h"
#include "KorvScriptHandle.h"
#include "KorvScriptModuleList.h"
#include "KorvTestCore.h"
#include "KorvTestSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORV_FUZZ_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KORV_FUZZ_ASAN 1
#endif
#ifdef KORV_FUZZ_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace KorvFuzz {

const std::vector<ScriptFuzzMode> scriptFuzzModes = {
    {"values", false, false, false},
    {"deletes", true, false, false},
    {"classes", false, true, false},
    {"stale-handles", true, true, true},
};

const ScriptFuzzMode& scriptFuzzMode(const std::string& name)
{
    for (const ScriptFuzzMode& mode : scriptFuzzModes) {
        if (name == mode.name)
            return mode;
    }
    std::fprintf(stderr, "script fuzz: no mode %s\n", name.c_str());
    std::abort();
}

bool tellsFreedObjects()
{
#ifdef KORV_FUZZ_ASAN
    return true;
#else
    return false;
#endif
}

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

// The generator. The host sets MODE, MODULES (the module names in opening order) and the
// functions pick(n) (1..n; raises "choices used up" at the end), checksOnly(on), outsider(),
// classOf(v), derives(class, base), accepts(v, class), isLive(v) and say(text). Each
// statement runs as a chunk of its own, so the statements said form the program; `o` holds
// its objects and `keep` adds results there.
const char* const GENERATOR = R"lua(
local MAX_STEPS, MAX_OBJECTS, MAX_ARGUMENTS, MAX_DEPTH = 300, 160, 16, 2
local NUMBERS = {'0', '-1', '1', '3', '255', '65536', '2^31', '-2^31', '2^31 - 1', '2^32', '2^53', '-2^53',
    '0/0', '1/0', '-1/0', '0.5', '-0.25', '1e308'}
local STRINGS = {"''", "'a'", "'box.png'", "'a\\0b'", "'%s%n'", "'\\255\\254'", "string.rep('x', 70000)"}
local SAMPLES = {number = 0, string = '', boolean = false, table = {}, ['function'] = print}
local LITERALS = {table = '{}', ['function'] = 'print', ['nil'] = 'nil'}
local EXTRA_KINDS = {'nil', 'number', 'string', 'boolean', 'any'}

o = {}
local count = 0
local made = {}

local function add(value)
    if type(value) == 'table' then
        for _, element in ipairs(value) do add(element) end
    elseif classOf(value) and count < MAX_OBJECTS then
        count = count + 1
        o[count] = value
    end
end

function keep(ok, ...)
    if not ok then return end
    for i = 1, select('#', ...) do add((select(i, ...))) end
end

local function run(statement)
    say(statement)
    assert(loadstring(statement))()
end

local function choose(list)
    if #list == 0 then return nil end
    return list[pick(#list)]
end

local entries, deleters, constructors = {}, {}, {}
for _, module in ipairs(MODULES) do
    local names = {}
    for name, value in pairs(_G[module]) do
        if type(name) == 'string' and type(value) == 'function' then names[#names + 1] = name end
    end
    table.sort(names)
    for _, name in ipairs(names) do
        local entry = {module = module, name = name}
        entries[#entries + 1] = entry
        local class = string.match(name, '^delete_(.+)$')
        if class then deleters[class] = entry end
    end
end
for _, entry in ipairs(entries) do
    local deleter = deleters[entry.name]
    if deleter and deleter.module == entry.module then constructors[#constructors + 1] = entry end
end

local function usable(k)
    return o[k] ~= nil and (MODE.staleHandles or isLive(o[k]))
end

local function objectsOf(class)
    local found = {}
    for k = 1, count do
        if usable(k) and accepts(o[k], class) then found[#found + 1] = k end
    end
    return found
end

-- The argument kinds of an entry's required parameters, read from its argument errors while
-- entries only check their arguments; an object position that no object can fill yet ends
-- the list, which is then probed again next time.
local signatures = {}

local function errorOf(entry, args, n)
    local ok, message = pcall(_G[entry.module][entry.name], unpack(args, 1, n))
    return not ok and tostring(message) or nil
end

local function expected(message, n, got)
    return message and string.match(message, '^bad argument #' .. n .. ' [^(]*%((.-) expected, got ' .. got .. '%)$')
end

local function probe(entry)
    local kinds, args, complete = {}, {}, false
    checksOnly(true)
    for n = 1, MAX_ARGUMENTS do
        local kind = expected(errorOf(entry, args, n - 1), n, 'no value')
        if not kind then complete = true break end
        if kind == 'userdata' then
            args[n] = outsider()
            kind = expected(errorOf(entry, args, n), n, 'Outsider') or 'any'
        end
        kinds[n] = kind
        if kind ~= 'any' and SAMPLES[kind] == nil then
            local found = objectsOf(kind)
            if #found == 0 then break end
            args[n] = o[found[1]]
        elseif kind ~= 'any' then
            args[n] = SAMPLES[kind]
        end
    end
    checksOnly(false)
    if complete then signatures[entry] = kinds end
    return kinds
end

local call

local function anyObject()
    if count == 0 then return 'outsider()' end
    return 'o[' .. pick(count) .. ']'
end

local function construct(class, depth)
    if depth > MAX_DEPTH then return nil end
    local options = {}
    for _, entry in ipairs(constructors) do
        if derives(entry.name, class) then options[#options + 1] = entry end
    end
    local entry = choose(options)
    if not entry then return nil end
    local before = count
    call(entry, depth + 1)
    if count == before then return nil end
    made[#made + 1] = count
    return count
end

local function objectFor(class, depth)
    if MODE.crossClasses and pick(4) == 1 then return anyObject() end
    local found = objectsOf(class)
    if #found > 0 and pick(4) > 1 then return 'o[' .. choose(found) .. ']' end
    local k = construct(class, depth) or choose(found)
    return k and 'o[' .. k .. ']' or 'nil'
end

local function valueOf(kind, depth)
    if kind == 'number' then return choose(NUMBERS) end
    if kind == 'string' then return choose(STRINGS) end
    if kind == 'boolean' then return choose({'true', 'false'}) end
    if LITERALS[kind] then return LITERALS[kind] end
    if kind == 'any' then return anyObject() end
    return objectFor(kind, depth)
end

call = function(entry, depth)
    local args = {}
    for n, kind in ipairs(signatures[entry] or probe(entry)) do args[n] = valueOf(kind, depth) end
    -- Optional parameters after the required ones: none, or values of some kind.
    for _ = 2, pick(3) do args[#args + 1] = valueOf(choose(EXTRA_KINDS), depth) end
    local list = #args > 0 and ', ' .. table.concat(args, ', ') or ''
    run('keep(pcall(' .. entry.module .. '.' .. entry.name .. list .. '))')
end

local function deleteOne()
    local k = choose(made)
    local deleter = k and usable(k) and deleters[classOf(o[k])]
    if deleter then run('pcall(' .. deleter.module .. '.' .. deleter.name .. ', o[' .. k .. '])') end
end

for _ = 1, MAX_STEPS do
    local roll = pick(16)
    if MODE.deletes and roll == 1 then
        deleteOne()
    elseif MODE.deletes and roll == 2 and count > 0 then
        run('o[' .. pick(count) .. '] = nil')
    elseif MODE.deletes and roll == 3 then
        run("collectgarbage('collect')")
    elseif roll <= 6 then
        call(choose(constructors), 0)
    else
        call(choose(entries), 0)
    end
end
)lua";

constexpr const char* CHOICES_USED_UP = "choices used up";

const ScriptClass outsiderClass{
    "Outsider", nullptr, &typeid(void), nullptr, false, Korvid::Script::Owner::Script, nullptr};
// What an outsider handle points at: zeros that no entry may take for an object.
alignas(16) unsigned char outsiderObject[64];

// The running program's choices and classes, for the host functions.
struct Program {
    const std::string& choices;
    std::size_t next;
    std::map<std::string, const ScriptClass*> classes;
    bool echo;
};
Program* running = nullptr;

bool isFreed(const void* address)
{
#ifdef KORV_FUZZ_ASAN
    return __asan_address_is_poisoned(address) != 0;
#else
    (void)address;
    return false;
#endif
}

const ScriptClass* classNamed(const char* name)
{
    auto found = running->classes.find(name);
    return found == running->classes.end() ? nullptr : found->second;
}

int pick(lua_State* L)
{
    const int n = static_cast<int>(luaL_checkinteger(L, 1));
    const std::string& choices = running->choices;
    if (n <= 0 || running->next + 2 > choices.size())
        return luaL_error(L, "%s", CHOICES_USED_UP);
    const unsigned high = static_cast<unsigned char>(choices[running->next]);
    const unsigned low = static_cast<unsigned char>(choices[running->next + 1]);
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
    lua_pushboolean(L, handle && handle->word && expected && handle->scriptClass->derivesFrom(expected));
    return 1;
}

int isLive(lua_State* L)
{
    const ScriptHandle* handle = Korvid::Script::toHandle(L, 1);
    lua_pushboolean(L, handle && handle->word && !isFreed(handle->word));
    return 1;
}

int say(lua_State* L)
{
    if (running->echo)
        std::fprintf(stderr, "%s\n", luaL_checkstring(L, 1));
    return 0;
}

// The classes of the handle tables in the registry (each is kept under its class record)
// and their bases, by script name.
std::map<std::string, const ScriptClass*> classesOf(lua_State* L)
{
    std::map<std::string, const ScriptClass*> classes;
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX)) {
        if (lua_islightuserdata(L, -2) && lua_istable(L, -1)) {
            for (auto* c = static_cast<const ScriptClass*>(lua_touserdata(L, -2)); c; c = c->parent)
                classes.emplace(c->name, c);
        }
        lua_pop(L, 1);
    }
    return classes;
}

void openModules(lua_State* L)
{
    luaL_openlibs(L);
    Korvid::Script::openScriptModules(L, Korvid::Script::ModuleSet::All);
    lua_createtable(L, static_cast<int>(std::size(Korvid::Script::scriptModules)), 0);
    int position = 0;
    for (const Korvid::Script::ModuleOpening& module : Korvid::Script::scriptModules) {
        lua_pushstring(L, module.name);
        lua_rawseti(L, -2, ++position);
    }
    lua_setglobal(L, "MODULES");
    const luaL_Reg host[] = {{"pick", pick}, {"checksOnly", checksOnly}, {"outsider", outsider}, {"classOf", classOf},
        {"derives", derives}, {"accepts", accepts}, {"isLive", isLive}, {"say", say}};
    for (const luaL_Reg& function : host)
        lua_register(L, function.name, function.func);
}

void setMode(lua_State* L, const ScriptFuzzMode& mode)
{
    lua_createtable(L, 0, 3);
    for (const auto& [name, on] : {std::pair{"deletes", mode.deletes}, std::pair{"crossClasses", mode.crossClasses},
             std::pair{"staleHandles", mode.staleHandles}}) {
        lua_pushboolean(L, on);
        lua_setfield(L, -2, name);
    }
    lua_setglobal(L, "MODE");
}

// A generator that fails for any reason but the end of its choices is broken itself.
void runGenerator(lua_State* L)
{
    if (luaL_loadstring(L, GENERATOR) == 0 && lua_pcall(L, 0, 0, 0) == 0)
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

} // namespace

void runScriptProgram(const ScriptFuzzMode& mode, const std::string& choices)
{
#ifdef KORV_FUZZ_ASAN
    // Programs leave objects that nothing deletes, as scripts may: not the faults sought.
    __lsan_disable();
#endif
    {
        ScratchFolder scratch;
        KorvTest::TestCore core;
        KorvTest::RecordingRenderer renderer;
        KorvTest::HubRenderer installed(&renderer);
        lua_State* L = luaL_newstate();
        openModules(L);
        setMode(L, mode);
        Program program{choices, 0, classesOf(L), std::getenv("KORV_SCRIPT_FUZZ_ECHO") != nullptr};
        running = &program;
        runGenerator(L);
        Korvid::Script::argumentChecksOnly = false;
        lua_close(L);
        running = nullptr;
    }
#ifdef KORV_FUZZ_ASAN
    __lsan_enable();
#endif
}

} // namespace KorvFuzz
