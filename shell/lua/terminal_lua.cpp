// The host side of terminal_auto: the interpreter, its modules, loader and globals,
// running text and stored functions.
#include "terminal.h"

#include "KorvLogger.h"
#include "KorvLuaEventHandler.h"
#include "KorvReadableFile.h"
#include "KorvScriptHandle.h"
#include "KorvScriptModuleList.h"
#include "activity_record.h"
#include "called_source.h"
#include "dos.h"
#include "module_loader.h"
#include "protected_call.h"
#include "script_interrupt.h"
#include "storedfunc.h"

#include <lua.hpp>
#include <physfs.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr const char* kUnprintable = "(Unprintable)";

// Script global "debugPrint" (and the default "__customError"): the first argument's
// text on the console and in the log. The host is the closure's upvalue.
int debugPrint(lua_State* L)
{
    // The light userdata that setHostGlobals binds. It stays valid because the console's
    // destructor closes the interpreter before the console is gone.
    auto* host = static_cast<terminal_auto*>(lua_touserdata(L, lua_upvalueindex(1)));
    // lua_isstring accepts numbers as well, so these print as text; nil, booleans and tables do
    // not.
    const bool printable = lua_isstring(L, 1) != 0;
    std::size_t length = 0;
    const char* text = printable ? lua_tolstring(L, 1, &length) : nullptr;
    if (printable) {
        const std::string line(text, length);
        // A negative limit shows one screen and keeps the rest behind the prompt, while the log
        // gets the whole text at once.
        host->print_lines(line, terminal_auto::output_color, -1);
        host->write_log(line);
    } else {
        host->print_error(kUnprintable);
    }
    return 0;
}

// Script global "__are_same_c_class": whether two script objects' userdata hold the
// same engine pointer. A userdata too small to hold a pointer is an argument error.
int areSameCClass(lua_State* L)
{
    // Both checks leave the function by a Lua error, so no pointer is read before both arguments
    // have passed.
    for (int argument = 1; argument <= 2; ++argument) {
        luaL_checktype(L, argument, LUA_TUSERDATA);
        luaL_argcheck(L, lua_objlen(L, argument) >= sizeof(void*), argument, "userdata holds no pointer");
    }
    void* first = Korvid::Script::pointerInUserdata(L, 1);
    void* second = Korvid::Script::pointerInUserdata(L, 2);
    lua_pushboolean(L, first == second);
    return 1;
}

// Script global "__class_name": the script class name of a handle or of a script object's
// handle; nil for anything else.
int className(lua_State* L)
{
    const Korvid::Script::ScriptHandle* handle = Korvid::Script::toHandle(L, 1);
    if (handle)
        lua_pushstring(L, handle->scriptClass->name);
    else
        lua_pushnil(L);
    return 1;
}

// Errors raised by scripts' event handlers are reported as those of stored functions, each
// handler's counted over its runs.
void reportHandlerOutcome(Korvid::LuaEventHandler* handler, lua_State* L, int status)
{
    // The hook serves every LuaEventHandler, so a handler of another interpreter, or one running
    // without a console, is left to the engine's own logging. Here a failure is counted under its
    // handler and a run without one ends that handler's counts.
    terminal_auto* host = terminal_auto::singleton();
    if (!host || host->lua() != L)
        Korvid::LuaEventHandler::logFailure(handler, L, status);
    else if (status != 0)
        host->report_repeating_failure(status, lua_message(L, -1), handler);
    else if (handler)
        host->end_repeats_of(handler);
}

// The message handler of the host's calls: an error value without text becomes
// "(Unprintable)" and where it was raised, the innermost script function with a line
// ("(Unprintable) raised at media/game/onLoad.lua:3"). Text is left as it is.
int markUnprintable(lua_State* L)
{
    if (lua_isstring(L, 1))
        return 1;
    lua_Debug frame;
    // Level 0 is this message handler itself. C functions have no current line (-1) and are passed
    // over, so an error raised through the C function "error" is placed at the script line that
    // called it.
    for (int level = 1; lua_getstack(L, level, &frame); ++level) {
        if (lua_getinfo(L, "Sl", &frame) && frame.currentline > 0) {
            lua_pushfstring(L, "%s raised at %s:%d", kUnprintable, frame.short_src, frame.currentline);
            return 1;
        }
    }
    lua_pushstring(L, kUnprintable);
    return 1;
}

bool isNameSeparator(char byte)
{
    return byte == '\n' || byte == '\r' || byte == ' ' || byte == '\t';
}

