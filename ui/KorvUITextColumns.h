#pragma once

#include "KorvString.h"

namespace Korvid {

// Byte columns of one line of UTF-8 text, kept on character boundaries: a column is a
// boundary when it is 0, the line's length, or the index of a byte that does not
// continue a multi-byte sequence. Every function takes any column and answers a valid one.
class UITextColumns {
public:
    UITextColumns() = delete;

    // The column limited to 0..length and moved back onto a boundary.
    static int clamp(const String& line, int column);
    // The boundary after the character at the column (the length at the end).
    static int next(const String& line, int column);
    // The boundary before the column (0 at the start).
    static int previous(const String& line, int column);
    // The column limited to 0..length and moved forward onto a boundary.
    static int clampForward(const String& line, int column);
    // Whether the byte continues a multi-byte UTF-8 sequence.
    static bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }
};

} // namespace Korvid
