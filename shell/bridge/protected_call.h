#pragma once

struct lua_State;

// Work on the interpreter that a C++ frame holding destructors asks for: it runs inside a
// protected call, so an error raised during it (a finalizer's, run by the collector that any
// allocation may start, or a failed allocation) ends the work and not the frame. The call is
// entered without allocating anything first.
struct ProtectedWork {
    // Runs with the value given (or nothing) at stack index 1 and answers how many results it
    // left on top, as a C function does. Holds no object with a destructor while it calls the
    // interpreter; a std::bad_alloc it throws becomes the error "not enough memory".
    int (*run)(lua_State* L, void* context);
    void* context;
};

// Runs the work, given a copy of the value at `valueIndex` (0 for none). Answers the status of
// the protected call: 0 with `results` of the work's results pushed (nil for those it left
// out), or the error status with the error object pushed, which the caller raises again
// (lua_error) once its frame holds nothing to destroy.
int run_protected(lua_State* L, const ProtectedWork& work, int valueIndex, int results);
