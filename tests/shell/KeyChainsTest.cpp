// The count of what a tree's strings and keys cost the interpreter, made before the tree becomes
// a table: never below what the interpreter's own walk costs and close to it for what games make,
// counting the strings the interpreter holds already; names made to share chains are refused after
// work linear in their number.
#include "keychains.h"
#include "CraftedNames.h"
#include "ReferenceInterpreter.h"
#include "chaincosts.h"
#include "internedstrings.h"
#include "luastringtable.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using KorvTest::namesOfOneShape;
using KorvTest::ReferenceInterpreter;

// The double whose two 32-bit words are these.
double numberOfWords(uint32_t lower, uint32_t upper)
{
    const uint32_t words[2] = {lower, upper};
    double number;
    std::memcpy(&number, words, sizeof number);
    return number;
}

// A number key whose main position among `nodes` nodes is `position`; a seed of 1 to 2^20 picks
// one of them.
double numberAt(size_t position, size_t nodes, uint32_t seed)
{
    constexpr uint32_t kUpper = 0x40000000;
    const auto modulus = static_cast<uint32_t>((nodes - 1) | 1);
    // The words' sum stays below 2^32, as Lua adds them.
    return numberOfWords(static_cast<uint32_t>(position) + modulus * seed - kUpper % modulus, kUpper);
}

// A load's strings and keys in the order the interpreter makes them, to count with KeyChains and
// with the reference.
class Load {
public:
    void string(const std::string& text) { steps.push_back({Kind::string, text, 0, 0}); }
    void table(size_t room) { steps.push_back({Kind::table, {}, 0, room}); }
    void key(const std::string& text) { steps.push_back({Kind::stringKey, text, 0, 0}); }
    void key(double number) { steps.push_back({Kind::numberKey, {}, number, 0}); }
    void end() { steps.push_back({Kind::end, {}, 0, 0}); }

    size_t strings() const { return steps.size(); }

    template <class Counter>
    void countInto(Counter& counter) const
    {
        for (const Step& step : steps) {
            switch (step.kind) {
            case Kind::string:
                counter.addString(step.text);
                break;
            case Kind::table:
                counter.startTable(step.room);
                break;
            case Kind::stringKey:
                counter.addKey(std::string_view(step.text));
                break;
            case Kind::numberKey:
                counter.addKey(step.number);
                break;
            case Kind::end:
                counter.endTable();
                break;
            }
        }
    }

private:
    enum class Kind { string, table, stringKey, numberKey, end };
    struct Step {
        Kind kind;
        std::string text;
        double number;
        size_t room;
    };
    std::vector<Step> steps;
};

// A list of the texts.
Load listOf(const std::vector<std::string>& texts)
{
    Load load;
    load.table(0);
    for (const std::string& text : texts)
        load.string(text);
    load.end();
    return load;
}

// A table of the texts as keys, each with a number.
Load keysOf(const std::vector<std::string>& texts)
{
    Load load;
    load.table(texts.size());
    for (const std::string& text : texts)
        load.key(text);
    load.end();
    return load;
}

// The name `format` (of one number) makes of each counter from 1 to `count`.
std::vector<std::string> formatted(const char* format, int count)
{
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) {
        char name[512];
        std::snprintf(name, sizeof name, format, i);
        names.push_back(name);
    }
    return names;
}

// `count` names of `before` underscores, an eight-digit counter and `after` underscores.
std::vector<std::string> counted(size_t before, int count, size_t after)
{
    std::vector<std::string> names = formatted("%08d", count);
    for (std::string& name : names)
        name = std::string(before, '_') + name + std::string(after, '_');
    return names;
}

// What KeyChains counts for the load, from the strings the reference holds; then what the
// reference's walk costs, after which it holds the load's strings too.
struct Counted {
    uint64_t model;
    uint64_t walked;
};
Counted countBoth(ReferenceInterpreter& interpreter, const Load& load)
{
    KeyChains chains(interpreter, load.strings());
    load.countInto(chains);
    interpreter.resetCost();
    load.countInto(interpreter);
    return {chains.cost(), interpreter.cost()};
}

