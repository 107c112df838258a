#include "keychains.h"

#include <algorithm>
#include <cstring>

namespace {

// The node count Lua gives a table made with room for `count` keys: the power of two at or
// above it.
size_t nodeCount(size_t count)
{
    size_t nodes = 1;
    while (nodes < count)
        nodes *= 2;
    return count == 0 ? 0 : nodes;
}

// Lua 5.1's main position of a number key among `nodes` nodes: the two words of the double
// added, modulo the largest odd number below the node count; zeros of either sign at 0.
uint32_t numberPosition(double key, size_t nodes)
{
    if (key == 0)
        return 0;
    uint32_t words[2];
    std::memcpy(words, &key, sizeof words);
    return (words[0] + words[1]) % static_cast<uint32_t>((nodes - 1) | 1);
}

} // namespace

uint32_t KeyChains::stringHash(std::string_view text)
{
    auto hash = static_cast<uint32_t>(text.size());
    const size_t step = (text.size() >> 5) + 1;
    for (size_t left = text.size(); left >= step; left -= step)
        hash ^= (hash << 5) + (hash >> 2) + static_cast<unsigned char>(text[left - 1]);
    return hash;
}

void KeyChains::addString(std::string_view text)
{
    strings.emplace_back(stringHash(text), text);
}

void KeyChains::startTable(size_t count)
{
    endTable();
    room = count;
}

void KeyChains::addKey(std::string_view key)
{
    addString(key);
    keys.push_back({false, strings.back().first, 0.0});
}

void KeyChains::addKey(double key)
{
    keys.push_back({true, 0, key});
}

void KeyChains::endTable()
{
    // A table given more keys than it had room for grows to hold them.
    const size_t nodes = nodeCount(std::max(room, keys.size()));
    std::vector<uint32_t> keysAt(nodes, 0);
    for (const Key& key : keys) {
        const uint32_t position =
            key.isNumber ? numberPosition(key.number, nodes) : key.hash & static_cast<uint32_t>(nodes - 1);
        // The k-th key of a main position walks past the k - 1 before it.
        steps += ++keysAt[position];
    }
    pieces += keys.size();
    keys.clear();
    room = 0;
}

size_t KeyChains::stringTableSteps()
{
    // Each string made or looked up walks at most past the other strings of its chain.
    std::sort(strings.begin(), strings.end());
    const auto newString = [this](size_t i) { return i == 0 || strings[i] != strings[i - 1]; };
    size_t distinct = 0;
    for (size_t i = 0; i < strings.size(); ++i)
        distinct += newString(i);
    // The string table has a chain for each string at least, and 32 at least.
    const size_t chains = nodeCount(std::max<size_t>(distinct, 32));
    std::vector<size_t> distinctIn(chains, 0);
    std::vector<size_t> usesIn(chains, 0);
    for (size_t i = 0; i < strings.size(); ++i) {
        const size_t chain = strings[i].first & (chains - 1);
        distinctIn[chain] += newString(i);
        ++usesIn[chain];
    }
    size_t walked = 0;
    for (size_t chain = 0; chain < chains; ++chain)
        walked += distinctIn[chain] * usesIn[chain];
    pieces += strings.size();
    strings.clear();
    return walked;
}

bool KeyChains::shortEnough()
{
    endTable();
    steps += stringTableSteps();
    return steps <= STEP_ALLOWANCE + STEPS_PER_PIECE * pieces;
}
