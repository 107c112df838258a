#pragma once

#include <lua.hpp>

#include <functional>
#include <string>
#include <vector>

namespace KorvTest {

// An interpreter opened as the game shell's Lua host opens it: the standard libraries, then
// the script modules Korvcore, Project, Physics2D and UI. `K` is the global Korvcore;
// `borrowed(handle)` tells whether a handle carries no named handle table.
class LuaTestState {
public:
    LuaTestState();
    ~LuaTestState();
    LuaTestState(const LuaTestState&) = delete;
    LuaTestState& operator=(const LuaTestState&) = delete;

    // Runs a chunk; gives "" on success, else the error message.
    std::string run(const std::string& code);
    // The error that running the chunk raises, from "bad argument" on when it has one; fails
    // the test when the chunk succeeds.
    std::string errorOf(const std::string& code);
    // Evaluates `expression`: "ok" when it equals `expected` (numbers within 1e-4), else what
    // it gave, as text.
    std::string compare(const std::string& expression, const std::string& expected);
    double number(const std::string& expression);

    // An expression and the value it must equal, for `expectAll`.
    struct Case {
        std::string expression;
        std::string expected;
    };
    // Compares every case, failing the test once per case that differs.
    void expectAll(const std::vector<Case>& cases);

    // The word of the handle that `expression` gives.
    void* wordOf(const std::string& expression);

    // Makes the global `name` a function that runs `action`, which must outlive the state.
    void define(const char* name, const std::function<void()>& action);

    lua_State* L;

private:
    // Pushes the value of `expression`; on an error fails the test and pushes nothing.
    bool pushValueOf(const std::string& expression);
};

} // namespace KorvTest
