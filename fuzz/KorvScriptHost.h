#pragma once

#include <cstdint>

struct lua_State;

namespace KorvFuzz {

// Where a program runs: an interpreter with the five script modules open, on a core of its own
// whose frames the program asks for. The host lives for one program, in its scratch folder.
class ScriptHost {
public:
    ScriptHost() = default;
    virtual ~ScriptHost() = default;
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    virtual lua_State* state() const = 0;
    // Advances the clock by the milliseconds and runs one frame, unless the program's frames
    // have already done the host's share of work (then nothing).
    virtual void frame(uint32_t milliseconds) = 0;
};

} // namespace KorvFuzz
