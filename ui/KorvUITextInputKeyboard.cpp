// UITextInput: key presses, word jumps, and the mouse, scroll and blink events.
#include "KorvUITextInput.h"

#include "KorvCore.h"
#include "KorvCoreInput.h"
#include "KorvCoreServices.h"
#include "KorvInputEvent.h"
#include "KorvScreenShape.h"
#include "KorvTimer.h"
#include "KorvUIBox.h"
#include "KorvUIScrollContainer.h"
#include "KorvUITextColumns.h"

namespace Korvid {

namespace {

// Turns key presses and mouse, scroll and timer events into caret moves, selections and edits.
// onKeyDown needs the focus, opens a ChangeBatch for the whole key, tries the super-key chords,
// then the navigation keys, and passes what is left to typeKey, which edits a copy of the caret
// line and stores it back. Modifiers come from the core's current key state and count as released
// without a core. Moves with shift leave the caret in place and shift the selection's far end.
// handleEvent converts the box's mouse points to text coordinates for the caret and selection
// methods.
bool keyDown(KorvKEY left, KorvKEY right)
{
    const Core* core = CoreServices::getInstance()->getCore();
    if (!core)
        return false;
    const CoreInput* input = core->getInput();
    return input->getKeyState(left) || input->getKeyState(right);
}

// The cast through unsigned char keeps a byte such as 0xC3 at 195 where char is signed. Bytes of
// non-ASCII characters are not word bytes, so such characters end a word.
bool isWordByte(char byte)
{
    return UITextInput::isNumberOrCharacter(static_cast<char16_t>(static_cast<unsigned char>(byte)));
}

// Printable: not a control character, not DEL, and not half of a surrogate pair (which
// has no UTF-8 form of its own).
bool isPrintable(char16_t character)
{
    return (character >= 32 && character != 127) && !(character >= 0xD800 && character <= 0xDFFF);
}

bool isNumberKey(char16_t character)
{
    return (character >= '0' && character <= '9') || character == '-' || character == '.';
}

} // namespace

bool UITextInput::isNumberOrCharacter(char16_t character)
{
    return (character >= '0' && character <= '9') || (character >= 'A' && character <= 'Z')
        || (character >= 'a' && character <= 'z');
}

// Starts one byte past the column, so a call short of the line end moves on even from a separator:
// in "foo bar" column 0 gives 3, and 3 gives 7. The byte that stops the search may lie inside a
// multi-byte character, so the result is put on a character boundary.
int UITextInput::caretSkipWordForward(int line, int column) const
{
    const TextPosition at = clampPosition(line, column);
    const String& text = lines[static_cast<size_t>(at.line)];
    const int length = static_cast<int>(text.size());
    if (at.column >= length)
        return length;
    for (int i = at.column + 1; i < length; ++i) {
        if (!isWordByte(text[static_cast<size_t>(i)]))
            return UITextColumns::clampForward(text, i);
    }
    return length;
}

// Gives the start of the word before the column. The `at.column - 1` test passes over a separator
// directly before the caret: in "foo bar" column 7 gives 4, and column 4 skips the space at 3 and
// gives 0.
int UITextInput::caretSkipWordBack(int line, int column) const
{
    const TextPosition at = clampPosition(line, column);
    const String& text = lines[static_cast<size_t>(at.line)];
    for (int i = at.column; i > 0; --i) {
        const bool word = i < static_cast<int>(text.size()) && isWordByte(text[static_cast<size_t>(i)]);
        if (!word && i < at.column - 1)
            return UITextColumns::clamp(text, i + 1);
    }
    return 0;
}

// Moves the caret to the word's start and selects from there, so the far end is the word's end: in
// "foo bar" with the caret at 5, the caret goes to 4 and columns 4 to 7 are selected.
void UITextInput::selectWordAtCaret()
{
    caretPosition = caretSkipWordBack(caretLine, caretPosition);
    clearSelection();
    updateCaretPosition();
    setSelection(caretLine, caretLine, caretPosition, caretSkipWordForward(caretLine, caretPosition));
    updateCaretPosition();
}

void UITextInput::onKeyDown(KorvKEY key, char16_t character)
{
    if (!hasFocus)
        return;
    // Listeners hear of the change only when this goes out of scope, after the last step that uses
    // the input's members.
    const ChangeBatch batch(*this);
    // The caret line starts at -1 and may be stale after other edits, while the helpers below
    // index the lines with it directly.
    caretLine = clampLine(caretLine);
    const bool command = keyDown(KEY_LSUPER, KEY_RSUPER);
    const bool shift = keyDown(KEY_LSHIFT, KEY_RSHIFT);
    const bool word = keyDown(KEY_LALT, KEY_RALT);
    if (command && handleChord(key))
        return;
    switch (key) {
    case KEY_LEFT:
        moveLeft(command, word, shift);
        return;
    case KEY_RIGHT:
        moveRight(command, word, shift);
        return;
    case KEY_PAGEUP:
    case KEY_PAGEDOWN:
        pageScroll(key == KEY_PAGEUP ? -1 : 1);
        return;
    case KEY_UP:
    case KEY_DOWN:
        moveVertical(key == KEY_UP ? -1 : 1, shift);
        return;
    case KEY_ESCAPE:
        // A false answer means a listener deleted the input, so none of its members may be touched
        // after it.
        if (!multiLine && !dispatchPlain(EVENT_CANCEL))
            return;
        break;
    case KEY_RETURN:
        if (!multiLine) {
            dispatchPlain(EVENT_COMPLETE);
        } else {
            // The state is saved while the selection is still there. deleteSelection then sets the
            // caret to where insertLine splits.
            saveUndoState();
            deleteSelection();
            insertLine(true);
            // Needed for caretX: the check inside changedText leaves it alone when the caret
            // already stands on valid text.
            updateCaretPosition();
        }
        return;
    default:
        break;
    }
    typeKey(key, character);
}

bool UITextInput::dispatchPlain(int code)
{
    return dispatchOwnEvent(new Event(), code);
}

// Answering false for other keys lets onKeyDown go on, which is how super with an arrow key
// reaches moveLeft and moveRight.
bool UITextInput::handleChord(KorvKEY key)
{
    switch (key) {
    case 'a':
        selectAll();
        return true;
    case 'c':
        Copy();
        return true;
    case 'x':
        Cut();
        return true;
    case 'v':
        Paste();
        return true;
    case 'z':
        if (keyDown(KEY_LSHIFT, KEY_RSHIFT))
            Redo();
        else
            Undo();
        return true;
    case 'y':
        Redo();
        return true;
    default:
        return false;
    }
}

// The caret is passed as the start, which makes setSelection record the other end as the far one.
// If the two meet, the selection is cleared and the next shift move starts from the caret again.
void UITextInput::extendSelectionTo(int farLine, int farColumn)
{
    setSelection(caretLine, farLine, caretPosition, farColumn);
}

// Stays within a line. With the caret at 5 and nothing selected, shift and Left twice moves the
// far end to 4 and then 3, selecting columns 3 to 5, while the caret remains at 5.
void UITextInput::moveLeft(bool command, bool word, bool shift)
{
    caretPosition = UITextColumns::clamp(caretLineText(), caretPosition);
    const int farLine = hasSelection ? clampLine(selectionFarLine) : caretLine;
    const int farColumn = hasSelection ? selectionFarColumn : caretPosition;
    if (shift) {
        if (command)
            extendSelectionTo(farLine, 0);
        else if (word)
            extendSelectionTo(farLine, caretSkipWordBack(farLine, farColumn));
        else if (caretPosition > 0 && farColumn > 0)
            extendSelectionTo(farLine, UITextColumns::previous(lines[static_cast<size_t>(farLine)], farColumn));
        return;
    }
    if (command)
        caretPosition = 0;
    else if (word)
        caretPosition = caretSkipWordBack(caretLine, caretPosition);
    else if (caretPosition > 0)
        caretPosition = UITextColumns::previous(caretLineText(), caretPosition);
    else
        return;
    clearSelection();
    updateCaretPosition();
}

void UITextInput::moveRight(bool command, bool word, bool shift)
{
    caretPosition = UITextColumns::clamp(caretLineText(), caretPosition);
    if (caretPosition >= static_cast<int>(caretLineText().size()))
        return;
    const int farLine = hasSelection ? clampLine(selectionFarLine) : caretLine;
    const int farColumn = hasSelection ? selectionFarColumn : caretPosition;
    if (shift) {
        // Measured on the far end's line, which need not be the caret's once the selection spans
        // several lines.
        if (command)
            extendSelectionTo(farLine, lineLength(farLine));
        else if (word)
            extendSelectionTo(farLine, caretSkipWordForward(farLine, farColumn));
        else
            extendSelectionTo(farLine, UITextColumns::next(lines[static_cast<size_t>(farLine)], farColumn));
    } else {
        if (command)
            caretPosition = static_cast<int>(caretLineText().size());
        else if (word)
            caretPosition = caretSkipWordForward(caretLine, caretPosition);
        else
            caretPosition = UITextColumns::next(caretLineText(), caretPosition);
        clearSelection();
    }
    updateCaretPosition();
}

// The scroll amount is a fraction of the content: a view 200 high over content 1000 high moves by
// 0.2 per key. The test on the content height keeps the division from dividing by zero, and a
// single-line input has no container to scroll.
void UITextInput::pageScroll(int direction)
{
    if (!scrollContainer)
        return;
    const double contentHeight = scrollContainer->getContentSize().y;
    if (contentHeight > 0)
        scrollContainer->scrollVertical(direction * scrollContainer->getHeight() / contentHeight);
}

void UITextInput::moveVertical(int direction, bool shift)
{
    if (multiLine) {
        const int last = getNumLines() - 1;
        if (!shift) {
            clearSelection();
            const int target = caretLine + direction;
            if (target >= 0 && target <= last) {
                // The column is carried over and clamped by updateCaretPosition: from column 10 to
                // a line of 4 bytes the caret lands on 4, and the 10 is not remembered for the
                // next move.
                caretLine = target;
                updateCaretPosition();
            }
        } else if (hasSelection) {
            // The far end's line moves while the caret stays; a step beyond the first or last line
            // is ignored.
            const int target = clampLine(selectionFarLine) + direction;
            if (target >= 0 && target <= last)
                extendSelectionTo(target, selectionFarColumn);
        } else {
            const int target = caretLine + direction;
            if (target >= 0 && target <= last)
                extendSelectionTo(target, caretPosition);
        }
    }
    if (caret)
        caret->visible = true;
}

// Edits the caller's copy `line`, not the stored text, and moves the caret to match. A state is
// saved before a character that is not an ASCII letter or digit, so letters typed in a row add no
// undo states of their own.
bool UITextInput::typeCharacter(char16_t character, String& line)
{
    if (!isPrintable(character) || (numberOnly && !isNumberKey(character)))
        return false;
    if (!isNumberOrCharacter(character))
        saveUndoState();
    if (hasSelection) {
        deleteSelection();
        // deleteSelection changed the stored line and the caret, so the copy taken before it is
        // out of date.
        line = caretLineText();
    }
    const String typed(character);
    line = line.substr(0, static_cast<size_t>(caretPosition))
        + (character + line.substr(static_cast<size_t>(caretPosition)));
    // Columns count bytes, so a character such as U+00E9, two bytes in UTF-8, moves the caret by
    // 2.
    caretPosition += static_cast<int>(typed.size());
    return true;
}

// Answers true when the stored lines are already final; typeKey must then not write its older copy
// over them. On false, `line` holds the result and the caller stores it.
bool UITextInput::backspace(String& line)
{
    if (hasSelection) {
        saveUndoState();
        deleteSelection();
        return true;
    }
    if (caretPosition == 0 && caretLine > 0) {
        saveUndoState();
        --caretLine;
        // Taken before the join, so the caret ends where the two lines meet: "ab" and "cd" with
        // the caret at the start of "cd" become "abcd" with the caret at 2. The second line is
        // then removed as the range from caretLine + 1 to caretLine + 2.
        caretPosition = static_cast<int>(caretLineText().size());
        updateCaretPosition();
        caretLineText() += line;
        removeLines(static_cast<unsigned>(caretLine + 1), static_cast<unsigned>(caretLine + 2));
        return true;
    }
    if (caretPosition > 0) {
        saveUndoState();
        line = caretLineText();
        // Steps back a whole character, so a two-byte character ending at column 3 is removed from
        // column 1.
        const int start = UITextColumns::previous(line, caretPosition);
        line = line.substr(0, static_cast<size_t>(start)) + line.substr(static_cast<size_t>(caretPosition));
        caretPosition = start;
    }
    return false;
}

void UITextInput::typeKey(KorvKEY key, char16_t character)
{
    caretPosition = UITextColumns::clamp(caretLineText(), caretPosition);
    String line = caretLineText();
    // Control characters are refused here, so the Tab and Backspace characters insert nothing and
    // those keys are handled below.
    typeCharacter(character, line);
    if (key == KEY_TAB && multiLine) {
        saveUndoState();
        if (hasSelection)
            deleteSelection();
        line = caretLineText();
        line =
            line.substr(0, static_cast<size_t>(caretPosition)) + "\t" + line.substr(static_cast<size_t>(caretPosition));
        ++caretPosition;
    } else if (key == KEY_BACKSPACE && backspace(line)) {
        return;
    }
    // Stored before changedText, which clamps the caret against the stored text: after typing at
    // the end of "ab" the caret is at 3, and with the old line still stored it would be pulled
    // back to 2.
    caretLineText() = line;
    changedText();
    updateCaretPosition();
}

void UITextInput::handleEvent(Event* event)
{
    const EventDispatcher* source = event->getDispatcher();
    const int code = event->getEventCode();
    // Scrolling brings other lines into view; the colouring pass covers those and then refills the
    // labels.
    if (source == scrollContainer && code == EVENT_CHANGE) {
        applySyntaxFormatting();
    } else if (source == inputRect) {
        const InputEvent* input = InputEvent::of(event);
        if (!input)
            return;
        const Vector2 at = boxPoint(input->getMousePosition());
        // The box does not scroll but the text container does, so its offset is taken out: with
        // the container at y = -40, a point 10 below the box's top is at 50 in the text.
        const double textY = at.y - (textContainer ? textContainer->getPosition().y : 0);
        Core* core = CoreServices::getInstance()->getCore();
        switch (code) {
        case EVENT_MOUSEDOWN:
            // Without the focus onKeyDown ignores keys and the caret does not blink, so an input
            // whose parent is no ScreenEntity takes the focus itself.
            if (auto* parent = dynamic_cast<ScreenEntity*>(getParentEntity()))
                parent->focusChild(this);
            else
                hasFocus = true;
            // The caret is set before the drag starts because dragSelectionTo uses it as the fixed
            // end.
            setCaretToMouse(at.x, textY);
            draggingSelection = true;
            break;
        case EVENT_MOUSEUP:
            draggingSelection = false;
            break;
        case EVENT_MOUSEMOVE:
            if (core)
                core->setCursor(1);
            if (draggingSelection)
                dragSelectionTo(at.x, textY);
            break;
        case EVENT_MOUSEOVER:
        case EVENT_MOUSEOUT:
            if (core)
                core->setCursor(code == EVENT_MOUSEOVER ? 1 : 0);
            break;
        case EVENT_DOUBLECLICK:
            selectWordAtCaret();
            break;
        default:
            break;
        }
    } else if (source == blinkTimer && code == EVENT_TRIGGER && caret) {
        // The caret blinks only with the focus and with neither a selection nor a drag; otherwise
        // each tick hides it again, even if another method had just shown it.
        if (hasSelection || draggingSelection || !hasFocus)
            caret->visible = false;
        else
            caret->visible = !caret->visible;
    }
}

} // namespace Korvid
