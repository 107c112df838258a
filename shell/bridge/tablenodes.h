#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The nodes of a Lua 5.1 table made with room for its keys, as new keys are set in it, counted
// without walking. A key goes to its main position's node when that is free. Where a key of the
// same main position holds it, the new key goes to the free node the table takes next (its last
// one below the nodes it took before) after the interpreter walked that main position's chain to
// its end; where a key of another main position holds it, the interpreter walks that key's chain
// to find it, moves it to the free node and puts the new key in its place. The counts are of each
// node's key and of each main position's keys.
class TableNodes {
public:
    // The nodes of a table with room for `room` keys: the power of two at or above it, one at
    // least.
    explicit TableNodes(size_t room);

    size_t count() const { return keysOf.size(); }
    // Sets a new key whose main position is `position` (below count()); answers the nodes the
    // interpreter visits. The table takes no more keys than its room.
    size_t place(size_t position);

private:
    size_t takeFreeNode();

    // The main position plus one of the key in each node; 0 for a free node.
    std::vector<uint32_t> keysOf;
    // The keys of each main position.
    std::vector<uint32_t> chainOf;
    // The free nodes are sought below this one.
    size_t lastFree;
};
