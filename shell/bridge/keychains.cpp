#include "keychains.h"

#include "chaincosts.h"

#include <cstring>

namespace {

// Lua 5.1's main position of a number key among `nodes` nodes: the two words of the double
// added, modulo the largest odd number below the node count; zeros of either sign at 0.
size_t numberPosition(double key, size_t nodes)
{
    if (key == 0)
        return 0;
    uint32_t words[2];
    std::memcpy(words, &key, sizeof words);
    return (words[0] + words[1]) % static_cast<uint32_t>((nodes - 1) | 1);
}

} // namespace

KeyChains::KeyChains(const HeldStrings& held, size_t strings)
    : strings(held, strings)
{
}

void KeyChains::addString(std::string_view text)
{
    charge(strings.intern(text).cost);
}

void KeyChains::startTable(size_t room)
{
    OpenTable& table = open.emplace_back();
    if (room > SMALL_TABLE)
        table.nodes.emplace(room);
}

void KeyChains::addKey(std::string_view key)
{
    const InternedStrings::Interned interned = strings.intern(key);
    charge(interned.cost);
    const std::optional<TableNodes>& nodes = open.back().nodes;
    placeAt(nodes ? interned.hash & (nodes->count() - 1) : 0);
}

void KeyChains::addKey(double key)
{
    const std::optional<TableNodes>& nodes = open.back().nodes;
    placeAt(nodes ? numberPosition(key, nodes->count()) : 0);
}

void KeyChains::placeAt(size_t position)
{
    OpenTable& table = open.back();
    ++table.keys;
    const size_t visited = table.nodes ? table.nodes->place(position) : table.keys;
    charge(ChainCosts::stepsOf(visited, ChainCosts::TABLE_STEP));
}

void KeyChains::endTable()
{
    open.pop_back();
}

void KeyChains::charge(uint64_t cost)
{
    total = ChainCosts::sumOf(total, cost);
}

bool KeyChains::shortEnough() const
{
    return !strings.overwhelmed() && total <= ChainCosts::ALLOWANCE;
}
