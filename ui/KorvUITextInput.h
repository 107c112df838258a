#pragma once

#include "KorvColor.h"
#include "KorvString.h"
#include "KorvUIElement.h"
#include "KorvUITextFinder.h"
#include "KorvUITextInputRecords.h"
#include "KorvUITextInputSyntaxHighlighter.h"
#include "KorvUITextUndoRing.h"
#include "KorvUITheme.h"
#include "KorvWatchedOwned.h"

#include <memory>
#include <utility>
#include <vector>

namespace Korvid {

class ScreenLabel;
class ScreenShape;
class Timer;
class UIBox;
class UIScrollContainer;
class UITextInputSyntaxHighlighter;

// The text editor widget: a single-line field or a multi-line editor with optional line
// numbers and syntax colouring. The text is a list of lines without line ends, never
// wrapped, drawn by a pool of recycled labels (one per visible line). Columns count bytes
// of a line's UTF-8 text; every line and column that reaches the text is clamped onto an
// existing line and a character boundary first. Reports edits with UIEVENT_CHANGE, Return
// and Escape of a single-line field with plain EVENT_COMPLETE and EVENT_CANCEL. An edit of
// several steps (a key, setText, an undo) reports its changes once it is done, so that no step
// runs after a listener deleted the input. Acts on keys only while it has the focus; the
// clipboard, undo and select-all chords use the super keys. A part someone else deleted (a
// line's label, the caret, the box) is left out: the text stays whole, only what it showed or
// took in goes.
class UITextInput : public UIElement {
public:
    // A single-line input is its font size + 12 high whatever the height given.
    UITextInput(bool multiLine, double width, double height);
    // Deletes every part it made that is still there: labels, shapes, box, timer and scroll
    // container.
    ~UITextInput() override;

    // Layout and drawing.
    void Resize(double width, double height) override;
    // Clips a single-line input and places (or hides) the caret.
    void Update() override;
    // Refills the labels for the current scroll position.
    void readjustBuffer();
    // Creates label pairs until there are as many as the view needs.
    void checkBufferLines();
    // Re-places the labels from the top and sizes the number column and the content.
    void restructLines();
    // Sizes the line-number column from the line count (multi-line only).
    void renumberLines();
    void enableLineNumbers(bool enabled);
    // Scrolls a multi-line input so that the line is at the top or centred.
    void showLine(unsigned int line, bool top);
    void setTextColor(Color color);
    void setLineNumberColor(Color color);
    void setSelectionColor(Color color);
    void setCursorColor(Color color);
    void setBackgroundColor(Color color);
    void setNumberOnly(bool numberOnly);
    // Null for a single-line input; the input owns it.
    UIScrollContainer* getScrollContainer() const { return scrollContainer; }

    // Syntax colouring: null switches it off; the highlighter is not owned.
    void setSyntaxHighlighter(UITextInputSyntaxHighlighter* highlighter);
    // Colours the lines in view (every line after replaceAll), then readjustBuffer.
    void applySyntaxFormatting();

    // Caret and selection.
    void updateCaretPosition();
    // Moves the caret to the line and column nearest to a point in text coordinates.
    void setCaretToMouse(double x, double y);
    // Selects between two ends given in either order; equal ends select nothing.
    void setSelection(int lineStart, int lineEnd, int colStart, int colEnd);
    void clearSelection();
    void selectAll();
    // Selects from the caret to the point (text coordinates); the caret stays.
    void dragSelectionTo(double x, double y);
    void onLoseFocus() override;
    void selectLineFromOffset() {}

    // Editing.
    // Notifies a change: recolours and dispatches UIEVENT_CHANGE (held back inside insertText,
    // and until the end of an edit of several steps).
    void changedText();
    // Inserts at the caret over the selection; each "\n" starts a new line.
    void insertText(String text);
    // Splits the caret line at the caret when `after` is set; always notifies; returns 1.
    int insertLine(bool after);
    // Deletes the selected text; nothing without a selection.
    void deleteSelection();
    // Removes lines first..end-1, never line 0.
    void removeLines(unsigned int first, unsigned int end);
    String getText() const;
    void setText(String text);
    // Empty past the last line.
    String getLineText(unsigned int index) const;
    String getSelectionText() const;
    void Copy();
    void Cut();
    void Paste();

