#pragma once

#include <lua.hpp>

#include <string>
#include <type_traits>

// The engine's way into the interpreter from C++. In Lua 5.1 any call that allocates can raise:
// the collector it starts runs finalizers, whose errors propagate from wherever it ran, and memory
// can run out. Such an error longjmps past C++ destructors, so none may leave a call that the
// engine makes from a frame holding a destructor, a walk, a guard or a link: the engine's work on
// the interpreter runs inside protected_call, and reads error values with lua_text.

// A piece of protected work: `run(L, work)` answers the count of results it leaves.
struct protected_job {
    int (*run)(lua_State* L, void* work);
    void* work;
};

// Runs the job in protected mode with the `argumentCount` values on top of L's stack as its
// values 1..argumentCount; its `resultCount` results replace them (as lua_pcall adjusts them).
// Entering allocates nothing (the function that runs jobs is kept in the registry, made under
// lua_cpcall on first use), so nothing raises outside protection. Answers the interpreter's
// status; on failure the error value replaces the arguments. The job's own frames are skipped
// by an error: they hold no destructor while they call the interpreter. A std::bad_alloc the job
// throws fails it with "not enough memory".
int run_protected(lua_State* L, int argumentCount, int resultCount, const protected_job& job);

// run_protected with `work(L)` as the job.
template <class Work>
int protected_call(lua_State* L, int argumentCount, int resultCount, Work&& work)
{
    using Job = std::remove_reference_t<Work>;
    const protected_job job{[](lua_State* L, void* work) -> int { return (*static_cast<Job*>(work))(L); },
        const_cast<std::remove_const_t<Job>*>(&work)};
    return run_protected(L, argumentCount, resultCount, job);
}

// Pushes the C function, kept in the registry from its first push on: a later push allocates
// nothing and cannot raise. Answers 0, or the status of a failed first push, whose error value
// is pushed in its place.
int push_kept_function(lua_State* L, lua_CFunction function);

// The text of the value at the index, read without calling into the interpreter (so it cannot
// raise): a string's bytes, a number as the interpreter writes it ("42", "0.5"), and
// `otherwise` for any other value.
std::string lua_text(lua_State* L, int index, const char* otherwise);
