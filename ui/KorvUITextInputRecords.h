#pragma once

#include "KorvColor.h"
#include "KorvString.h"

#include <vector>

namespace Korvid {

// Columns rangeStart..rangeEnd (both included) of a line drawn in `color`.
struct LineColorData {
    Color color;
    unsigned int rangeStart = 0;
    unsigned int rangeEnd = 0;
};

// The coloured ranges of one line, in the order they are applied.
struct LineColorInfo {
    std::vector<LineColorData> colors;
};

// One snapshot of a text input: the whole text, the caret and, while hasSelection is
// set, the selection's end away from the caret.
struct UITextInputUndoState {
    String text;
    int caretLine = 0;
    int caretPosition = 0;
    bool hasSelection = false;
    int selectionFarLine = 0;
    int selectionFarColumn = 0;
};

// One occurrence found in a text input: its line and the columns of its first byte and
// of the byte after it.
struct FindMatch {
    int lineNumber = 0;
    int caretStart = 0;
    int caretEnd = 0;
};

} // namespace Korvid
