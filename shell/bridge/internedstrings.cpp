/*
 * Estimates what Lua's walks along the chains of its string table cost, without walking them.
 * intern() hashes a text as Lua does, reads in the strings already held in that chain, then looks
 * the text up in a flat table by a second hash. A known text is priced by findingCost(), a new one
 * by its whole chain before it is added. Chain totals follow the modelled table as it grows, and
 * the counts of strings made and found start again at each growth. Past a probe limit intern()
 * answers a cost of 0, so a caller must ask overwhelmed() before relying on it.
 */
#include "internedstrings.h"

#include "chaincosts.h"

#include <algorithm>
#include <cstring>

uint32_t InternedStrings::luaHash(std::string_view text)
{
    auto hash = static_cast<uint32_t>(text.size());
    // Below 32 bytes each byte is read; 40 bytes give a step of 2 and 20 bytes read, counted from
    // the end.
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
            // For 12 bytes the reads start at 0 and at 4, so none passes the end.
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

InternedStrings::InternedStrings(const HeldStrings& held, size_t strings)
    : held(held)
    , tableChains(held.chains())
    , tableStrings(held.count())
    , finestChains(std::max<uint64_t>(32, ChainCosts::powerOfTwoAtLeast(2 * uint64_t{strings})))
    , chainSizes(std::min(tableChains, finestChains), 0)
    , chainBytes(chainSizes.size(), 0)
    , madeIn(chainSizes.size(), 0)
    , foundIn(chainSizes.size(), 0)
    , chainsRead(held.chains(), false)
{
}

InternedStrings::Interned InternedStrings::intern(std::string_view text)
{
    const uint32_t hash = luaHash(text);
    // Comes before the lookup, so that a text the interpreter already holds is priced as found,
    // and a new one walks past the held strings too.
    readHeld(hash);
    if (overwhelmed())
        return {hash, 0};
    const uint64_t strong = strongHash(text);
    const size_t slot = slotOf(text, strong);
    if (probesExceeded)
        return {hash, 0};
    const size_t chain = hash & (chainSizes.size() - 1);
    if (slots[slot] != 0)
        return {hash, findingCost(known[slots[slot] - 1], chain)};
    const uint64_t stepCost = ChainCosts::STRING_STEP + byteCost(chain) * prefixes.compareBound(text, false);
    // Priced before makeRoom(), which may split the chain: 10 strings with a compare bound of 5
    // cost 10 * (128 + 5) = 1330 while the chain fits the cache.
    const uint64_t cost = ChainCosts::stepsOf(chainSizes[chain], stepCost);
    makeRoom();
    // The chain is worked out again here because makeRoom() may have changed the number of chains;
    // the slot still holds, as the flat table was not touched.
    add({text, strong, hash, growths, 0, ++madeIn[hash & (madeIn.size() - 1)]}, slot);
    return {hash, cost};
}

// The string's chain holds it: the walk compares the strings before it with it, then its own bytes.
uint64_t InternedStrings::findingCost(Known& string, size_t chain)
{
    uint64_t steps = chainSizes[chain];
    // Newer strings stand nearer the head: with three made since the growth, the first takes 1 + 3
    // - 1 = 3 steps and the last takes 1. Held strings carry 0 and growths starts at 1, so they
    // never come here.
    if (string.madeAt == growths) {
        steps = 1 + madeIn[chain] - string.madeBefore;
    } else if (string.foundAt != growths) {
        string.foundAt = growths;
        // In a chain of 10, the first older string found is charged 10 steps, the second 9.
        // Finding one of them again is charged the full 10.
        steps -= foundIn[chain]++;
    }
    const uint64_t byte = byteCost(chain);
    const uint64_t cost = ChainCosts::sumOf(
        ChainCosts::stepsOf(steps, ChainCosts::STRING_STEP), ChainCosts::stepsOf(string.text.size(), byte));
    if (steps == 1)
        return cost;
    return ChainCosts::sumOf(cost, ChainCosts::stepsOf(steps - 1, byte * prefixes.compareBound(string.text, true)));
}

uint64_t InternedStrings::byteCost(size_t chain) const
{
    return chainBytes[chain] > ChainCosts::CACHED_CHAIN_BYTES ? ChainCosts::UNCACHED_BYTE : ChainCosts::COMPARED_BYTE;
}

bool InternedStrings::overwhelmed() const
{
    return probesExceeded || prefixes.overwhelmed();
}

size_t InternedStrings::probes() const
{
    return probed + prefixes.probes();
}

void InternedStrings::readHeld(uint32_t hash)
{
    // Uses the held table's own chain count, not the model's, which may be coarser or have grown
    // since.
    const uint32_t chain = hash & (held.chains() - 1);
    if (chainsRead[chain])
        return;
    chainsRead[chain] = true;
    heldChain.clear();
    held.read(chain, heldChain);
    for (const HeldStrings::Held& string : heldChain) {
        const uint64_t strong = strongHash(string.text);
        const size_t slot = slotOf(string.text, strong);
        if (probesExceeded)
            return;
        if (slots[slot] == 0)
            add({string.text, strong, string.hash, 0, 0, 0}, slot);
    }
}

void InternedStrings::makeRoom()
{
    // With 32 chains and 32 strings, the next string doubles the table to 64. The string is
    // counted either way.
    if (tableStrings++ < tableChains)
        return;
    tableChains *= 2;
    ++growths;
    countChains();
}

void InternedStrings::add(const Known& string, size_t slot)
{
    known.push_back(string);
    slots[slot] = static_cast<uint32_t>(known.size());
    const size_t chain = string.hash & (chainSizes.size() - 1);
    ++chainSizes[chain];
    chainBytes[chain] += string.text.size();
    prefixes.add(string.text);
    // Keeps the flat table at most half full, so a probe has an empty slot to end at.
    if (known.size() * 2 > slots.size())
        growSlots();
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
    // The known strings are all different, so each takes the first empty slot without a compare.
    for (size_t index = 0; index < known.size(); ++index) {
        size_t slot = known[index].strong & mask;
        while (grown[slot] != 0)
            slot = (slot + 1) & mask;
        grown[slot] = static_cast<uint32_t>(index + 1);
    }
    slots.swap(grown);
}

// Counts the strings of each chain again once the table grew; the strings made and found since are
// none.
void InternedStrings::countChains()
{
    const auto chains = static_cast<size_t>(std::min(tableChains, finestChains));
    // Once the table has more chains than the finest count, the totals stay as they are and only
    // the counts since the growth are cleared.
    if (chains != chainSizes.size()) {
        chainSizes.assign(chains, 0);
        chainBytes.assign(chains, 0);
        for (const Known& string : known) {
            ++chainSizes[string.hash & (chains - 1)];
            chainBytes[string.hash & (chains - 1)] += string.text.size();
        }
    }
    madeIn.assign(chains, 0);
    foundIn.assign(chains, 0);
}
