#pragma once

#include "flatcounts.h"

#include <array>
#include <cstddef>
#include <string_view>

// How far strings of one length agree from their first byte, which is what comparing two of them
// reads. Each string added leaves a mark of its first 32 bytes, 64, 128 and so on below its length
// (a hash of those bytes and the length): strings that share a prefix share its mark, so a compare
// of a string with any other added one of its length reads no further than the first of its marks
// that no other string left, and at most its length. A mark shared by chance only raises that
// bound. The marks take as many probes as checkpoints, and the hashing reads each byte once.
class SharedPrefixes {
public:
    void add(std::string_view text)
    {
        if (text.size() > FIRST_CHECKPOINT)
            addMarks(text);
    }
    // The bytes a compare of the text with any other added string of its length reads at most;
    // `added` tells whether the text is one of them.
    size_t compareBound(std::string_view text, bool added)
    {
        return text.size() > FIRST_CHECKPOINT ? markedBound(text, added) : text.size();
    }

    bool overwhelmed() const { return marks.overwhelmed(); }
    size_t probes() const { return marks.probes(); }

    static constexpr size_t FIRST_CHECKPOINT = 32;

private:
    // The marks of a text, at each checkpoint below its length in turn.
    struct Marks {
        std::array<uint64_t, 64> at;
        size_t count = 0;
    };
    static Marks marksOf(std::string_view text);
    void addMarks(std::string_view text);
    size_t markedBound(std::string_view text, bool added);

    FlatCounts marks;
};
