#pragma once

#include "heldstrings.h"
#include "sharedprefixes.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The interpreter's table of strings as a load's strings fill it, and what making or finding each
// costs the interpreter (ChainCosts). Lua 5.1 keeps each string once, in the chain of its hash (of
// a sample of the bytes of a long string) among the chains of its table, a power of two that
// doubles as the table comes to hold as many strings. A new string walks its whole chain, reading
// the bytes of each string of its length as far as they agree, and goes to the chain's head; a
// string found walks to itself. Its compares read from memory once the strings of its chain no
// longer fit the processor's cache. Strings keep their order in a chain until the table grows: one
// made since then lies behind the strings made in its chain after it, and the others found there
// since cost at most the steps to its last strings, one each.
//
// The model begins with the strings the interpreter holds, reading each chain of its table as the
// first of the load's strings falls in it, and counts without walking: it finds each string in a
// flat table by a strong hash of all its bytes, keeps how many strings each chain holds and
// bounds what compares read by SharedPrefixes, so that a string costs it a bounded number of
// probes and a pass over its bytes, whatever the strings are. Texts must outlast the model.
class InternedStrings {
public:
    // A model of the table `held` shows, for a load that makes or finds at most `strings` strings:
    // it tells chains apart as finely as twice as many chains would, and no finer.
    InternedStrings(const HeldStrings& held, size_t strings);

    // What making or finding one string takes.
    struct Interned {
        // Lua 5.1's hash of the string.
        uint32_t hash;
        // What the walk along its chain costs, at most.
        uint64_t cost;
    };
    Interned intern(std::string_view text);

    // Whether some strings made the model's own tables probe further than any honest mix of
    // strings would: strings made for that, which the model cannot vouch for.
    bool overwhelmed() const;
    // The slots probed so far, for a bound on the model's own work.
    size_t probes() const;

    // Lua 5.1's hash of a string.
    static uint32_t luaHash(std::string_view text);
    // The hash of every byte by which the model finds a string: strings of one shape spread over
    // its table, and strings shorter than a word never share it.
    static uint64_t strongHash(std::string_view text);

    // The longest run of slots a lookup probes before the model counts as overwhelmed.
    static constexpr size_t PROBE_LIMIT = 256;

private:
    struct Known {
        std::string_view text;
        uint64_t strong;
        uint32_t hash;
        // The table's size, as its growths count it, when the string was made (0 for one held) and
        // when it was last found.
        uint32_t madeAt;
        uint32_t foundAt;
        // The strings made in its chain since the table grew, itself the last.
        uint32_t madeBefore;
    };

    // Reads the held strings of the interpreter's chain where a string of the hash falls, once.
    void readHeld(uint32_t hash);
    uint64_t findingCost(Known& string, size_t chain);
    // What one byte a compare in the chain reads costs.
    uint64_t byteCost(size_t chain) const;
    // Grows the table as the interpreter does before it makes a string.
    void makeRoom();
    void add(const Known& string, size_t slot);
    // The slot holding the string, or the empty slot where it goes; the slot where the probes
    // stopped once they pass the limit.
    size_t slotOf(std::string_view text, uint64_t strong);
    void growSlots();
    void countChains();

    const HeldStrings& held;
    // The interpreter's chains and strings, as its table grows.
    uint64_t tableChains;
    uint64_t tableStrings;
    // The most chains the model tells apart.
    uint64_t finestChains;
    // The growths of the table, from 1.
    uint32_t growths = 1;
    // The strings in each chain, and since the table grew those made there and those found there
    // that were not; by the hash's lower bits, as many as the table's chains or the finest,
    // whichever are fewer.
    std::vector<uint32_t> chainSizes;
    // The bytes of the strings in each chain.
    std::vector<uint64_t> chainBytes;
    std::vector<uint32_t> madeIn;
    std::vector<uint32_t> foundIn;
    std::vector<Known> known;
    // Indexes into `known` plus one; 0 for an empty slot. Never more than half full.
    std::vector<uint32_t> slots = std::vector<uint32_t>(64, 0);
    // Whether each chain of the held table was read.
    std::vector<bool> chainsRead;
    std::vector<HeldStrings::Held> heldChain;
    SharedPrefixes prefixes;
    size_t probed = 0;
    bool probesExceeded = false;
};
