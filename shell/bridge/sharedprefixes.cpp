/*
 * Hashes each text once from the front and notes the running hash at every checkpoint. Adding
 * counts those marks; a query looks for the first one that no other text left.
 */
#include "sharedprefixes.h"

#include <cstdint>
#include <cstring>

SharedPrefixes::Marks SharedPrefixes::marksOf(std::string_view text)
{
    constexpr uint64_t MULTIPLIER = 0x9E3779B97F4A7C15;
    Marks marks;
    uint64_t word = text.size() * MULTIPLIER;
    size_t hashed = 0;
    for (size_t checkpoint = FIRST_CHECKPOINT; checkpoint < text.size(); checkpoint *= 2) {
        for (; hashed < checkpoint; hashed += sizeof word) {
            uint64_t next;
            std::memcpy(&next, text.data() + hashed, sizeof next);
            word = (word ^ next) * MULTIPLIER;
            word ^= word >> 29;
        }
        marks.at[marks.count++] = word;
    }
    return marks;
}

void SharedPrefixes::addMarks(std::string_view text)
{
    const Marks marks = marksOf(text);
    for (size_t i = 0; i < marks.count; ++i)
        this->marks.add(marks.at[i]);
}

size_t SharedPrefixes::markedBound(std::string_view text, bool added)
{
    const Marks marks = marksOf(text);
    const uint32_t own = added ? 1 : 0;
    // A 100-byte text has marks at 32 and 64. If only the second is unshared, i is 1 and the bound
    // is 32 << 1 = 64.
    for (size_t i = 0; i < marks.count; ++i) {
        if (this->marks.count(marks.at[i]) <= own)
            return FIRST_CHECKPOINT << i;
    }
    return text.size();
}
