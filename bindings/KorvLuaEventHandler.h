#pragma once

#include "KorvEventHandler.h"

struct lua_State;

namespace Korvid {

// Forwards every event it receives to the script global "__handleEvent" with the script
// object it stands for and a borrowed handle of the event, in a protected call whose outcome
// goes to `reportOutcome`. It delivers on the interpreter's main state, whichever state created
// it. Its handle holds the script object (see bindScriptObject), and while a dispatcher has it
// registered the registry holds both: a handler registered inline hears every delivery
// whatever the script keeps. Registered nowhere, an object that holds the handle in turn, as
// `t.__ptr = EventHandler(t)` does, is collected with it once the script lets go of both, and
// the collector deletes the handler. A handler that outlives its handle (one the script opted
// out of collection) keeps its object itself until it is deleted, and hears nothing once its
// interpreter closed. A delivery is a script call of the engine: what the script deletes
// meanwhile waits for the hub's next update (DeferredDeletion), and a quit request interrupts
// it (interruptible_call); from a quit request on, it hears nothing (script_calls_refused).
class LuaEventHandler : public EventHandler {
public:
    // Told after every delivery with the handler (null when the delivery ended it) and the
    // interpreter's status: 0 when it ran without error, else the error value is on top of L's
    // stack. The dispatcher goes on to its other handlers afterwards. The host sets it; by
    // default it is logFailure.
    static void (*reportOutcome)(LuaEventHandler* handler, lua_State* L, int status);
    // Writes the message of a failure to the Logger.
    static void logFailure(LuaEventHandler* handler, lua_State* L, int status);
    // The message handler of the delivery's call (see lua_pcall), which may turn the error
    // value into the one reportOutcome is told of; the host sets it, by default none.
    static int (*messageHandler)(lua_State* L);

    explicit LuaEventHandler(lua_State* mainState);
    ~LuaEventHandler() override;

    LuaEventHandler(const LuaEventHandler&) = delete;
    LuaEventHandler& operator=(const LuaEventHandler&) = delete;

    void handleEvent(Event* event) override;

    // Makes the value at `object` the script object of this handler, held by its handle at
    // `handle`: the handle's environment keeps it, and a weak registry table lets deliveries
    // find that environment while it lives. A keeper in that environment learns when the handle
    // goes: if the handle leaves this handler alive, the registry keeps the object from then on.
    void bindScriptObject(lua_State* L, int object, int handle);

    // Closes the interpreter of main state L. Its finalizers still run script code then, but
    // what they would make is never collected: its entries refuse to run and its handlers hear
    // nothing from then on (see Script::isClosing).
    static void closeInterpreter(lua_State* L);
    // Records L as the main state of its interpreter when it is; the module opening calls it.
    static void rememberMainState(lua_State* L);
    // The main state of L's interpreter, or L when none was recorded.
    static lua_State* mainStateOf(lua_State* L);

    // Null once the interpreter closed.
    lua_State* luaState;

protected:
    // Holds the handle's environment (its handle and script object) in the registry while
    // registered, and lets it go once registered nowhere.
    void registrationChanged(bool registered) override;

private:
    struct Keeper;

    // Lets go of a reference of the registry, in a protected call.
    static void release(lua_State* L, int reference);
    // Whether the interpreter can still be reached: not closed, not closing.
    bool reachesInterpreter() const;
    // Lets go of the closed interpreter and of the keeper that went with it.
    void forgetInterpreter();

    // Pushes a new keeper of the script object whose environment is the table at `environment`.
    void pushKeeper(lua_State* L, int environment);
    // The collector entry of keepers.
    static int keeperCollected(lua_State* L);

    // The keeper of the script object: in the handle's environment, or once the handler outlived
    // its handle, in the registry under keeperReference (0 before).
    Keeper* keeper = nullptr;
    int keeperReference = 0;
    // The registry's reference of the handle's environment while registered, 0 otherwise.
    int registeredReference = 0;
};

} // namespace Korvid
