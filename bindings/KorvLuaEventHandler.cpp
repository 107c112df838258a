#include "KorvLuaEventHandler.h"

#include "KorvDeferredDeletion.h"
#include "KorvEvent.h"
#include "KorvLogger.h"
#include "KorvRegistryTable.h"
#include "KorvScriptHandle.h"
#include "KorvScriptRecords.h"
#include "KorvWatched.h"
#include "KorvcoreClasses.h"
#include "activity_record.h"
#include "protected_call.h"
#include "script_interrupt.h"

#include <new>
#include <utility>

namespace Korvid {

namespace {

// The registry key of the main state; its address is the key.
const char mainStateKey = 0;
// The registry key of the weak table of handle environments by handler; its address is the key.
const char environmentsKey = 0;
// The registry key of the keepers' metatable; its address is the key.
const char keeperTableKey = 0;

// The places in the table that is a handler's handle's environment.
constexpr int objectSlot = 1;
constexpr int handleSlot = 2;
constexpr int keeperSlot = 3;

// Pushes the table of handle environments by handler address, made on first use: its values
// are weak, as the handles and keepers hold them.
void pushEnvironments(lua_State* L)
{
    Script::pushRegistryTable(L, &environmentsKey, [](lua_State* L) {
        lua_newtable(L);
        lua_createtable(L, 0, 2);
        lua_pushliteral(L, "v");
        lua_setfield(L, -2, "__mode");
        Script::protectMetatable(L);
        lua_setmetatable(L, -2);
    });
}

// Pushes the environment of the handler's handle, or nil once it was collected.
void pushEnvironment(lua_State* L, const LuaEventHandler* handler)
{
    pushEnvironments(L);
    lua_pushlightuserdata(L, const_cast<LuaEventHandler*>(handler));
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

struct Delivery {
    LuaEventHandler* handler;
    Event* event;
};

// Runs inside lua_cpcall, so nothing of it can unwind into the dispatcher.
int deliver(lua_State* L)
{
    const Delivery* delivery = static_cast<const Delivery*>(lua_touserdata(L, 1));
    lua_getglobal(L, "__handleEvent");
    pushEnvironment(L, delivery->handler);
    if (lua_istable(L, -1))
        lua_rawgeti(L, -1, objectSlot);
    else
        lua_pushnil(L);
    lua_remove(L, -2);
    Script::pushBorrowed(L, Script::toWord(delivery->event), &Script::scriptClass<Event>);
    if (!LuaEventHandler::messageHandler) {
        lua_call(L, 2, 0);
        return 0;
    }
    lua_pushcfunction(L, LuaEventHandler::messageHandler);
    lua_insert(L, -4);
    // What the handler made of the error leaves the protected call of the delivery.
    if (lua_pcall(L, 2, 0, lua_gettop(L) - 3) != 0)
        lua_error(L);
    return 0;
}

// Pushes the metatable of keepers, made on first use.
void pushKeeperTable(lua_State* L, lua_CFunction collected)
{
    Script::pushRegistryTable(L, &keeperTableKey, [collected](lua_State* L) {
        lua_createtable(L, 0, 2);
        lua_pushcfunction(L, collected);
        lua_setfield(L, -2, "__gc");
        Script::protectMetatable(L);
    });
}

} // namespace

// What the engine keeps for a userdata that keeps the environment of a handler's handle; the
// handler and it point at each other until either goes. The userdata holds its address (null once
// given back); the record lives among the interpreter's ScriptRecords, so that the handler never
// points into a userdata freed without its finalizer.
struct LuaEventHandler::Keeper {
    LuaEventHandler* handler;

