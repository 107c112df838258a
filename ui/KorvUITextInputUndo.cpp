// UITextInput: the undo history, find and replace.
#include "KorvUITextInput.h"

#include "KorvUITextColumns.h"

#include <algorithm>

namespace Korvid {

// The whole text is copied into each snapshot, so a state can be restored without replaying edits
// between states.
UITextInputUndoState UITextInput::currentState() const
{
    UITextInputUndoState state;
    state.text = getText();
    state.caretLine = caretLine;
    state.caretPosition = caretPosition;
    state.hasSelection = hasSelection;
    // Without a selection the far end stays at 0, 0; setUndoState reads it only when hasSelection
    // is set.
    if (hasSelection) {
        state.selectionFarLine = selectionFarLine;
        state.selectionFarColumn = selectionFarColumn;
    }
    return state;
}

void UITextInput::saveUndoState()
{
    undoRing.save(currentState());
}

// The state comes by value: Undo and Redo pass a slot of undoRing, and this copy stays whole
// whatever the calls below do to that slot.
void UITextInput::setUndoState(UITextInputUndoState state)
{
    const ChangeBatch batch(*this);
    clearSelection();
    setText(state.text);
    // The caret follows the text because its line and column are positions in the restored text.
    caretLine = state.caretLine;
    caretPosition = state.caretPosition;
    updateCaretPosition();
    if (state.hasSelection)
        setSelection(caretLine, state.selectionFarLine, caretPosition, state.selectionFarColumn);
}

void UITextInput::Undo()
{
    // With A and B saved and C on screen, the ring keeps C in slot 2 and returns B; a Redo then
    // returns C.
    if (const UITextInputUndoState* state = undoRing.undo(currentState()))
        setUndoState(*state);
}

void UITextInput::Redo()
{
    if (const UITextInputUndoState* state = undoRing.redo())
        setUndoState(*state);
}

void UITextInput::replaceMatch(const FindMatch& match, const String& replacement)
{
    const TextPosition start = clampPosition(match.lineNumber, match.caretStart);
    // An end before the start is raised to the start, so such a match removes nothing and the
    // replacement is inserted there.
    const TextPosition end = clampPosition(match.lineNumber, std::max(match.caretEnd, match.caretStart));
    String& line = lines[static_cast<size_t>(start.line)];
    line =
        line.substr(0, static_cast<size_t>(start.column)) + replacement + line.substr(static_cast<size_t>(end.column));
    changedText();
}

void UITextInput::findString(String text, bool replace, String replacement)
{
    const ChangeBatch batch(*this);
    clearSelection();
    finder.search(lines, text);
    if (finder.getMatches().empty())
        return;
    if (replace) {
        if (FindMatch* match = finder.current()) {
            replaceMatch(*match, replacement);
            // The match now spans the replacement: a start of 4 and 3 new bytes give an end of 7,
            // which findCurrent can select.
            match->caretEnd = match->caretStart + static_cast<int>(replacement.size());
        }
    }
    finder.setIndex(0);
    findCurrent();
}

void UITextInput::findCurrent()
{
    const FindMatch* match = finder.current();
    if (!match)
        return;
    // Stepping through matches does not search again, so the text may have changed since these
    // columns were recorded.
    const TextPosition start = clampPosition(match->lineNumber, match->caretStart);
    const TextPosition end = clampPosition(match->lineNumber, match->caretEnd);
    caretLine = start.line;
    caretPosition = start.column;
    updateCaretPosition();
    showLine(static_cast<unsigned>(start.line), false);
    setSelection(start.line, start.line, start.column, end.column);
}

void UITextInput::findNext()
{
    if (finder.step(1))
        findCurrent();
}

void UITextInput::findPrevious()
{
    if (finder.step(-1))
        findCurrent();
}

void UITextInput::replaceAll(String text, String replacement)
{
    // Each line is handled by itself, so a search text that spans a line end finds nothing.
    for (String& line : lines)
        line = line.replace(text, replacement);
    recolorAll = true;
    changedText();
}

} // namespace Korvid
