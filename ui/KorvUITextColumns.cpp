/*
 * Snaps byte columns to UTF-8 character boundaries and steps between them: next and previous first
 * pull the column back with clamp, then scan past continuation bytes.
 */
#include "KorvUITextColumns.h"

#include <algorithm>

namespace Korvid {

namespace {

int lengthOf(const String& line)
{
    return static_cast<int>(line.size());
}

} // namespace

int UITextColumns::clamp(const String& line, int column)
{
    int at = std::clamp(column, 0, lengthOf(line));
    while (at > 0 && at < lengthOf(line) && isContinuation(line[at]))
        --at;
    return at;
}

int UITextColumns::clampForward(const String& line, int column)
{
    int at = std::clamp(column, 0, lengthOf(line));
    while (at < lengthOf(line) && isContinuation(line[at]))
        ++at;
    return at;
}

int UITextColumns::next(const String& line, int column)
{
    const int at = clamp(line, column);
    // For a two-byte character followed by "!", next from 0 tries 1, a continuation byte, and
    // answers 2.
    return at >= lengthOf(line) ? at : clampForward(line, at + 1);
}

int UITextColumns::previous(const String& line, int column)
{
    const int at = clamp(line, column);
    return at <= 0 ? 0 : clamp(line, at - 1);
}

} // namespace Korvid