    // A keeper whose finalizer never ran, as the interpreter closes: its handler hears nothing
    // from then on.
    static void orphaned(void* record)
    {
        if (LuaEventHandler* handler = static_cast<Keeper*>(record)->handler)
            handler->forgetInterpreter();
    }
};

static_assert(sizeof(LuaEventHandler*) <= Script::ScriptRecords::recordSize, "a keeper fits a record");

void (*LuaEventHandler::reportOutcome)(
    LuaEventHandler* handler, lua_State* L, int status) = LuaEventHandler::logFailure;
int (*LuaEventHandler::messageHandler)(lua_State* L) = nullptr;

void LuaEventHandler::logFailure(LuaEventHandler*, lua_State* L, int status)
{
    if (status == 0)
        return;
    Logger::log("Error in an event handler: %s\n", lua_text(L, -1, "(no message)").c_str());
}

LuaEventHandler::LuaEventHandler(lua_State* mainState)
    : luaState(mainState)
{
}

LuaEventHandler::~LuaEventHandler()
{
    if (registeredReference && reachesInterpreter())
        release(luaState, registeredReference);
    if (!keeper)
        return;
    keeper->handler = nullptr;
    if (keeperReference && !Script::isClosing(luaState))
        release(luaState, keeperReference);
}

void LuaEventHandler::release(lua_State* L, int reference)
{
    // luaL_unref may grow the registry (its list of free references), which may fail.
    if (protected_call(L, 0, 0,
            [reference](lua_State* L) {
                luaL_unref(L, LUA_REGISTRYINDEX, reference);
                return 0;
            })
        != 0)
        lua_pop(L, 1);
}

bool LuaEventHandler::reachesInterpreter() const
{
    return luaState && !Script::isClosing(luaState);
}

void LuaEventHandler::registrationChanged(bool registered)
{
    if (!reachesInterpreter() || registered == (registeredReference != 0))
        return;
    lua_State* L = luaState;
    if (!registered) {
        release(L, std::exchange(registeredReference, 0));
        return;
    }
    // The dispatcher registering it is in the middle of its work: nothing may raise here. A
    // registration whose holding failed (a finalizer's error, no memory) holds nothing, as one
    // whose handle and object went before it, and the failure is logged.
    int reference = 0;
    const int status = protected_call(L, 0, 0, [this, &reference](lua_State* L) {
        pushEnvironment(L, this);
        // luaL_ref takes no nil.
        if (!lua_isnil(L, -1))
            reference = luaL_ref(L, LUA_REGISTRYINDEX);
        return 0;
    });
    registeredReference = reference;
    if (status == 0)
        return;
    Logger::log(
        "A registered event handler holds nothing of its script object: %s\n", lua_text(L, -1, "(no message)").c_str());
    lua_pop(L, 1);
}

void LuaEventHandler::bindScriptObject(lua_State* L, int object, int handle)
{
    lua_createtable(L, 3, 0);
    lua_pushvalue(L, object);
    lua_rawseti(L, -2, objectSlot);
    lua_pushvalue(L, handle);
    lua_rawseti(L, -2, handleSlot);
    pushKeeper(L, lua_gettop(L));
    lua_rawseti(L, -2, keeperSlot);
    lua_pushvalue(L, -1);
    lua_setfenv(L, handle);
    pushEnvironments(L);
    lua_pushlightuserdata(L, this);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);
}

void LuaEventHandler::forgetInterpreter()
{
    keeper = nullptr;
    keeperReference = 0;
    luaState = nullptr;
}

void LuaEventHandler::pushKeeper(lua_State* L, int environment)
{
    // The records are older than the keeper (see ScriptRecords).
    Script::ScriptRecords& records = Script::ScriptRecords::of(L);
    auto** box = static_cast<Keeper**>(lua_newuserdata(L, sizeof(Keeper*)));
    *box = nullptr;
    void* record = records.take(Keeper::orphaned);
    if (!record)
        luaL_error(L, "not enough memory");
    *box = keeper = new (record) Keeper{this};
    pushKeeperTable(L, keeperCollected);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, environment);
    lua_setfenv(L, -2);
}

// A keeper goes with the handle whose environment holds it, or with the interpreter; the one in
// the registry also once its handler was deleted, which told it.
int LuaEventHandler::keeperCollected(lua_State* L)
{
    auto** box = static_cast<Keeper**>(lua_touserdata(L, 1));
    Keeper* collected = box ? std::exchange(*box, nullptr) : nullptr;
    if (!collected)
        return 0;
    LuaEventHandler* handler = collected->handler;
    Script::ScriptRecords::of(L).giveBack(collected);
    if (!handler)
        return 0;
    handler->keeper = nullptr;
    handler->keeperReference = 0;
    if (Script::isClosing(L)) {
        handler->forgetInterpreter();
        return 0;
    }
    lua_getfenv(L, 1);
    lua_rawgeti(L, -1, handleSlot);
    const Script::ScriptHandle* handle = Script::toHandle(L, -1);
    lua_pop(L, 1);
    // Collected in the same cycle, a handle that still owns the handler deletes it.
    if (handle && handle->owned && handle->word == Script::toWord<EventHandler>(handler)
        && handle->scriptClass->whenCollected == Script::WhenCollected::Deleted)
        return 0;
    handler->pushKeeper(L, lua_gettop(L));
    handler->keeperReference = luaL_ref(L, LUA_REGISTRYINDEX);
    return 0;
}

void LuaEventHandler::handleEvent(Event* event)
{
    // The script may delete this handler while it runs: only locals after the call.
    lua_State* L = luaState;
    if (!L || Script::isClosing(L) || script_calls_refused())
        return;
    const int height = lua_gettop(L);
    Delivery delivery{this, event};
    const Watched<LuaEventHandler> self(this);
    const DeferredDeletion::ScriptCall call;
    const activity_guard running("running", "a script's event handler");
    const interruptible_call interruptible(L);
    const int status = lua_cpcall(L, deliver, &delivery);
    if (reportOutcome)
        reportOutcome(self.get(), L, status);
    lua_settop(L, height);
}

void LuaEventHandler::closeInterpreter(lua_State* L)
{
    const void* closingBefore = Script::closingRegistry;
    Script::closingRegistry = lua_topointer(L, LUA_REGISTRYINDEX);
    lua_close(L);
    Script::closingRegistry = closingBefore;
}

void LuaEventHandler::rememberMainState(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&mainStateKey));
    if (lua_pushthread(L)) {
        lua_rawset(L, LUA_REGISTRYINDEX);
        return;
    }
    lua_pop(L, 2);
}

lua_State* LuaEventHandler::mainStateOf(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&mainStateKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_State* mainState = lua_tothread(L, -1);
    lua_pop(L, 1);
    return mainState ? mainState : L;
}

} // namespace Korvid
