/*
 * Turns a frame text into two parallel lists, cell numbers and texture offsets, using the column
 * count and cell size that the caller must set beforehand.
 */
#include "KorvSpriteAnimation.h"

#include <cctype>
#include <climits>

namespace Korvid {

namespace {

// The leading decimal integer of the text, as the C library's atoi reads one, clamped
// to the range of int instead of overflowing.
long leadingInteger(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long value = 0;
    // Once value passes INT_MAX further digits are skipped, so it stops growing before the clamp
    // below.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        if (value <= INT_MAX)
            value = value * 10 + (text[i] - '0');
    if (value > INT_MAX)
        value = negative ? -static_cast<long>(INT_MAX) - 1 : INT_MAX;
    else if (negative)
        value = -value;
    return value;
}

} // namespace

void SpriteAnimation::setOffsetsFromFrameString(const String& frameText)
{
    framesOffsets.clear();
    frameCells.clear();
    for (const String& piece : frameText.split(",")) {
        long cell = leadingInteger(piece.contents);
        frameCells.push_back(cell);
        if (numFramesX <= 0) {
            framesOffsets.emplace_back(0, 0);
            continue;
        }
        // Cell 9 with 8 columns lands in column 1 (9 % 8) and row 1 (9 / 8). The row is not
        // checked here; firstFrameOffSheet does that.
        framesOffsets.emplace_back(static_cast<double>(cell % numFramesX) * spriteUVWidth,
            static_cast<double>(cell / numFramesX) * spriteUVHeight);
    }
    // Stored last, as frameText may be this very field when the sprite refits its animations.
    frames = frameText;
    numFrames = static_cast<int>(framesOffsets.size());
}

int SpriteAnimation::firstFrameOffSheet() const
{
    // An 8 x 4 sheet has cells 0 to 31, so the text "0,32" answers 1.
    long cells = static_cast<long>(numFramesX) * numFramesY;
    for (std::size_t i = 0; i < frameCells.size(); ++i)
        if (frameCells[i] < 0 || frameCells[i] >= cells)
            return static_cast<int>(i);
    return -1;
}

} // namespace Korvid