const struct CountCase {
    const char* name;
    // The strings the game holds before the load.
    std::vector<std::string> held;
    Load load;
    // How far above the reference the count may be.
    double within;
} kCountCases[] = {
    {"3,000 level images keyed by their paths, each with a record naming it", {},
        [] {
            Load load;
            load.table(3000);
            for (int world = 0; world < 3; ++world) {
                for (int stage = 0; stage < 1000; ++stage) {
                    char path[64];
                    std::snprintf(path, sizeof path, "media/levels/world_%02d/stage_%03d/background.png", world, stage);
                    load.key(path);
                    load.table(2);
                    load.key("file");
                    load.string(path);
                    load.key("stage");
                    load.end();
                }
            }
            load.end();
            return load;
        }(),
        1.5},
    {"2,000 names of 300 bytes with an eight-digit counter at their start", {},
        [] {
            std::vector<std::string> names;
            for (int i = 0; i < 2000; ++i) {
                char counter[16];
                std::snprintf(counter, sizeof counter, "%08d", i);
                names.push_back(counter + std::string(292, 'x'));
            }
            return listOf(names);
        }(),
        1.5},
    {"2,000 journal lines a millisecond apart", {},
        [] {
            std::vector<std::string> lines;
            for (int i = 0; i < 2000; ++i) {
                char line[80];
                std::snprintf(line, sizeof line, "2026-12-17 21:%02d:%02d.%03d checkpoint reached by player one",
                    i / 60000 % 60, i / 1000 % 60, i % 1000);
                lines.push_back(line);
            }
            return listOf(lines);
        }(),
        1.5},
    {"3,000 keys of 32 bytes made to share a hash", {}, keysOf(namesOfOneShape(3000, 32, false)), 1.5},
    {"300 names of 2,000 bytes made to share a hash and all but their last bytes", {},
        listOf(namesOfOneShape(300, 2000, true)), 1.5},
    {"names of one hash and length sharing all but their last bytes or none, one after the other", {},
        [] {
            const std::vector<std::string> late = namesOfOneShape(600, 300, true, 'x');
            const std::vector<std::string> early = namesOfOneShape(600, 300, false, 'y');
            Load load;
            load.table(0);
            for (size_t i = 0; i < late.size(); ++i) {
                load.string(late[i]);
                load.string(early[i]);
            }
            load.end();
            return load;
        }(),
        1.5},
    {"the game's own 2,000 keys made to share a hash, read back", namesOfOneShape(2000, 40, false),
        keysOf(namesOfOneShape(2000, 40, false)), 1.5},
    {"2,000 new keys in the chain of 2,000 names the game holds", namesOfOneShape(2000, 40, false),
        [] {
            const std::vector<std::string> names = namesOfOneShape(4000, 40, false);
            return keysOf({names.begin() + 2000, names.end()});
        }(),
        1.5},
    {"2,000 number keys at one main position", {},
        [] {
            Load load;
            load.table(2000);
            for (uint32_t i = 1; i <= 2000; ++i)
                load.key(numberAt(1, 2048, i));
            load.end();
            return load;
        }(),
        1.5},
    {"1,000 keys each set where a long chain of other keys took its node", {},
        [] {
            Load load;
            load.table(2048);
            for (uint32_t i = 1; i <= 1000; ++i)
                load.key(numberAt(1, 2048, i));
            for (uint32_t i = 0; i < 1000; ++i)
                load.key(numberAt(2047 - i, 2048, 2000 + i));
            load.end();
            return load;
        }(),
        1.5},
    {"1,000 records of seven fields with a list of tags", {},
        [] {
            Load load;
            load.table(0);
            for (int i = 1; i <= 1000; ++i) {
                load.table(7);
                for (const char* field : {"kind", "name", "x", "y", "hp", "alive", "tags"}) {
                    load.key(field);
                    if (std::strcmp(field, "kind") == 0)
                        load.string(i % 3 == 0 ? "enemy" : "crate");
                    if (std::strcmp(field, "name") == 0)
                        load.string("entity" + std::to_string(i));
                }
                load.table(0);
                load.string("red");
                load.string("round");
                load.end();
                load.end();
            }
            load.end();
            return load;
        }(),
        2},
};

