/*
 * Checks the table that turns Windows virtual key codes into the key codes of KeyMap, by comparing
 * it with a second, independently written table. The fixture calls initKeymap before its tests,
 * because a fresh map answers zero even for a letter. A full sweep compares both mapKey and the
 * stored array with the expected table. Control and Alt are tested apart, since their result also
 * depends on the flags passed as the first argument.
 */
#include "KorvKeyMap.h"

#include <gtest/gtest.h>

#include <map>

using namespace Korvid;

namespace {

// Every filled entry of the table: virtual key -> KorvKEY.
std::map<uint32_t, KorvKEY> expectedTable()
{
    // clang-format off
    std::map<uint32_t, KorvKEY> table = {
        {8, 8},     {9, 9},     {12, 12},   {13, 13},   {19, 19},   {27, 27},   {32, 32},   {222, 39},
        {188, 44},  {189, 45},  {190, 46},  {191, 47},  {186, 59},  {226, 60},  {187, 61},  {219, 91},
        {220, 92},  {221, 93},  {192, 96},  {223, 96},  {46, 127},  {110, 266}, {111, 267}, {106, 268},
        {109, 269}, {107, 270}, {38, 273},  {40, 274},  {39, 275},  {37, 276},  {45, 277},  {36, 278},
        {35, 279},  {33, 280},  {34, 281},  {144, 300}, {20, 301},  {145, 302}, {161, 303}, {160, 304},
        {163, 305}, {162, 306}, {165, 307}, {164, 308}, {91, 311},  {92, 312},  {47, 315},  {44, 316},
        {3, 318},   {93, 319},
    };
    // clang-format on
    for (uint32_t digit = 48; digit <= 57; ++digit) {
        // Digits keep their ASCII value: 48 stays 48.
        table[digit] = static_cast<KorvKEY>(digit);
    }
    for (uint32_t letter = 65; letter <= 90; ++letter) {
        // Letters go from upper to lower case: 65 ('A') becomes 97 ('a').
        table[letter] = static_cast<KorvKEY>(letter + 32);
    }
    for (uint32_t keypad = 96; keypad <= 105; ++keypad) {
        // 96 to 105 become 256 to 265, so the listed keypad entries carry on at 266.
        table[keypad] = static_cast<KorvKEY>(keypad + 160);
    }
    for (uint32_t function = 112; function <= 126; ++function) {
        // 112 to 126 become 282 to 296.
        table[function] = static_cast<KorvKEY>(function + 170);
    }
    return table;
}

class KeyMapTest : public testing::Test {
protected:
    void SetUp() override { keys.initKeymap(); }
    KeyMap keys;
};

} // namespace

TEST_F(KeyMapTest, EveryVirtualKeyMapsAsListedAndAllOthersToZero)
{
    const std::map<uint32_t, KorvKEY> table = expectedTable();
    // 50 listed entries plus 10 digits, 26 letters, 10 keypad digits and 15 function keys make
    // 111. A key entered twice would overwrite the earlier one and lower the count.
    ASSERT_EQ(table.size(), 111u);
    for (uint32_t virtualKey = 0; virtualKey < KeyMap::SIZE; ++virtualKey) {
        if (virtualKey == 17 || virtualKey == 18) {
            continue; // Control and Alt are sided by mapKey
        }
        const auto entry = table.find(virtualKey);
        const KorvKEY expected = entry == table.end() ? 0 : entry->second;
        EXPECT_EQ(keys.mapKey(0, virtualKey), expected) << "virtual key " << virtualKey;
        EXPECT_EQ(keys.keyMap[virtualKey], expected) << "virtual key " << virtualKey;
    }
}

TEST_F(KeyMapTest, ControlAndAltTakeTheirSideFromTheExtendedFlag)
{
    // Bit 24 of a key message's lParam marks an extended key, such as the right Control or right
    // Alt.
    const int32_t extended = 1 << 24;
    EXPECT_EQ(keys.mapKey(extended, 17), 305);
    EXPECT_EQ(keys.mapKey(0, 17), 306);
    EXPECT_EQ(keys.mapKey(extended, 18), 307);
    EXPECT_EQ(keys.mapKey(0, 18), 308);
    // The low bits hold scan code 0x1D and repeat count 1, as in a real message; they must not
    // change the side.
    EXPECT_EQ(keys.mapKey(extended | 0x1D0001, 17), 305);
    EXPECT_EQ(keys.mapKey(0x1D0001, 17), 306);
    // Shift has no side and no entry; other keys ignore the flag.
    EXPECT_EQ(keys.mapKey(extended, 16), 0);
    EXPECT_EQ(keys.mapKey(0, 16), 0);
    EXPECT_EQ(keys.mapKey(extended, 33), 280);
}

TEST_F(KeyMapTest, NamedCodesAgreeWithTheTable)
{
    EXPECT_EQ(keys.mapKey(0, 'A'), KEY_A);
    EXPECT_EQ(keys.mapKey(0, 'Z'), KEY_Z);
    EXPECT_EQ(keys.mapKey(0, 0x73), KEY_F4);
    EXPECT_EQ(keys.mapKey(0, 0x77), KEY_F8);
    EXPECT_EQ(keys.mapKey(0, 0x7B), KEY_F12);
    EXPECT_EQ(keys.mapKey(0, 0x65), 261);
    // 0x29 is 41, which has no entry, so KEY_UNKNOWN has to equal the zero of an empty slot.
    EXPECT_EQ(keys.mapKey(0, 0x29), KEY_UNKNOWN);
}

TEST(KeyMap, VirtualKeysBeyondTheTableGiveZero)
{
    KeyMap keys;
    EXPECT_EQ(keys.mapKey(0, 'A'), 0);
    keys.initKeymap();
    for (uint32_t virtualKey : {1024u, 5000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(keys.mapKey(0, virtualKey), 0);
        EXPECT_EQ(keys.mapKey(1 << 24, virtualKey), 0);
    }
}
