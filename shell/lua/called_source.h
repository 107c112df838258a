#pragma once

#include <lua.hpp>

struct kept_source_name;

// The short name of a called function's source ("media/game/onUpdate.lua", as lua_Debug's
// short_src names it), for as long as the call runs. The names of the watched interpreter's
// functions called lately are kept with the functions themselves (held in the registry, so that
// no other function takes their address while kept): naming one of them again costs a pointer
// comparison. A kept name is not replaced while a call holds it. Main thread.
class called_source {
public:
    // Names the function at the stack index of L.
    called_source(lua_State* L, int function);
    ~called_source();
    called_source(const called_source&) = delete;
    called_source& operator=(const called_source&) = delete;

    const char* name() const { return text; }

    // Forgets the names kept for L, before it closes.
    static void forget(lua_State* L);

private:
    // Names the function in `own`, and keeps the name when a slot is free.
    bool keep(lua_State* L, int function);

    kept_source_name* kept = nullptr;
    const char* text;
    // The name of a function not kept.
    lua_Debug own;
};
