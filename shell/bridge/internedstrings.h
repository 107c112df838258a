#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The interpreter's table of strings as a tree's strings fill it. Lua 5.1 keeps each string once,
// in the chain of its hash (of a sample of the bytes of a long string) among as many chains as
// the power of two at or above the strings it holds, 32 at least; a new string walks its whole
// chain, a string made again walks at most as far. The model counts those steps without walking:
// it finds each string in a flat table by a strong hash of all its bytes and keeps how many
// strings each chain holds, so a string costs it a bounded number of probes whatever the
// strings are. Texts must outlast the model.
class InternedStrings {
public:
    // What making or finding one string takes.
    struct Interned {
        // Lua 5.1's hash of the string.
        uint32_t hash;
        // The steps along its chain, at most.
        size_t steps;
    };
    Interned intern(std::string_view text);

    // Whether some strings made the flat table probe further than any honest mix of strings
    // would: strings made for that, which the count cannot vouch for.
    bool overwhelmed() const { return probesExceeded; }
    // The slots probed so far, for a bound on the model's own work.
    size_t probes() const { return probed; }

    // Lua 5.1's hash of a string.
    static uint32_t luaHash(std::string_view text);
    // The hash of every byte by which the model finds a string: strings of one shape spread over
    // its table, and strings shorter than a word never share it.
    static uint64_t strongHash(std::string_view text);

    // The longest run of slots a lookup probes before the table counts as overwhelmed.
    static constexpr size_t PROBE_LIMIT = 256;

private:
    struct Known {
        std::string_view text;
        uint64_t strong;
        uint32_t hash;
    };

    // The slot holding the string, or the empty slot where it goes; the slot where the probes
    // stopped once they pass the limit.
    size_t slotOf(std::string_view text, uint64_t strong);
    void growSlots();
    void growChains();

    std::vector<Known> known;
    // Indexes into `known` plus one; 0 for an empty slot. Never more than half full.
    std::vector<uint32_t> slots = std::vector<uint32_t>(64, 0);
    // The strings in each chain of the interpreter's table.
    std::vector<uint32_t> chainSizes = std::vector<uint32_t>(32, 0);
    size_t probed = 0;
    bool probesExceeded = false;
};
