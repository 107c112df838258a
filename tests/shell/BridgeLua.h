#pragma once

#include <lua.hpp>

#include <string>

namespace KorvTest {

// Sets the global table `bridge` holding the script bridge's operations that take the
// interpreter, called as scripts call them: bridge:operation(arguments).
void openBridgeMethods(lua_State* L);

// An interpreter with the standard libraries, Korvcore (global `K`) and `bridge`.
class BridgeLua {
public:
    // The interpreter allocates through `allocator` when one is given.
    explicit BridgeLua(lua_Alloc allocator = nullptr, void* allocatorData = nullptr);
    ~BridgeLua();
    BridgeLua(const BridgeLua&) = delete;
    BridgeLua& operator=(const BridgeLua&) = delete;

    // Runs a chunk; "" on success, else the error message.
    std::string run(const std::string& code);
    // The value of the expression as text (tostring), or the error message.
    std::string eval(const std::string& expression);

    lua_State* L;

private:
    // Runs the chunk; "" on success without results, else the one result or the error.
    std::string call(const std::string& code, int results);
};

} // namespace KorvTest
