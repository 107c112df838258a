#pragma once

#include "KorvEventHandler.h"

struct lua_State;

namespace Korvid {

// Forwards every event it receives to the script global "__handleEvent" with the script
// object it stands for and a borrowed handle of the event, in a protected call whose errors
// go to `reportFailure`. It delivers on the interpreter's main state, whichever state created
// it, and gives its registry reference back when deleted. A delivery is a script call of the
// engine: what the script deletes meanwhile waits for the hub's next update (DeferredDeletion).
class LuaEventHandler : public EventHandler {
public:
    // Told of every error a delivery raised, with the interpreter's status; the error value
    // is on top of L's stack. The dispatcher goes on to its other handlers afterwards. The
    // host sets it; by default it is logFailure.
    static void (*reportFailure)(lua_State* L, int status);
    // Writes the message to the Logger.
    static void logFailure(lua_State* L, int status);

    // Takes over `scriptRef`, a reference in the registry of `mainState`.
    LuaEventHandler(lua_State* mainState, int scriptRef);
    ~LuaEventHandler() override;

    LuaEventHandler(const LuaEventHandler&) = delete;
    LuaEventHandler& operator=(const LuaEventHandler&) = delete;

    void handleEvent(Event* event) override;

    // Closes the interpreter of main state L. Its handlers hear nothing from then on: the
    // objects its collectors delete announce their ends while it closes, and a handle a script
    // made then would never be collected, so it would stay linked to a living object.
    static void closeInterpreter(lua_State* L);
    // Records L as the main state of its interpreter when it is; the module opening calls it.
    static void rememberMainState(lua_State* L);
    // The main state of L's interpreter, or L when none was recorded.
    static lua_State* mainStateOf(lua_State* L);

    int scriptRef;
    lua_State* luaState;
};

} // namespace Korvid