TEST(KeyChains, TheCountIsNeverBelowTheInterpretersOwnWalkAndCloseToItForWhatGamesMake)
{
    for (const CountCase& c : kCountCases) {
        ReferenceInterpreter interpreter;
        for (const std::string& text : c.held)
            interpreter.hold(text);
        const Counted counted = countBoth(interpreter, c.load);
        EXPECT_GE(counted.model, counted.walked) << c.name;
        EXPECT_LE(static_cast<double>(counted.model), c.within * static_cast<double>(counted.walked)) << c.name;
    }
}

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

// Whether a table of the names as keys, each with a string value of its own text, passes in a
// new interpreter.
bool tableOfNamesPasses(const std::vector<std::string>& names)
{
    const ReferenceInterpreter fresh;
    KeyChains chains(fresh, 2 * names.size());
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
    const ReferenceInterpreter fresh;
    KeyChains chains(fresh, 2 * sharing.size());
    chains.startTable(sharing.size());
    for (const std::string& name : sharing) {
        chains.addKey(name);
        chains.addString(name);
    }
    chains.endTable();
    EXPECT_FALSE(chains.shortEnough());
    EXPECT_LE(chains.probes(), 4 * 2 * sharing.size()) << "each string's lookups probe a few slots";

    EXPECT_TRUE(tableOfNamesPasses(namesOf32Bytes(80000, false)));
}

