#include "keychains.h"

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

void KeyChains::addString(std::string_view text)
{
    ++pieces;
    steps += strings.intern(text).steps;
}

void KeyChains::startTable(size_t room)
{
    const size_t nodes = room > SMALL_TABLE ? nodeCount(room) : 0;
    open.push_back({nodes, 0, keysAt.size()});
    keysAt.resize(keysAt.size() + nodes, 0);
}

void KeyChains::addKey(std::string_view key)
{
    ++pieces;
    const InternedStrings::Interned interned = strings.intern(key);
    steps += interned.steps;
    const size_t nodes = open.back().nodes;
    place(nodes == 0 ? 0 : interned.hash & static_cast<uint32_t>(nodes - 1));
}

void KeyChains::addKey(double key)
{
    const size_t nodes = open.back().nodes;
    place(nodes == 0 ? 0 : numberPosition(key, nodes));
}

void KeyChains::place(uint32_t position)
{
    OpenTable& table = open.back();
    ++pieces;
    ++table.keys;
    // The k-th key of a main position walks past the k - 1 before it; in a small table, past
    // every key before it at most.
    steps += table.nodes == 0 ? table.keys : ++keysAt[table.firstCount + position];
}

void KeyChains::endTable()
{
    keysAt.resize(open.back().firstCount);
    open.pop_back();
}

bool KeyChains::shortEnough() const
{
    return !strings.overwhelmed() && steps <= STEP_ALLOWANCE + STEPS_PER_PIECE * pieces;
}
