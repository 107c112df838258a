#pragma once

#include "KorvObjectLife.h"
#include "KorvString.h"
#include "KorvVector2.h"

#include <vector>

namespace Korvid {

// One named animation of a sprite sheet: the cells to show in order and the seconds
// each is shown. Cells are numbered row by row from the top-left cell of the sheet.
class SpriteAnimation : public ObjectLife {
public:
    // Replaces the frame list with the cells of a "," separated text (each piece read
    // as a leading decimal integer, 0 when it has none). Without whole columns every
    // offset is (0, 0).
    void setOffsetsFromFrameString(const String& frames);
    // The first frame whose cell lies off the sheet (negative or past its last cell), or
    // -1 when every frame is on it.
    int firstFrameOffSheet() const;

    double speed = 0;
    String name;
    String frames;
    int numFrames = 0;
    int numFramesX = 0;
    int numFramesY = 0;
    double spriteUVWidth = 0;
    double spriteUVHeight = 0;
    // The cell of each frame: its left edge as u, its distance from the sheet's top as v.
    std::vector<Vector2> framesOffsets;
    // The cell index of each frame, as read.
    std::vector<long> frameCells;
};

} // namespace Korvid