    // Keyboard and mouse.
    void onKeyDown(KorvKEY key, char16_t character) override;
    void handleEvent(Event* event) override;
    // ASCII letters and digits.
    static bool isNumberOrCharacter(char16_t character);
    int caretSkipWordForward(int line, int column) const;
    int caretSkipWordBack(int line, int column) const;
    void selectWordAtCaret();

    // Undo, find and replace.
    void saveUndoState();
    void setUndoState(UITextInputUndoState state);
    void Undo();
    void Redo();
    // Finds every occurrence, optionally replaces the current one first, selects the first.
    void findString(String text, bool replace = false, String replacement = String());
    void findNext();
    void findPrevious();
    void findCurrent();
    void replaceAll(String text, String replacement);

    // State for observers.
    int getNumLines() const { return static_cast<int>(lines.size()); }
    int getCaretLine() const { return caretLine; }
    int getCaretPosition() const { return caretPosition; }
    bool isSelected() const { return hasSelection; }
    // First line, last line, first column, end column of the selection in text order.
    struct SelectionBounds {
        int lineStart, lineEnd, colStart, colEnd;
    };
    SelectionBounds getSelectionBounds() const
    {
        return {selectionLineStart, selectionLineEnd, selectionColStart, selectionColEnd};
    }
    bool isMultiLine() const { return multiLine; }
    int getTextIndent() const { return textIndent; }
    double getLinePitch() const { return lineHeight + lineSpacing; }
    double getTextPadding() const { return textPadding; }
    double getCaretX() const { return caretX; }
    int getBufferLineCount() const { return bufferLineCount; }
    const std::vector<WatchedOwned<ScreenLabel>>& getLineLabels() const { return lineLabels; }
    const std::vector<WatchedOwned<ScreenLabel>>& getNumberLabels() const { return numberLabels; }
    const std::vector<LineColorInfo>& getLineColors() const { return lineColors; }
    const std::vector<FindMatch>& getFindMatches() const { return finder.getMatches(); }
    int getFindIndex() const { return finder.getIndex(); }
    const UITextUndoRing& getUndoRing() const { return undoRing; }
    ScreenShape* getCaret() const { return caret; }
    ScreenShape* getSelectionShape(int which) const;
    ScreenEntity* getTextContainer() const { return textContainer; }
    UIBox* getInputRect() const { return inputRect; }

    // Line labels made from now on use strong hinting (anti-alias mode 2).
    bool useStrongHinting = false;

private:
    // Holds back the change reports of the edit it spans; the outermost sends them at its end.
    class ChangeBatch {
    public:
        explicit ChangeBatch(UITextInput& input);
        ~ChangeBatch();
        ChangeBatch(const ChangeBatch&) = delete;
        ChangeBatch& operator=(const ChangeBatch&) = delete;

    private:
        const Watched<UITextInput> input;
    };
    void sendHeldChanges();

    // A line and column on an existing line and a character boundary.
    struct TextPosition {
        int line;
        int column;
    };
    // The one place where outside or stale indices meet the text.
    int clampLine(int line) const;
    TextPosition clampPosition(int line, int column) const;
    int lineLength(int line) const;
    // The selection's two ends clamped onto the text, in text order.
    std::pair<TextPosition, TextPosition> selectedRange() const;
    const String& caretLineText() const { return lines[static_cast<size_t>(caretLine)]; }
    String& caretLineText() { return lines[static_cast<size_t>(caretLine)]; }

