/*
 * Counts in `total` what interning strings and filling tables costs, by replaying the string
 * chains and hash nodes step by step with the weights of ChainCosts. A string key goes through the
 * string table first and then, as a pointer, into the node array of the table started last; a
 * number goes straight to the nodes. Tables nest as a stack, so a key needs a table started before
 * it and not yet ended.
 */
#include "ReferenceInterpreter.h"

#include "chaincosts.h"
#include "internedstrings.h"

#include <cstring>
#include <stdexcept>

namespace KorvTest {

void ReferenceInterpreter::hold(std::string_view text)
{
    // Growing comes first, as it changes the mask that picks the chain. The mask needs a power of
    // two, which doubling keeps.
    if (used >= strings.size())
        growStrings();
    // The chains point into `texts`, so its elements must stay where they are as it grows. A
    // chain's head is the back of its vector.
    strings[InternedStrings::luaHash(text) & (strings.size() - 1)].push_back(&texts.emplace_back(text));
    ++used;
}

void ReferenceInterpreter::addString(std::string_view text)
{
    intern(text);
}

const std::string* ReferenceInterpreter::intern(std::string_view text)
{
    const uint32_t hash = InternedStrings::luaHash(text);
    const std::vector<const std::string*>& chain = strings[hash & (strings.size() - 1)];
    uint64_t steps = 0;
    uint64_t bytes = 0;
    // The whole chain's bytes choose the price of a byte, even those of strings that the search
    // never compares.
    uint64_t chainBytes = 0;
    for (const std::string* string : chain)
        chainBytes += string->size();
    const std::string* found = nullptr;
    for (auto string = chain.rbegin(); string != chain.rend() && !found; ++string) {
        ++steps;
        if ((*string)->size() != text.size())
            continue;
        size_t same = 0;
        while (same < text.size() && (**string)[same] == text[same])
            ++same;
        // The byte that differs was read too: "abd" against "abc" counts 3. A string of another
        // length costs its step alone.
        bytes += same == text.size() ? same : same + 1;
        if (same == text.size())
            found = *string;
    }
    const uint64_t byte =
        chainBytes > ChainCosts::CACHED_CHAIN_BYTES ? ChainCosts::UNCACHED_BYTE : ChainCosts::COMPARED_BYTE;
    total += steps * ChainCosts::STRING_STEP + bytes * byte;
    if (found)
        return found;
    hold(text);
    return &texts.back();
}

// As the interpreter rehashes: each old chain from its head, each string to the head of its new
// chain.
void ReferenceInterpreter::growStrings()
{
    std::vector<std::vector<const std::string*>> grown(strings.size() * 2);
    for (const auto& chain : strings) {
        for (auto string = chain.rbegin(); string != chain.rend(); ++string)
            grown[InternedStrings::luaHash(**string) & (grown.size() - 1)].push_back(*string);
    }
    strings.swap(grown);
}

void ReferenceInterpreter::read(uint32_t chain, std::vector<Held>& into) const
{
    const auto& strings = this->strings[chain];
    for (auto string = strings.rbegin(); string != strings.rend(); ++string)
        into.push_back({InternedStrings::luaHash(**string), **string});
}

void ReferenceInterpreter::startTable(size_t room)
{
    // The node count is a power of two, at least 1: room for 5 gives 8.
    size_t nodes = 1;
    while (nodes < room)
        nodes *= 2;
    tables.emplace_back(nodes);
    lastFree.push_back(nodes);
}

void ReferenceInterpreter::endTable()
{
    tables.pop_back();
    lastFree.pop_back();
}

void ReferenceInterpreter::addKey(std::string_view key)
{
    Node node;
    node.key = intern(key);
    setKey(node);
}

void ReferenceInterpreter::addKey(double key)
{
    Node node;
    node.isNumber = true;
    node.number = key;
    setKey(node);
}

size_t ReferenceInterpreter::mainPosition(const Nodes& nodes, const Node& key) const
{
    if (!key.isNumber)
        return InternedStrings::luaHash(*key.key) & (nodes.size() - 1);
    // 0 and -0 are equal but differ in their bits, so both are sent to node 0 here.
    if (key.number == 0)
        return 0;
    uint32_t words[2];
    std::memcpy(words, &key.number, sizeof words);
    // The `| 1` keeps the divisor from being 0 in a table of one node. With 8 nodes it is 7, which
    // puts 1.0 at node 4.
    return (words[0] + words[1]) % static_cast<uint32_t>((nodes.size() - 1) | 1);
}

bool ReferenceInterpreter::sameKey(const Node& a, const Node& b)
{
    // Strings compare by address, which suffices because addKey takes them from intern.
    return a.isNumber == b.isNumber && (a.isNumber ? a.number == b.number : a.key == b.key);
}

// The interpreter's set of a key: a walk of its main position's chain to find it, then, for a new
// key, its place (newkey in ltable.c).
void ReferenceInterpreter::setKey(const Node& key)
{
    Nodes& nodes = tables.back();
    const size_t main = mainPosition(nodes, key);
    uint64_t visited = 0;
    for (long at = static_cast<long>(main); at >= 0; at = nodes[static_cast<size_t>(at)].next) {
        ++visited;
        if (nodes[static_cast<size_t>(at)].key && sameKey(nodes[static_cast<size_t>(at)], key)) {
            total += visited * ChainCosts::TABLE_STEP;
            return;
        }
    }
    size_t place = main;
    if (nodes[main].key || nodes[main].isNumber) {
        // The free position moves down from the end and never back up.
        size_t& free = lastFree.back();
        do {
            if (free == 0)
                throw std::logic_error("a table took more keys than its room");
        } while (nodes[--free].key || nodes[free].isNumber);
        const size_t other = mainPosition(nodes, nodes[main]);
        // A node that is here from another chain moves to the free place, and the new key takes
        // its main position. The walk to its predecessor, needed to relink it, is charged as well.
        if (other != main) {
            size_t previous = other;
            for (++visited; nodes[previous].next != static_cast<long>(main); ++visited)
                previous = static_cast<size_t>(nodes[previous].next);
            nodes[previous].next = static_cast<long>(free);
            nodes[free] = nodes[main];
            nodes[main] = Node();
        } else {
            // Both belong to this chain: the new key goes in second, behind the node at the main
            // position.
            nodes[free].next = nodes[main].next;
            nodes[main].next = static_cast<long>(free);
            place = free;
        }
    }
    // The link already set for this place must outlive the copy of the key.
    const long next = nodes[place].next;
    nodes[place] = key;
    nodes[place].next = next;
    total += visited * ChainCosts::TABLE_STEP;
}

} // namespace KorvTest