// Compiles the text (load_chunk). With a source the chunk takes its name, so that messages
// read "media/game/onLoad.lua:4:" instead of quoting the text's first line.
int loadText(lua_State* L, const std::string& text, const std::string& source)
{
    if (source.empty())
        return load_chunk(L, text, text.c_str());
    // Lua reads a chunk name beginning with "@" as a file name and prints it without the sign;
    // other names are quoted as a string.
    const std::string chunkName = "@" + source;
    return load_chunk(L, text, chunkName.c_str());
}

// 10, 100, 1000...: the repeat counts at which a repeating failure is written again.
bool isRepeatMilestone(long repeats)
{
    // Also keeps 0 from the loop below, which would never end on it. 100 is divided to 10 and then
    // 1, a milestone; 120 stops at 12 and is none.
    if (repeats < 10)
        return false;
    while (repeats % 10 == 0)
        repeats /= 10;
    return repeats == 1;
}

} // namespace

const char* readable_error(int status)
{
    switch (status) {
    case LUA_YIELD:
        return "LUA_YIELD";
    case LUA_ERRRUN:
        return "LUA_ERRRUN";
    case LUA_ERRSYNTAX:
        return "LUA_ERRSYNTAX";
    case LUA_ERRERR:
        return "LUA_ERRERR";
    default:
        return "UNKNOWN";
    }
}

std::string lua_message(lua_State* L, int index)
{
    return lua_text(L, index, kUnprintable);
}

int host_pcall(lua_State* L, int argumentCount, int resultCount)
{
    // The called function's absolute index: with 5 values on the stack and 2 arguments it is 3.
    // Every way out leaves the results or the message starting at this index, as a plain lua_pcall
    // would.
    const int function = lua_gettop(L) - argumentCount;
    if (script_calls_refused()) {
        // Drops the function and its arguments, so the caller finds the nils where results would
        // be.
        lua_settop(L, function - 1);
        for (int result = 0; result < resultCount; ++result)
            lua_pushnil(L);
        return 0;
    }
    const int setup = push_kept_function(L, markUnprintable);
    if (setup != 0) {
        // The failure's error value takes the function's place and the arguments above it go, so
        // callers handle it like a failed run.
        lua_replace(L, function);
        lua_settop(L, function);
        return setup;
    }
    // The message handler goes below the function, where lua_pcall needs it: in the example it
    // takes index 3, the function moves to 4 and the arguments to 5 and 6.
    lua_insert(L, function);
    const called_source called(L, function + 1);
    // Declared after `called`, whose name it uses, and so destroyed before it.
    const activity_guard running("running", called.name());
    const interruptible_call call(L);
    const int status = lua_pcall(L, argumentCount, resultCount, function);
    // The handler is still below the results or the message; removing it moves them down to the
    // function's old index.
    lua_remove(L, function);
    return status;
}

int pcall(lua_State* L, int argumentCount, int resultCount)
{
    const int status = lua_pcall(L, argumentCount, resultCount, 0);
    if (status == 0)
        return 0;
    // The handler consumes this copy, so the original message is still there for the caller.
    lua_pushvalue(L, -1);
    const int handled = protected_call(L, 1, 0, [](lua_State* L) {
        lua_getglobal(L, "__customError");
        // Inside the protected call the message is at index 1; the handler must go below it to be
        // called. A missing handler is nil, and calling it fails in here, without harm to the
        // caller.
        lua_insert(L, 1);
        lua_call(L, 1, 0);
        return 0;
    });
    // Removes the handler's own error, so that the first message is on top again.
    if (handled != 0)
        lua_pop(L, 1);
    return status;
}

void terminal_auto::init_interpreter()
{
    // Stored in the member before anything else, because the methods called below work on luaState
    // and not on the L they run under.
    luaState = luaL_newstate();
    if (!luaState)
        endForFailedStart("not enough memory");
    // Opening libraries and setting globals can raise Lua errors, for want of memory for instance.
    // Outside a protected call such an error would end the process through Lua's panic function,
    // with no message from here.
    const int status = protected_call(luaState, 0, 0, [this](lua_State* L) {
        luaL_openlibs(L);
        openModules();
        addModuleLoader();
        setHostGlobals();
        return 0;
    });
    if (status != 0)
        endForFailedStart(lua_message(luaState, -1));
    requireClassLibrary();
}

void terminal_auto::endForFailedStart(const std::string& message)
{
    Korvid::Logger::log("The interpreter could not start: %s\n", message.c_str());
    std::exit(EXIT_FAILURE);
}

void terminal_auto::openModules()
{
    Korvid::Script::openScriptModules(luaState, Korvid::Script::ModuleSet::Shell);
}

void terminal_auto::closeInterpreter()
{
    // Ends the watch while the interpreter it belongs to still exists.
    unwatch_script_calls(luaState);
    Korvid::LuaEventHandler::closeInterpreter(luaState);
}

