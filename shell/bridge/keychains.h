#pragma once

#include "internedstrings.h"
#include "tablenodes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// What making a tree's strings and table keys costs the interpreter (ChainCosts), counted in the
// order it makes them, from the strings it holds already. Strings cost what InternedStrings
// counts; a table's keys what TableNodes counts for a table made with room for them. Names that
// share a chain, such as names of one length that differ only in bytes Lua's hash skips, cost time
// growing with the square of their number, and with the bytes their compares read: a game that
// made them paid that too. One load may cost the allowance, whatever its size. The count takes
// time and memory linear in the strings and keys, and in the held strings of the chains they
// fall in.
class KeyChains {
public:
    // A count from the strings `held` shows, for a tree of at most `strings` strings and keys.
    KeyChains(const HeldStrings& held, size_t strings);

    // A string that is made or looked up, the texts of keys among them. The text must outlast
    // the count.
    void addString(std::string_view text);
    // Starts the keys of a new table made with room for its `room` keys besides its list part;
    // its keys, and the tables nested in it, come before it ends.
    void startTable(size_t room);
    void addKey(std::string_view key);
    void addKey(double key);
    void endTable();

    // What the strings and keys counted so far cost, at most ChainCosts::CEILING.
    uint64_t cost() const { return total; }
    // Whether they cost no more than the allowance of one load, and the model vouches for them.
    bool shortEnough() const;

    // The slots the count probed to tell strings apart: its own work.
    size_t probes() const { return strings.probes(); }

    // Tables of at most this many keys are not laid out: each key is counted as walking past every
    // key before it.
    static constexpr size_t SMALL_TABLE = 16;

private:
    struct OpenTable {
        size_t keys = 0;
        // Laid out for a table of more than SMALL_TABLE keys.
        std::optional<TableNodes> nodes;
    };
    void placeAt(size_t position);
    void charge(uint64_t cost);

    InternedStrings strings;
    // The tables started and not ended, the innermost last.
    std::vector<OpenTable> open;
    uint64_t total = 0;
};
