#pragma once

#include "internedstrings.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// What making a tree's strings and table keys costs the interpreter, counted in the order it
// makes them. Strings cost what InternedStrings counts. The keys of a table sit in chains by main
// position among its nodes, the power of two at or above the keys it is made with room for; each
// new key walks its chain. Names that share a chain, such as names of one length that differ only
// in bytes Lua's hash skips, cost time growing with the square of their number: a game that made
// them paid that too, names made to share one chain cost far more. The count takes time and
// memory linear in the number of strings and keys, whatever they are.
class KeyChains {
public:
    // A string that is made or looked up, the texts of keys among them. The text must outlast
    // the count.
    void addString(std::string_view text);
    // Starts the keys of a new table made with room for its `room` keys besides its list part;
    // its keys, and the tables nested in it, come before it ends.
    void startTable(size_t room);
    void addKey(std::string_view key);
    void addKey(double key);
    void endTable();

    // Whether the steps along chains stay within an allowance for any count plus one for each
    // string and key, so that making them all takes time linear in their number.
    bool shortEnough() const;
    // Whether so few strings and keys stay within the allowance however they fall, so that
    // they need no count.
    static constexpr bool fewEnough(size_t pieces) { return pieces <= FEW_PIECES; }

    // The slots the count probed to tell strings apart: its own work.
    size_t probes() const { return strings.probes(); }

    // Steps allowed for any count: about a twentieth of a second of the interpreter's walking.
    static constexpr size_t STEP_ALLOWANCE = size_t(1) << 24;
    // Steps allowed for each string and key. 100,000 paths that differ in a counter of which
    // Lua's hash samples two digits take about 500 a piece; names made to share one chain pass
    // it from a few thousand on.
    static constexpr size_t STEPS_PER_PIECE = 1024;
    // No arrangement of this many strings and keys takes more steps than the allowance for any
    // count: each walks past fewer than that many others.
    static constexpr size_t FEW_PIECES = 4096;
    static_assert(FEW_PIECES * FEW_PIECES <= STEP_ALLOWANCE);

    // Tables of at most this many keys are not counted: their steps are taken at their most,
    // whatever their room.
    static constexpr size_t SMALL_TABLE = 16;

private:
    struct OpenTable {
        // The table's nodes; 0 for a small table.
        size_t nodes;
        size_t keys;
        // Where its counts of keys by main position start in keysAt.
        size_t firstCount;
    };
    void place(uint32_t position);

    InternedStrings strings;
    // The tables started and not ended, the innermost last.
    std::vector<OpenTable> open;
    // The keys at each main position of the open tables that are counted, the innermost last.
    std::vector<uint32_t> keysAt;
    size_t steps = 0;
    size_t pieces = 0;
};