    int firstVisibleLine() const;
    // The label that measures text: the first line label still there; null without one.
    const ScreenLabel* measuringLabel() const;
    // Width in whole pixels of the line's first `count` bytes.
    double prefixWidth(const String& line, int count) const;
    double rangeWidth(const String& line, int from, int to) const;
    int lineAtY(double y) const;
    ScreenLabel* makeLabel(const Color& color) const;
    // Gives line label k the text and colour ranges unless it already shows them.
    void showInLabel(size_t k, const String& text, const LineColorInfo& colors);
    void hideSelectionShapes();
    // Draws a selection shape as the rectangle (left, top, width, height).
    static void placeRect(ScreenShape* shape, double left, double top, double rectWidth, double rectHeight);
    // Moves a caret that an edit left off the text back onto it, without showing it.
    void keepCaretOnText();
    void afterLineCountChange();
    // The background box takes the mouse from its top-left corner up to the vertical bar.
    void fitBoxHitArea();
    // A point of the box's mouse events measured from the box's top-left corner.
    Vector2 boxPoint(const Vector2& eventPoint) const;
    // Answers whether the input is still there once the listeners ran.
    bool dispatchPlain(int code);

    // Keyboard steps; each answers whether the key was taken.
    bool handleChord(KorvKEY key);
    void moveLeft(bool command, bool word, bool shift);
    void moveRight(bool command, bool word, bool shift);
    void moveVertical(int direction, bool shift);
    void pageScroll(int direction);
    void typeKey(KorvKEY key, char16_t character);
    bool typeCharacter(char16_t character, String& line);
    // Answers whether the Backspace finished the key.
    bool backspace(String& line);
    void extendSelectionTo(int farLine, int farColumn);
    UITextInputUndoState currentState() const;
    void replaceMatch(const FindMatch& match, const String& replacement);

    // Colouring pass helpers.
    void resetLineColors(int first, int end);
    void applyTokens(const std::vector<SyntaxHighlightToken>& tokens, int first, int end);

    std::vector<LineColorInfo> lineColors;
    WatchedOwned<ScreenEntity> lineNumberAnchor;
    bool lineNumbersEnabled = false;
    Color textColor;
    Color lineNumberColor;
    bool numberOnly = false;
    WatchedOwned<ScreenShape> selectionTopRect;
    WatchedOwned<ScreenShape> selectionMiddleRect;
    WatchedOwned<ScreenShape> selectionBottomRect;
    bool recolorAll = false;
    double textPadding = 0;
    double lineSpacing = 0;
    int selectionLineStart = 0;
    int selectionLineEnd = 0;
    int selectionColStart = 0;
    int selectionColEnd = 0;
    WatchedOwned<ScreenShape> lineNumberBg;
    int textIndent = 0;
    bool insertingText = false;
    int changeBatchDepth = 0;
    int heldChanges = 0;
    int selectionFarLine = 0;
    int selectionFarColumn = 0;
    bool draggingSelection = false;
    bool hasSelection = false;
    int caretPosition = 0;
    // The caller's; no script can make or delete one.
    UITextInputSyntaxHighlighter* syntaxHighlighter = nullptr;
    WatchedOwned<ScreenEntity> textContainer;
    UITextFinder finder;
    UITextUndoRing undoRing;
    bool multiLine;
    WatchedOwned<Timer> blinkTimer;
    // Takes the mouse: without it the input takes no presses.
    WatchedOwned<UIBox> inputRect;
    WatchedOwned<ScreenShape> caret;
    UISkinInsets skinInsets;
    double caretX = 0;
    int bufferLineCount = 0;
    int neededBufferLines = 1;
    WatchedOwned<UIScrollContainer> scrollContainer;
    String fontName;
    double fontSize = 0;
    double lineHeight = 0;
    int caretLine = -1;
    std::vector<String> lines;
    std::vector<WatchedOwned<ScreenLabel>> lineLabels;
    std::vector<WatchedOwned<ScreenLabel>> numberLabels;
    // What each line label was last given; its image is rebuilt only when that changes.
    struct ShownLine {
        String text;
        std::vector<LineColorData> colors;
        bool valid = false;
    };
    std::vector<ShownLine> shownLines;
};

// The character (UTF-16, converted to UTF-8; 0 gives nothing) followed by the text.
String operator+(char16_t character, const String& text);

} // namespace Korvid
