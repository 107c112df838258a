// The count of what a tree's strings and keys cost the interpreter, made before the tree becomes
// a table: names made to share a chain are refused, after work linear in their number.
#include "keychains.h"
#include "internedstrings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// `count` names of 32 bytes that differ only in the bytes Lua's hash reads (every other one), or,
// `sharingAHash`, only in the bytes it skips.
std::vector<std::string> namesOf32Bytes(int count, bool sharingAHash)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        std::string name(32, 'x');
        for (int digit = 0, rest = i; digit < 16; ++digit, rest /= 26)
            name[static_cast<size_t>(sharingAHash ? 2 * digit : 2 * digit + 1)] = static_cast<char>('a' + rest % 26);
        names.push_back(name);
    }
    return names;
}

// Whether a table of the names as keys, each with a string value of its own text, passes.
bool tableOfNamesPasses(const std::vector<std::string>& names, KeyChains& chains)
{
    chains.startTable(names.size());
    for (const std::string& name : names) {
        chains.addKey(name);
        chains.addString(name);
    }
    chains.endTable();
    return chains.shortEnough();
}

TEST(KeyChains, NamesMadeToShareOneChainAreRefusedAfterProbesLinearInTheirNumber)
{
    const std::vector<std::string> sharing = namesOf32Bytes(80000, true);
    ASSERT_EQ(InternedStrings::luaHash(sharing.front()), InternedStrings::luaHash(sharing.back()));
    KeyChains chains;
    EXPECT_FALSE(tableOfNamesPasses(sharing, chains));
    EXPECT_LE(chains.probes(), 2 * 2 * sharing.size()) << "each string's lookup probes a few slots";

    KeyChains spreadChains;
    EXPECT_TRUE(tableOfNamesPasses(namesOf32Bytes(80000, false), spreadChains));
}

TEST(KeyChains, NumberKeysMadeToShareAMainPositionAreRefused)
{
    // The main position of a number key is the sum of the double's two words modulo the largest
    // odd number below the node count: lower words apart by that modulus share one.
    constexpr uint32_t kKeys = 20000;
    constexpr uint32_t kModulus = 32767;
    const auto keyAt = [](uint32_t lowerWord, uint32_t upperWord) {
        const uint32_t words[2] = {lowerWord, upperWord};
        double key;
        std::memcpy(&key, words, sizeof key);
        return key;
    };
    for (const bool sharing : {true, false}) {
        KeyChains chains;
        chains.startTable(kKeys);
        for (uint32_t i = 1; i <= kKeys; ++i)
            chains.addKey(sharing ? keyAt(i * kModulus, 0x40000000) : keyAt(0, 0x40000000 + i));
        chains.endTable();
        EXPECT_EQ(chains.shortEnough(), !sharing) << (sharing ? "sharing" : "spread");
    }
}

TEST(KeyChains, StringsMadeToCrowdTheCountsOwnTableAreRefusedAfterBoundedProbes)
{
    // Strings whose hashes of every byte agree in their lower ten bits fill one run of the table the
    // count finds strings in while it has at most 1024 slots, as it has until it holds 512 strings.
    constexpr uint64_t kSharedBits = (1u << 10) - 1;
    std::vector<std::string> crowding;
    for (int i = 0; crowding.size() < 2 * InternedStrings::PROBE_LIMIT; ++i) {
        std::string name = "crowd-" + std::to_string(i);
        if ((InternedStrings::strongHash(name) & kSharedBits) == 0)
            crowding.push_back(name);
    }
    KeyChains chains;
    for (const std::string& name : crowding)
        chains.addString(name);
    EXPECT_FALSE(chains.shortEnough());
    EXPECT_LE(chains.probes(), crowding.size() * (InternedStrings::PROBE_LIMIT + 1));
}

} // namespace
