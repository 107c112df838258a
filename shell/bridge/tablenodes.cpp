#include "tablenodes.h"

#include "chaincosts.h"

TableNodes::TableNodes(size_t room)
    : keysOf(ChainCosts::powerOfTwoAtLeast(room), 0)
    , chainOf(keysOf.size(), 0)
    , lastFree(keysOf.size())
{
}

size_t TableNodes::place(size_t position)
{
    const auto mark = static_cast<uint32_t>(position + 1);
    uint32_t& holder = keysOf[position];
    const uint32_t held = holder;
    ++chainOf[position];
    if (held == 0) {
        holder = mark;
        return 1;
    }
    const size_t other = held - 1;
    // A chain of the same main position ends with the new key; one of another is walked to the
    // key that moves, whose chain counts as many nodes at most.
    const size_t visited = 1 + chainOf[other] - (other == position ? 1 : 0);
    const size_t free = takeFreeNode();
    if (free < keysOf.size()) {
        keysOf[free] = other == position ? mark : held;
        holder = mark;
    }
    return visited;
}

size_t TableNodes::takeFreeNode()
{
    while (lastFree > 0) {
        if (keysOf[--lastFree] == 0)
            return lastFree;
    }
    return keysOf.size();
}