TEST(KeyChains, NumberKeysMadeToShareAMainPositionAreRefused)
{
    // The main position of a number key is the sum of the double's two words modulo the largest
    // odd number below the node count: lower words apart by that modulus share one.
    constexpr uint32_t kKeys = 60000;
    constexpr uint32_t kModulus = 65535;
    for (const bool sharing : {true, false}) {
        const ReferenceInterpreter fresh;
        KeyChains chains(fresh, kKeys);
        chains.startTable(kKeys);
        for (uint32_t i = 1; i <= kKeys; ++i)
            chains.addKey(sharing ? numberOfWords(i * kModulus, 0x40000000) : numberOfWords(0, 0x40000000 + i));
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
    const ReferenceInterpreter fresh;
    KeyChains chains(fresh, crowding.size());
    for (const std::string& name : crowding)
        chains.addString(name);
    EXPECT_FALSE(chains.shortEnough());
    EXPECT_LE(chains.probes(), crowding.size() * (InternedStrings::PROBE_LIMIT + 1));
}

// Names of one shape at the counts games make them, weighed as a new game reads them: read where
// the interpreter makes them in a second or two at most, refused where it takes it longer
// (measured here: 4 s for 100,000 paths whose hash reads two digits of their counter, one of them
// always 0, and 6 to 77 s for 100,000 names of 300 bytes).
const struct FullCount {
    const char* name;
    Load load;
    bool read;
} kFullCounts[] = {
    {"100,000 short keys", keysOf(formatted("k%d", 100000)), true},
    {"100,000 ids of eight digits", keysOf(formatted("%08d", 100000)), true},
    {"100,000 paths of 64 bytes",
        keysOf(formatted("media/levels/world_01/stage_%06d/background_layer_far_away.png", 100000)), true},
    {"100,000 paths of 65 bytes",
        keysOf(formatted("users/player_one/achievements/unlocked/badge_%06d/earned_on.txt", 100000)), true},
    {"100,000 paths of 73 bytes",
        keysOf(formatted("levels/procedural/seed_%08d/generated/terrain_heights_and_normals.raw", 100000)), true},
    {"100,000 names of 101 to 106 bytes",
        keysOf(formatted("pppppppppppppppppppppppppppppppppppppppppppppppppp"
                         "pppppppppppppppppppppppppppppppppppppppppppppppppp%d",
            100000)),
        true},
    {"a list of 100,000 lines of 41 to 46 bytes",
        listOf(formatted("%d........................................", 100000)), true},
    {"20,000 names of 300 bytes with a counter at their start", keysOf(counted(0, 20000, 292)), true},
    {"20,000 names of 300 bytes with a counter in their middle", keysOf(counted(146, 20000, 146)), true},
    {"30,000 names of 300 bytes with a counter at their end", keysOf(counted(292, 30000, 0)), true},
    {"6,000 keys of 131 bytes whose hash reads one digit of their counter, always 0",
        keysOf(formatted("saves/slot_1/story/chapter_2/dialogue/the_old_lighthouse_keeper/said_line_%06d/"
                         "spoken_by_the_keeper_as_the_storm_rolls_in_now.txt",
            6000)),
        true},
    {"a list of 8,000 lines of 131 bytes whose hash reads one digit of their counter, always 0",
        listOf(formatted("[day 1 at the harbour] the caravan from the eastern hills arrived, entry #%06d of the "
                         "merchant guild ledger, every crate counted.",
            8000)),
        true},
    {"30,000 keys of asset paths of 81 bytes",
        keysOf(formatted("media/levels/world_01/chapter_two/stage_assets/background_layers/layer_%06d.png", 30000)),
        true},
    {"30,000 quest keys of 78 bytes",
        keysOf(formatted("quests/main_story/act_three/the_siege_of_the_northern_keep/obj_%05d/state.dat", 30000)),
        true},
    {"100,000 paths of 64 bytes whose hash reads two digits of their counter, one always 0",
        keysOf(formatted("inventory/backpack/slot_%06d/item/description_text_english.txt", 100000)), false},
    {"100,000 names of 300 bytes with a counter at their start", keysOf(counted(0, 100000, 292)), false},
    {"100,000 names of 300 bytes with a counter in their middle", keysOf(counted(146, 100000, 146)), false},
    {"100,000 names of 300 bytes with a counter at their end", keysOf(counted(292, 100000, 0)), false},
};

TEST(KeyChains, NamesOfOneShapeAreReadUnlessTheInterpreterTakesSecondsToMakeThem)
{
    for (const FullCount& shape : kFullCounts) {
        const ReferenceInterpreter fresh;
        KeyChains chains(fresh, shape.load.strings());
        shape.load.countInto(chains);
        EXPECT_EQ(chains.shortEnough(), shape.read) << shape.name << ": " << chains.cost();
    }
}

// Names of 2,000 bytes made to share a hash and all but their last bytes, so that each compare
// reads them whole: 8,000 in one chain cost the interpreter seconds and are refused; in two chains,
// each of which fits the processor's cache, they cost it about a second and are read. The count
// is never below the steps and bytes of the interpreter's walk.
TEST(KeyChains, LongNamesAreCountedByTheBytesTheirComparesRead)
{
    constexpr size_t kNames = 8000;
    constexpr size_t kLength = 2000;
    const std::vector<std::string> oneChain = namesOfOneShape(kNames, kLength, true);
    std::vector<std::string> twoChains = oneChain;
    const size_t firstHashed = KorvTest::hashedBytes(kLength, true).front();
    for (size_t i = 0; i < kNames; i += 2)
        twoChains[i][firstHashed] = 'y';
    for (const bool split : {false, true}) {
        SCOPED_TRACE(split ? "two chains" : "one chain");
        const ReferenceInterpreter fresh;
        KeyChains chains(fresh, kNames);
        listOf(split ? twoChains : oneChain).countInto(chains);
        const uint64_t perChain = split ? kNames / 2 : kNames;
        const uint64_t steps = (split ? 2 : 1) * perChain * (perChain - 1) / 2;
        EXPECT_GE(chains.cost(), steps * (ChainCosts::STRING_STEP + (kLength - 8) * ChainCosts::COMPARED_BYTE));
        EXPECT_EQ(chains.shortEnough(), split);
    }
}

// A game that keeps each file it reads, each of names made to share one chain with those of the
// files before: each file alone costs little, but its names walk past all the names kept. A load
// is refused once its count passes the allowance, and not long before the interpreter's own walk
// would, and so is the file after it; the model's own work stays linear in the names it reads.
TEST(KeyChains, FilesOfNamesSharingAChainKeptByTheGameAreRefusedOnceTheirWalkPassesTheAllowance)
{
    constexpr size_t kFiles = 40;
    constexpr size_t kNames = 4000;
    constexpr size_t kLength = 40;
    const std::vector<std::string> names = namesOfOneShape(kFiles * kNames, kLength, false);
    ReferenceInterpreter game;
    size_t kept = 0;
    int refused = 0;
    for (size_t file = 0; file < kFiles && refused < 2; ++file) {
        SCOPED_TRACE("file " + std::to_string(file + 1));
        const Load load = listOf({names.begin() + file * kNames, names.begin() + (file + 1) * kNames});
        KeyChains chains(game, load.strings());
        load.countInto(chains);
        const ReferenceInterpreter fresh;
        KeyChains alone(fresh, load.strings());
        load.countInto(alone);
        EXPECT_TRUE(alone.shortEnough()) << "each file alone is read";
        EXPECT_LE(chains.probes(), 8 * (kNames + kept)) << "probes linear in the names and those held";

        // Each name walks past every name kept and those of the file before it.
        const uint64_t steps = kNames * kept + kNames * (kNames - 1) / 2;
        EXPECT_GE(chains.cost(), steps * ChainCosts::STRING_STEP);
        if (chains.shortEnough()) {
            EXPECT_EQ(refused, 0) << "a file is read after one no dearer was refused";
            for (size_t i = file * kNames; i < (file + 1) * kNames; ++i)
                game.hold(names[i]);
            kept += kNames;
        } else {
            EXPECT_GT(3 * steps * (ChainCosts::STRING_STEP + ChainCosts::COMPARED_BYTE), 2 * ChainCosts::ALLOWANCE)
                << "refused where the interpreter's walk costs less than two thirds of the allowance";
            ++refused;
        }
    }
    EXPECT_EQ(refused, 2) << "every file read";
}

// The interpreter's own table as the count reads it: the strings a script made lie in the chains
// of their hashes, and a load counts the walk past them.
TEST(KeyChains, TheInterpretersOwnStringsAreReadAndCounted)
{
    constexpr int kNames = 3000;
    const std::vector<std::string> names = namesOfOneShape(2 * kNames, 40, false);
    lua_State* L = luaL_newstate();
    const LuaStringTable before(L);
    ASSERT_TRUE(before.readable()) << "the interpreter is laid out as Lua 5.1.5";
    lua_createtable(L, kNames, 0);
    for (int i = 0; i < kNames; ++i) {
        lua_pushlstring(L, names[static_cast<size_t>(i)].data(), names[static_cast<size_t>(i)].size());
        lua_rawseti(L, -2, i + 1);
    }
    const LuaStringTable after(L);
    EXPECT_EQ(after.count(), before.count() + kNames);
    std::vector<HeldStrings::Held> chain;
    const uint32_t hash = InternedStrings::luaHash(names.front());
    after.read(hash & (after.chains() - 1), chain);
    size_t madeByTheScript = 0;
    for (const HeldStrings::Held& string : chain) {
        EXPECT_EQ(string.hash, InternedStrings::luaHash(string.text));
        madeByTheScript += string.hash == hash;
    }
    EXPECT_EQ(madeByTheScript, static_cast<size_t>(kNames));

    const Load others = listOf({names.begin() + kNames, names.end()});
    KeyChains chains(after, others.strings());
    others.countInto(chains);
    EXPECT_GE(chains.cost(), uint64_t{kNames} * kNames * ChainCosts::STRING_STEP) << "the held names are walked past";
    lua_close(L);
}

} // namespace
