#include "KorvLuaEventHandler.h"

#include "KorvDeferredDeletion.h"
#include "KorvEvent.h"
#include "KorvLogger.h"
#include "KorvRegistryTable.h"
#include "KorvScriptHandle.h"
#include "KorvcoreClasses.h"
#include "script_interrupt.h"

namespace Korvid {

namespace {

// The registry key of the main state; its address is the key.
const char mainStateKey = 0;
// The registry key of the weak table of script objects by handler; its address is the key.
const char scriptObjectsKey = 0;
// The registry key of the keepers' metatable; its address is the key.
const char keeperTableKey = 0;

// The places in the table that is a handler's handle's environment.
constexpr int objectSlot = 1;
constexpr int handleSlot = 2;
constexpr int keeperSlot = 3;

// Pushes the table of script objects by handler address, made on first use: its values are
// weak, as the handles' environments hold them.
void pushScriptObjects(lua_State* L)
{
    Script::pushRegistryTable(L, &scriptObjectsKey, [](lua_State* L) {
        lua_newtable(L);
        lua_createtable(L, 0, 2);
        lua_pushliteral(L, "v");
        lua_setfield(L, -2, "__mode");
        Script::protectMetatable(L);
        lua_setmetatable(L, -2);
    });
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
    pushScriptObjects(L);
    lua_pushlightuserdata(L, delivery->handler);
    lua_rawget(L, -2);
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

// A userdata that keeps the environment of a handler's handle; the handler and it point at each
// other until either goes.
struct LuaEventHandler::Keeper {
    LuaEventHandler* handler;
};

void (*LuaEventHandler::reportFailure)(lua_State* L, int status) = LuaEventHandler::logFailure;
int (*LuaEventHandler::messageHandler)(lua_State* L) = nullptr;

void LuaEventHandler::logFailure(lua_State* L, int)
{
    const char* message = lua_tostring(L, -1);
    Logger::log("Error in an event handler: %s\n", message ? message : "(no message)");
}

LuaEventHandler::LuaEventHandler(lua_State* mainState)
    : luaState(mainState)
{
}

LuaEventHandler::~LuaEventHandler()
{
    if (!keeper)
        return;
    keeper->handler = nullptr;
    if (keeperReference && !Script::isClosing(luaState))
        luaL_unref(luaState, LUA_REGISTRYINDEX, keeperReference);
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
    lua_setfenv(L, handle);
    pushScriptObjects(L);
    lua_pushlightuserdata(L, this);
    lua_pushvalue(L, object);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

void LuaEventHandler::pushKeeper(lua_State* L, int environment)
{
    keeper = static_cast<Keeper*>(lua_newuserdata(L, sizeof(Keeper)));
    keeper->handler = this;
    pushKeeperTable(L, keeperCollected);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, environment);
    lua_setfenv(L, -2);
}

// A keeper goes with the handle whose environment holds it, or with the interpreter; the one in
// the registry also once its handler was deleted, which told it.
int LuaEventHandler::keeperCollected(lua_State* L)
{
    LuaEventHandler* handler = static_cast<Keeper*>(lua_touserdata(L, 1))->handler;
    if (!handler)
        return 0;
    handler->keeper = nullptr;
    handler->keeperReference = 0;
    if (Script::isClosing(L)) {
        handler->luaState = nullptr;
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
    if (!L || Script::isClosing(L))
        return;
    const int height = lua_gettop(L);
    Delivery delivery{this, event};
    const DeferredDeletion::ScriptCall call;
    const interruptible_call interruptible(L);
    const int status = lua_cpcall(L, deliver, &delivery);
    if (status != 0 && reportFailure)
        reportFailure(L, status);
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
