#pragma once

#include "heldstrings.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace KorvTest {

// Lua 5.1's table of strings and its tables' nodes, laid out as the interpreter lays them out and
// walked as it walks them, counting what the walks cost (ChainCosts): the tests' reference for
// KeyChains, which counts without walking. It takes the strings and keys of a load as KeyChains
// does, and shows its table of strings as the strings an interpreter holds.
class ReferenceInterpreter final : public HeldStrings {
public:
    // A new string the game made before the load: put at the head of its chain, its cost not
    // counted.
    void hold(std::string_view text);

    void addString(std::string_view text);
    // A table made with room for `room` keys, which takes no more.
    void startTable(size_t room);
    void addKey(std::string_view key);
    void addKey(double key);
    void endTable();

    // What the strings and keys taken since the last reset cost.
    uint64_t cost() const { return total; }
    void resetCost() { total = 0; }

    uint32_t chains() const override { return static_cast<uint32_t>(strings.size()); }
    uint32_t count() const override { return used; }
    void read(uint32_t chain, std::vector<Held>& into) const override;

private:
    struct Node {
        // Null for a free node; the interned text of a string key.
        const std::string* key = nullptr;
        double number = 0;
        bool isNumber = false;
        // The next node of the chain; -1 at its end.
        long next = -1;
    };
    using Nodes = std::vector<Node>;

    // The interned copy of the text, made or found as the interpreter does, counting the walk.
    const std::string* intern(std::string_view text);
    void growStrings();
    void setKey(const Node& key);
    size_t mainPosition(const Nodes& nodes, const Node& key) const;
    static bool sameKey(const Node& a, const Node& b);

    std::deque<std::string> texts;
    // Each chain from its tail to its head, 32 chains at first.
    std::vector<std::vector<const std::string*>> strings = std::vector<std::vector<const std::string*>>(32);
    uint32_t used = 0;
    // The open tables, the innermost last, with where each takes its next free node.
    std::vector<Nodes> tables;
    std::vector<size_t> lastFree;
    uint64_t total = 0;
};

} // namespace KorvTest