void terminal_auto::addModuleLoader()
{
    add_module_loaders(luaState);
}

void terminal_auto::setHostGlobals()
{
    lua_State* L = luaState;
    // Both names start with the same function, so an error passed to "__customError" by pcall is
    // printed until a script sets a handler of its own.
    for (const char* name : {"debugPrint", "__customError"}) {
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, debugPrint, 1);
        lua_setglobal(L, name);
    }
    lua_pushcfunction(L, areSameCClass);
    lua_setglobal(L, "__are_same_c_class");
    lua_pushcfunction(L, className);
    lua_setglobal(L, "__class_name");
    // These hooks are static and belong to no single interpreter, which is why
    // reportHandlerOutcome compares the lua_State.
    Korvid::LuaEventHandler::reportOutcome = reportHandlerOutcome;
    Korvid::LuaEventHandler::messageHandler = markUnprintable;
}

void terminal_auto::requireClassLibrary()
{
    // The order matters: each module runs with what the earlier ones have defined, so the class
    // support comes first and the utilities last.
    lua_require("class");
    lua_require("Korvid");
    lua_require("KorvcoreClasses");
    lua_require_all("media/project_classes.txt");
    lua_require_all("media/physics2d_classes.txt");
    lua_require_all("media/UI_classes.txt");
    lua_require("defaults");
    lua_require("project_util");
}

void terminal_auto::lua_require(const char* name)
{
    // With script calls refused, the load is skipped as if it had succeeded; otherwise quitting
    // during the start could end as a failed start.
    if (script_calls_refused())
        return;
    const int status = protected_call(luaState, 0, 0, [name](lua_State* L) {
        load_library_module(L, name);
        return 0;
    });
    if (status != 0)
        endForFailedStart(lua_message(luaState, -1));
}

void terminal_auto::lua_require_all(const std::string& listPath)
{
    const std::string path = std::string(kClassLibraryMount) + "/" + listPath;
    PHYSFS_File* list = Korvid::ReadableFile::openArchived(path);
    // A list that cannot be opened is passed over, whereas a listed module that fails to load ends
    // the process.
    if (!list)
        return;
    // Starts with one empty name so that back() is valid. A separator opens a new name only after
    // a filled one, so "a\r\n\nb\n" gives "a", "b" and an empty last name, which the loop below
    // skips.
    std::vector<std::string> names(1);
    char byte;
    while (PHYSFS_readBytes(list, &byte, 1) == 1) {
        if (!isNameSeparator(byte))
            names.back() += byte;
        else if (!names.back().empty())
            names.emplace_back();
    }
    // Closed before any module runs, since a failing one exits the process from lua_require.
    PHYSFS_close(list);
    for (const std::string& name : names) {
        if (!name.empty())
            lua_require(name.c_str());
    }
}

bool terminal_auto::execute(const std::string& text, const std::string& source)
{
    lua_State* L = luaState;
    if (!L)
        return false;
    int status = loadText(L, text, source);
    // Kept because status is reused for the run; it decides whether the report says compiling or
    // running.
    const bool compiling = status != 0;
    if (!compiling)
        status = host_pcall(L, 0, 0);
    if (status == 0)
        return true;
    report_failure_on_stack(status, compiling);
    return false;
}

storedfunc* terminal_auto::compile(const std::string& text, const std::string& source)
{
    lua_State* L = luaState;
    if (!L)
        return nullptr;
    const int status = loadText(L, text, source);
    if (status != 0) {
        const std::string message = lua_message(L, -1);
        lua_pop(L, 1);
        if (enabled) {
            // The record is the bare message, without the "LUA ERROR: " that failed runs carry.
            report_failure(status, true, message, message);
        } else {
            Korvid::Logger::log("Error compiling: %s\n", message.c_str());
        }
        return nullptr;
    }
    return storeTop();
}

storedfunc* terminal_auto::funcFromStack(int index)
{
    lua_State* L = luaState;
    if (!L)
        return nullptr;
    // storeTop consumes the top value, so it is given a copy.
    lua_pushvalue(L, index);
    return storeTop();
}

storedfunc* terminal_auto::storeTop()
{
    // Constructing it takes the key and enters it in storedFunctions before the registry holds
    // anything.
    auto* stored = new storedfunc(this);
    const int key = stored->key;
    // Storing may need memory and so raise an error. The call takes the value off the stack,
    // leaving nothing on success and the error value on failure.
    const int status = protected_call(luaState, 1, 0, [key](lua_State* L) {
        lua_rawseti(L, LUA_REGISTRYINDEX, key);
        return 0;
    });
    if (status == 0)
        return stored;
    // Reported before the delete, because this pops the error value, and the destructor then makes
    // a protected call of its own to clear the key.
    report_failure_on_stack(status, false);
    delete stored;
    return nullptr;
}

