#pragma once

#include "heldstrings.h"

struct lua_State;

// The table of strings of L's interpreter, read in place where Lua 5.1.5 keeps it. Whether the
// interpreter lays it out so is checked once in a process, on the strings the first table read
// holds: each must be a string in the chain of its hash, which its bytes must give again.
// Where it does not match, the view holds nothing, as a new interpreter's table of 32 chains.
// Nothing is read from the interpreter but its table, and nothing written.
class LuaStringTable final : public HeldStrings {
public:
    explicit LuaStringTable(lua_State* L);

    // Whether the view shows the interpreter's table.
    bool readable() const { return heads != nullptr; }

    uint32_t chains() const override { return size; }
    uint32_t count() const override { return used; }
    void read(uint32_t chain, std::vector<Held>& into) const override;

private:
    // The interpreter's chains, each a list of strings linked from its head.
    const void* const* heads = nullptr;
    uint32_t size = 32;
    uint32_t used = 0;
};
