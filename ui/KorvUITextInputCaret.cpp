// UITextInput: caret placement, the caret from a point, and the selection shapes.
#include "KorvUITextInput.h"

#include "KorvScreenShape.h"
#include "KorvTimer.h"
#include "KorvUITextColumns.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Korvid {

// Places the caret on the text and turns points into caret positions and selections. Lines and
// columns handed in are clamped onto the text before they index it, and x offsets come from
// measuring the line's prefix up to a column. A press goes through setCaretToMouse, which ends
// here, where caretX is recomputed, the caret shown and its blink restarted. A drag goes through
// dragSelectionTo into setSelection, with the caret as the fixed end. setSelection records the
// selection's ends in text order for the editing code, and separately the far end, from which the
// shift keys extend.
void UITextInput::updateCaretPosition()
{
    caretX = textPadding;
    if (!lines.empty()) {
        const TextPosition at = clampPosition(caretLine, caretPosition);
        caretLine = at.line;
        caretPosition = at.column;
        caretX = textPadding + prefixWidth(caretLineText(), caretPosition);
    }
    if (caret)
        caret->visible = true;
    if (blinkTimer)
        blinkTimer->Reset();
}

int UITextInput::lineAtY(double y) const
{
    const double pitch = getLinePitch();
    const double line = pitch > 0 ? std::trunc((y - textPadding) / pitch) : 0;
    // Above the text (negative) counts as past the end, as an unsigned index would.
    if (line < 0 || line > getNumLines() - 1)
        return getNumLines() - 1;
    return static_cast<int>(line);
}

void UITextInput::hideSelectionShapes()
{
    for (ScreenShape* shape : {selectionTopRect.get(), selectionMiddleRect.get(), selectionBottomRect.get()}) {
        if (shape)
            shape->visible = false;
    }
}

void UITextInput::clearSelection()
{
    hasSelection = false;
    hideSelectionShapes();
}

void UITextInput::onLoseFocus()
{
    if (caret)
        caret->visible = false;
    clearSelection();
}

// Picks the character boundary nearest to x. With right edges at 10, 20 and 30, h = 13 lies left
// of the second character's middle (15) and gives column 1, while h = 16 gives column 2.
void UITextInput::setCaretToMouse(double x, double y)
{
    clearSelection();
    caretLine = lineAtY(y);
    const String& line = caretLineText();
    const int length = static_cast<int>(line.size());
    const double h = x - (textPadding + textIndent);
    int column = -1;
    double left = 0;
    for (int i = 0; i < length && column < 0; i = UITextColumns::next(line, i)) {
        const int after = UITextColumns::next(line, i);
        const double right = prefixWidth(line, after);
        if (left <= h && h <= right && after < length)
            column = h < left + (right - left) * 0.5 ? i : after;
        left = right;
    }
    // The loop leaves out the line's last character, so a point on it or beyond it arrives here
    // and goes to the line end; a point left of the text goes to column 0. An empty line gives 0
    // either way.
    if (column < 0) {
        const double lastLeft = prefixWidth(line, UITextColumns::previous(line, length));
        column = h > lastLeft ? length : 0;
    }
    caretPosition = column;
    updateCaretPosition();
}

// Takes the first boundary lying right of the point, without the halfway rule of setCaretToMouse:
// with edges at 0, 10, 20 and 30, h = 13 gives column 2. A point past the last character's left
// edge gives the line end.
void UITextInput::dragSelectionTo(double x, double y)
{
    const int line = lineAtY(y);
    const String& text = lines[static_cast<size_t>(line)];
    const int length = static_cast<int>(text.size());
    const double h = x - (2 * textPadding + textIndent);
    int column = length;
    for (int i = 0; i < length; i = UITextColumns::next(text, i)) {
        if (prefixWidth(text, i) > h) {
            column = i;
            break;
        }
    }
    setSelection(caretLine, line, caretPosition, column);
}

// Shapes are positioned by their centre, hence the half sizes: left 10 and width 40 put the centre
// at 30.
void UITextInput::placeRect(ScreenShape* shape, double left, double top, double rectWidth, double rectHeight)
{
    if (!shape)
        return;
    shape->setScale(rectWidth, rectHeight);
    shape->setPosition(left + rectWidth / 2, top + rectHeight / 2);
    shape->visible = true;
}

void UITextInput::setSelection(int lineStart, int lineEnd, int colStart, int colEnd)
{
    if (lineStart == lineEnd && colStart == colEnd) {
        clearSelection();
        return;
    }
    // The far end is the one not at the caret, decided for line and column apart.
    const TextPosition start = clampPosition(lineStart, colStart);
    const TextPosition end = clampPosition(lineEnd, colEnd);
    selectionFarLine = lineStart == caretLine ? end.line : start.line;
    selectionFarColumn = colStart == caretPosition ? end.column : start.column;

    // Cleared first so that an early return below leaves nothing selected. The far end stored
    // above survives that, but the key code reads it only while hasSelection is set.
    clearSelection();
    const int topLine = std::min(lineStart, lineEnd);
    if (topLine < 0 || topLine >= getNumLines())
        return;
    // A negative start column draws from the line's very start.
    const int topColumn = lineStart < lineEnd ? colStart : lineEnd < lineStart ? colEnd : std::min(colStart, colEnd);
    TextPosition top = start;
    TextPosition bottom = end;
    if (bottom.line < top.line || (bottom.line == top.line && bottom.column < top.column))
        std::swap(top, bottom);
    // Ends that differed as given can meet once clamped, for instance two columns past the same
    // line's end.
    if (top.line == bottom.line && top.column == bottom.column)
        return;

    const double pitch = getLinePitch();
    const double left = textPadding + textIndent;
    const String& first = lines[static_cast<size_t>(top.line)];
    const int firstEnd = top.line < bottom.line ? static_cast<int>(first.size()) : bottom.column;
    const double x0 = topColumn < 0 ? 0 : prefixWidth(first, top.column) + 2;
    placeRect(
        selectionTopRect, left + x0, textPadding + top.line * pitch, rangeWidth(first, top.column, firstEnd), pitch);
    if (top.line < bottom.line) {
        const String& last = lines[static_cast<size_t>(bottom.line)];
        placeRect(
            selectionBottomRect, left, textPadding + bottom.line * pitch, prefixWidth(last, bottom.column), pitch);
        if (bottom.line != top.line + 1)
            placeRect(selectionMiddleRect, left, textPadding + (top.line + 1) * pitch, width - textPadding,
                (bottom.line - top.line - 1) * pitch);
    }
    hasSelection = true;
    selectionLineStart = top.line;
    selectionLineEnd = bottom.line;
    selectionColStart = top.column;
    selectionColEnd = bottom.column;
}

void UITextInput::selectAll()
{
    const int last = getNumLines() - 1;
    setSelection(0, last, 0, lineLength(last));
}

} // namespace Korvid