void terminal_auto::inject_global(const char* name, const char* value)
{
    // lua_pushstring copies the text, so `value` need only last for this call.
    setGlobal(name, [value](lua_State* L) { lua_pushstring(L, value); });
}

void terminal_auto::inject_global(const char* name, double value)
{
    setGlobal(name, [value](lua_State* L) { lua_pushnumber(L, value); });
}

void terminal_auto::inject_global(const char* name, int value)
{
    setGlobal(name, [value](lua_State* L) { lua_pushnumber(L, value); });
}

void terminal_auto::inject_global(const char* name, bool value)
{
    setGlobal(name, [value](lua_State* L) { lua_pushboolean(L, value); });
}

template <class Push>
void terminal_auto::setGlobal(const char* name, Push push)
{
    // `push` is held by reference, which suffices because the protected call is over before
    // setGlobal returns.
    const int status = protected_call(luaState, 0, 0, [name, &push](lua_State* L) {
        push(L);
        lua_setglobal(L, name);
        return 0;
    });
    if (status != 0)
        report_failure_on_stack(status, false);
}

void terminal_auto::report_failure_on_stack(int status, bool compiling)
{
    // Copied before the pop, after which Lua may collect the string.
    const std::string message = lua_message(luaState, -1);
    lua_pop(luaState, 1);
    report_failure(status, compiling, message, "LUA ERROR: " + message);
}

void terminal_auto::report_failure(int status, bool compiling, const std::string& message, const std::string& record)
{
    // The status line is for debug mode only; the record is written in either mode.
    if (enabled)
        print_errorcode(status, compiling);
    print_error(message, record);
}

void terminal_auto::report_repeating_failure(int status, const std::string& message, Korvid::EventHandler* handler)
{
    // Ends stale streaks first, so that a stored function's message coming back after a pause is
    // shown as new instead of counted.
    endRepeats();
    const auto found = repetitions.find({handler, message});
    if (found == repetitions.end()) {
        // The first failure is shown in full and counts as no repeat. Raised in 25 frames running,
        // it has 24 repeats: a count is written at 10, and "24 times" when it stops.
        repetitions.emplace(repetition_key{handler, message}, repetition{ticks, 0, 0});
        // Lets handlerEnded close the counts if the handler goes away before it runs without
        // failing.
        failingHandlers.watch(handler);
        report_failure(status, false, message, "LUA ERROR: " + message);
        return;
    }
    repetition& again = found->second;
    again.lastFrame = ticks;
    if (isRepeatMilestone(++again.repeats)) {
        reportRepeats(message, again.repeats);
        again.written = again.repeats;
    }
}

void terminal_auto::endRepeats()
{
    // A streak without a handler survives the frame after its last failure, as it may still be
    // raised in that frame: last raised in frame 7, it is kept in 8 and ended in 9.
    for (auto entry = repetitions.begin(); entry != repetitions.end();) {
        // A handler's failures are counted until it runs without them.
        if (entry->first.first || entry->second.lastFrame >= ticks - 1) {
            ++entry;
            continue;
        }
        reportUnwritten(entry->first, entry->second);
        entry = repetitions.erase(entry);
    }
}

void terminal_auto::end_repeats_of(Korvid::EventHandler* handler)
{
    // Called after every run that did not fail, so a handler without counted failures leaves here,
    // before any search of the map.
    if (!failingHandlers.watches(handler))
        return;
    failingHandlers.unwatch(handler);
    handlerEnded(handler);
}

void terminal_auto::handlerEnded(Korvid::EventHandler* handler)
{
    // The map is ordered by handler and then by message, and the empty text sorts before all
    // others. This finds the handler's first entry, and the rest follow it directly.
    auto entry = repetitions.lower_bound({handler, std::string()});
    while (entry != repetitions.end() && entry->first.first == handler) {
        reportUnwritten(entry->first, entry->second);
        entry = repetitions.erase(entry);
    }
}

void terminal_auto::reportUnwritten(const repetition_key& key, const repetition& streak)
{
    // Nothing is written for a failure raised once (0 and 0) or one that stopped at a milestone
    // (10 and 10); 24 repeats with 10 written give a last count.
    if (streak.repeats > streak.written)
        reportRepeats(key.second, streak.repeats);
}

void terminal_auto::reportRepeats(const std::string& message, long repeats)
{
    const std::string count = repeats == 1 ? "once" : std::to_string(repeats) + " times";
    print_error("LUA ERROR repeated " + count + ": " + message);
}
