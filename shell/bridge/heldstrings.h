#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The strings an interpreter holds as a count of a load begins, by the chains of its table of
// strings: what a load's new strings walk past besides each other.
class HeldStrings {
public:
    struct Held {
        // Lua 5.1's hash of the string.
        uint32_t hash;
        // Valid until the interpreter runs again.
        std::string_view text;
    };

    virtual ~HeldStrings() = default;

    // The chains of the table: a power of two, 32 at least.
    virtual uint32_t chains() const = 0;
    // The strings in the table.
    virtual uint32_t count() const = 0;
    // Appends the strings of the chain (below chains()), from its head.
    virtual void read(uint32_t chain, std::vector<Held>& into) const = 0;
};
