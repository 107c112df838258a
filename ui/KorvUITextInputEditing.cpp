// UITextInput: reading and changing the text, and the clipboard.
#include "KorvUITextInput.h"

#include "KorvCore.h"
#include "KorvCoreServices.h"
#include "KorvUITextColumns.h"

#include <algorithm>
#include <utility>

namespace Korvid {

namespace {

// Reads and rewrites the list of lines, and moves text to and from the clipboard. An edit first
// changes the lines and the caret, then lays out the labels again if the line count may have
// changed, and finally calls changedText, which recolours and counts one report. Edits call each
// other, so those of several steps open a ChangeBatch, and the reports wait until the outermost
// one ends. The selection's stored ends are read through selectedRange, as the text may have
// changed since they were set.
Core* platformCore()
{
    return CoreServices::getInstance()->getCore();
}

} // namespace

String operator+(char16_t character, const String& text)
{
    return character == 0 ? text : String(character) + text;
}

// While insertText runs its steps this does nothing, so a nested deleteSelection neither recolours
// half-edited text nor counts a report. The caret is put back on the text before the colouring
// pass, and outside a batch the report goes out at once.
void UITextInput::changedText()
{
    if (insertingText)
        return;
    keepCaretOnText();
    applySyntaxFormatting();
    ++heldChanges;
    if (changeBatchDepth == 0)
        sendHeldChanges();
}

void UITextInput::keepCaretOnText()
{
    const TextPosition at = clampPosition(caretLine, caretPosition);
    if (at.line == caretLine && at.column == caretPosition)
        return;
    caretLine = at.line;
    caretPosition = at.column;
    caretX = textPadding + prefixWidth(caretLineText(), caretPosition);
}

void UITextInput::afterLineCountChange()
{
    if (multiLine)
        renumberLines();
    restructLines();
}

void UITextInput::insertText(String text)
{
    const ChangeBatch batch(*this);
    const std::vector<String> pieces = text.split("\n");
    // Must be set before deleteSelection and dropped again before the closing changedText, which
    // would otherwise be swallowed.
    insertingText = true;
    if (hasSelection)
        deleteSelection();
    const TextPosition at = clampPosition(caretLine, caretPosition);
    caretLine = at.line;
    String& line = caretLineText();
    // The tail is copied before the line is cut. With "abcd", the caret at 2 and "X\nY" inserted,
    // the line becomes "abX" and the new line "Ycd".
    const String after = line.substr(static_cast<size_t>(at.column));
    line = line.substr(0, static_cast<size_t>(at.column)) + pieces.front();
    if (pieces.size() == 1) {
        line += after;
        caretPosition = at.column + static_cast<int>(text.size());
    } else {
        // One splice for all new lines, whatever the text's length.
        std::vector<String> added(pieces.begin() + 1, pieces.end());
        added.back() += after;
        // May move the strings in memory, so the reference `line` must not be used after this.
        lines.insert(lines.begin() + caretLine + 1, added.begin(), added.end());
        caretLine += static_cast<int>(added.size());
        caretPosition = static_cast<int>(caretLineText().size());
    }
    insertingText = false;
    restructLines();
    if (multiLine)
        renumberLines();
    changedText();
    updateCaretPosition();
}

// With "hello" and the caret at 2 the line becomes "he", and "llo" starts the next line with the
// caret at column 0. Without `after` the text stays as it is and only the change is reported.
int UITextInput::insertLine(bool after)
{
    if (after) {
        if (lines.empty()) {
            lines.emplace_back();
            caretLine = 0;
        } else {
            const TextPosition at = clampPosition(caretLine, caretPosition);
            String& line = lines[static_cast<size_t>(at.line)];
            String rest = line.substr(static_cast<size_t>(at.column));
            line = line.substr(0, static_cast<size_t>(at.column));
            lines.insert(lines.begin() + at.line + 1, std::move(rest));
            caretLine = at.line + 1;
            caretPosition = 0;
        }
        afterLineCountChange();
    }
    changedText();
    return 1;
}

std::pair<UITextInput::TextPosition, UITextInput::TextPosition> UITextInput::selectedRange() const
{
    TextPosition top = clampPosition(selectionLineStart, selectionColStart);
    TextPosition bottom = clampPosition(selectionLineEnd, selectionColEnd);
    if (bottom.line < top.line || (bottom.line == top.line && bottom.column < top.column))
        std::swap(top, bottom);
    return {top, bottom};
}

void UITextInput::deleteSelection()
{
    if (!hasSelection)
        return;
    const ChangeBatch batch(*this);
    const auto [top, bottom] = selectedRange();
    String& first = lines[static_cast<size_t>(top.line)];
    // Copied before `first` is overwritten, since both ends may lie on the same line: "abcdef"
    // with columns 2 to 4 selected becomes "ab" + "ef".
    const String rest = lines[static_cast<size_t>(bottom.line)].substr(static_cast<size_t>(bottom.column));
    first = first.substr(0, static_cast<size_t>(top.column)) + rest;
    caretLine = top.line;
    caretPosition = top.column;
    if (top.line < bottom.line)
        removeLines(static_cast<unsigned>(top.line + 1), static_cast<unsigned>(bottom.line + 1));
    clearSelection();
    updateCaretPosition();
    changedText();
}

void UITextInput::removeLines(unsigned int first, unsigned int end)
{
    const unsigned count = static_cast<unsigned>(lines.size());
    first = std::max(first, 1u);
    end = std::min(end, count);
    if (first < end)
        lines.erase(lines.begin() + first, lines.begin() + end);
    caretLine = clampLine(caretLine);
    afterLineCountChange();
    changedText();
}

String UITextInput::getText() const
{
    if (!multiLine)
        return lines.front();
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            joined.push_back('\n');
        joined += lines[i].getSTLString();
    }
    return String(joined);
}

void UITextInput::setText(String text)
{
    const ChangeBatch batch(*this);
    if (multiLine) {
        // An entirely empty text leaves nothing selected, and insertText then simply inserts at
        // the caret. Both changedText calls on this path are held by the batch.
        selectAll();
        insertText(text);
        clearSelection();
    } else {
        caretLine = clampLine(caretLine);
        caretLineText() = text;
        caretPosition = static_cast<int>(text.size());
        clearSelection();
        updateCaretPosition();
    }
    changedText();
}

String UITextInput::getLineText(unsigned int index) const
{
    return index < lines.size() ? lines[index] : String();
}

String UITextInput::getSelectionText() const
{
    if (!hasSelection)
        return String();
    const auto [top, bottom] = selectedRange();
    const String& first = lines[static_cast<size_t>(top.line)];
    if (top.line == bottom.line)
        return first.substr(static_cast<size_t>(top.column), static_cast<size_t>(bottom.column - top.column));
    std::string text = first.substr(static_cast<size_t>(top.column)).getSTLString();
    for (int i = top.line + 1; i < bottom.line; ++i)
        text += "\n" + lines[static_cast<size_t>(i)].getSTLString();
    text += "\n" + lines[static_cast<size_t>(bottom.line)].substr(0, static_cast<size_t>(bottom.column)).getSTLString();
    return String(text);
}

void UITextInput::Copy()
{
    if (hasSelection && platformCore())
        platformCore()->copyStringToClipboard(getSelectionText());
}

// The undo state is saved before the deletion so that it holds the text with the selection still
// in it; Paste keeps the same order.
void UITextInput::Cut()
{
    saveUndoState();
    Copy();
    if (hasSelection)
        deleteSelection();
}

void UITextInput::Paste()
{
    saveUndoState();
    insertText(platformCore() ? platformCore()->getClipboardString() : String());
}

} // namespace Korvid
