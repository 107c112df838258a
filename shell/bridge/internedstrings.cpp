#include "internedstrings.h"

#include <algorithm>
#include <cstring>

uint32_t InternedStrings::luaHash(std::string_view text)
{
    auto hash = static_cast<uint32_t>(text.size());
    const size_t step = (text.size() >> 5) + 1;
    for (size_t left = text.size(); left >= step; left -= step)
        hash ^= (hash << 5) + (hash >> 2) + static_cast<unsigned char>(text[left - 1]);
    return hash;
}

// A string shorter than a word gives its bytes and length as one word, which the steps after
// turn into the hash one to one.
uint64_t InternedStrings::strongHash(std::string_view text)
{
    constexpr uint64_t MULTIPLIER = 0x9E3779B97F4A7C15;
    const size_t size = text.size();
    uint64_t word = 0;
    if (size < sizeof word) {
        std::memcpy(&word, text.data(), size);
        word |= uint64_t{size} << 56;
    } else {
        word = size;
        for (size_t at = 0; at < size; at += sizeof word) {
            uint64_t next;
            // The last word ends with the text, overlapping the one before.
            std::memcpy(&next, text.data() + std::min(at, size - sizeof next), sizeof next);
            word = (word ^ next) * MULTIPLIER;
            word ^= word >> 29;
        }
    }
    const uint64_t hash = word * MULTIPLIER;
    return hash ^ (hash >> 32);
}

InternedStrings::Interned InternedStrings::intern(std::string_view text)
{
    const uint32_t hash = luaHash(text);
    if (probesExceeded)
        return {hash, 0};
    const uint64_t strong = strongHash(text);
    const size_t slot = slotOf(text, strong);
    uint32_t& chainSize = chainSizes[hash & (chainSizes.size() - 1)];
    const Interned interned{hash, chainSize};
    if (slots[slot] == 0 && !probesExceeded) {
        known.push_back({text, strong, hash});
        slots[slot] = static_cast<uint32_t>(known.size());
        ++chainSize;
        // The interpreter doubles its chains once it holds more strings than chains.
        if (known.size() > chainSizes.size())
            growChains();
        if (known.size() * 2 > slots.size())
            growSlots();
    }
    return interned;
}

size_t InternedStrings::slotOf(std::string_view text, uint64_t strong)
{
    const size_t mask = slots.size() - 1;
    size_t slot = strong & mask;
    for (size_t run = 0; slots[slot] != 0; ++run, slot = (slot + 1) & mask) {
        ++probed;
        const Known& candidate = known[slots[slot] - 1];
        if (candidate.strong == strong && (text.size() < sizeof strong || candidate.text == text))
            return slot;
        if (run == PROBE_LIMIT) {
            probesExceeded = true;
            return slot;
        }
    }
    return slot;
}

void InternedStrings::growSlots()
{
    std::vector<uint32_t> grown(slots.size() * 2, 0);
    const size_t mask = grown.size() - 1;
    for (size_t index = 0; index < known.size(); ++index) {
        size_t slot = known[index].strong & mask;
        while (grown[slot] != 0)
            slot = (slot + 1) & mask;
        grown[slot] = static_cast<uint32_t>(index + 1);
    }
    slots.swap(grown);
}

void InternedStrings::growChains()
{
    chainSizes.assign(chainSizes.size() * 2, 0);
    const size_t mask = chainSizes.size() - 1;
    for (const Known& string : known)
        ++chainSizes[string.hash & mask];
}
