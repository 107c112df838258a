/*
 * Counts additions per 64-bit key by linear probing; a run past the limit sets a flag for good,
 * after which counts read as the maximum and additions are dropped.
 */
#include "flatcounts.h"

#include <limits>

uint32_t FlatCounts::count(uint64_t key)
{
    const size_t slot = slotOf(key);
    return probesExceeded ? std::numeric_limits<uint32_t>::max() : slots[slot].count;
}

void FlatCounts::add(uint64_t key)
{
    const size_t slot = slotOf(key);
    // Tested after the lookup, which may itself have set the flag.
    if (probesExceeded)
        return;
    Slot& counted = slots[slot];
    if (counted.count++ != 0)
        return;
    counted.key = key;
    // The 33rd distinct key doubles 64 slots to 128, so probing can end at an empty slot.
    if (++used * 2 > slots.size())
        grow();
}

// The key's upper bits after a multiplication that spreads every bit of it over them.
size_t FlatCounts::home(uint64_t key) const
{
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15) >> (64 - bits));
}

size_t FlatCounts::slotOf(uint64_t key)
{
    const size_t mask = slots.size() - 1;
    size_t slot = home(key);
    for (size_t run = 0; slots[slot].count != 0 && slots[slot].key != key; ++run, slot = (slot + 1) & mask) {
        ++probed;
        if (run == PROBE_LIMIT) {
            probesExceeded = true;
            break;
        }
    }
    return slot;
}

void FlatCounts::grow()
{
    std::vector<Slot> old(slots.size() * 2, Slot{0, 0});
    old.swap(slots);
    // Must precede home(), whose shift has to match the new size.
    ++bits;
    const size_t mask = slots.size() - 1;
    for (const Slot& counted : old) {
        if (counted.count == 0)
            continue;
        size_t slot = home(counted.key);
        while (slots[slot].count != 0)
            slot = (slot + 1) & mask;
        slots[slot] = counted;
    }
}
