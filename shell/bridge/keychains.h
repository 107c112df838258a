#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

// What making many strings and table keys costs the interpreter. Lua 5.1 keeps each string
// once, in a chain of its string table by a hash of the string (of a sample of the bytes of a
// long one), and the keys of a table in chains by main position; every new string and key walks
// its chain. Names that share a chain, such as names of one length that differ only between the
// sampled bytes, cost time that grows with the square of their number. The count follows those
// rules for the strings and keys it is given, at the sizes the tables will have.
class KeyChains {
public:
    // A string that is made or looked up, the texts of keys among them. The text must outlast
    // the count.
    void addString(std::string_view text);
    // Starts the keys of a new table made with room for `count` keys besides its list part;
    // its keys follow before the next table starts.
    void startTable(size_t count);
    void addKey(std::string_view key);
    void addKey(double key);

    // Whether the steps along chains stay within an allowance for any count plus one for each
    // string and key, so that making them all takes time linear in their number. Random names
    // always pass. Ends the count.
    bool shortEnough();

    // Lua 5.1's hash of a string.
    static uint32_t stringHash(std::string_view text);

    static constexpr size_t STEP_ALLOWANCE = size_t(1) << 24;
    static constexpr size_t STEPS_PER_PIECE = 64;

private:
    void endTable();
    size_t stringTableSteps();

    std::vector<std::pair<uint32_t, std::string_view>> strings;
    struct Key {
        bool isNumber;
        uint32_t hash;
        double number;
    };
    // The keys of the table being counted, and the room it is made with.
    std::vector<Key> keys;
    size_t room = 0;
    size_t steps = 0;
    size_t pieces = 0;
};
