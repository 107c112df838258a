/*
 * Builds and lays out a text field of one or many lines: the text lives in a list of lines, and a
 * pool of labels shows the ones in view. Resize sets how many labels are needed, checkBufferLines
 * creates them, and readjustBuffer hands line firstVisibleLine() + k to label k. In a multi-line
 * field with a highlighter, applySyntaxFormatting first turns the text into colour ranges per line
 * in lineColors. shownLines remembers what each label last displayed. The indent and the line
 * pitch place labels, line numbers and caret alike, so a change to either has to reach them
 * together.
 */
#include "KorvUITextInput.h"

#include "KorvEvent.h"
#include "KorvInputEvent.h"
#include "KorvLabel.h"
#include "KorvScreenLabel.h"
#include "KorvScreenShape.h"
#include "KorvTimer.h"
#include "KorvUIBox.h"
#include "KorvUIEvent.h"
#include "KorvUIScrollContainer.h"
#include "KorvUITextColumns.h"
#include "KorvUITheme.h"

#include <algorithm>
#include <cmath>

namespace Korvid {

namespace {

// The selection's single-precision light blue.
const Color SELECTION_COLOR(static_cast<double>(0.70980394f), static_cast<double>(0.83529413f), 1.0, 1.0);
constexpr int BLINK_MILLISECONDS = 500;
// More label pairs than any view shows: a bound for degenerate pitches and heights.
constexpr int MAX_BUFFER_LINES = 1000;

// The height of a label showing a line of text with the font's tallest and deepest
// glyphs: an empty label is only one pixel high, which would stack the lines on each other.
double textLineHeight(ScreenLabel* label)
{
    const double sampleHeight = label->getLabel()->getTextHeightForString("Hg|(") + 1.0;
    return std::max(label->getHeight(), sampleHeight);
}

bool sameRanges(const std::vector<LineColorData>& a, const std::vector<LineColorData>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const LineColorData& x, const LineColorData& y) {
        return x.rangeStart == y.rangeStart && x.rangeEnd == y.rangeEnd && x.color.r == y.color.r
            && x.color.g == y.color.g && x.color.b == y.color.b && x.color.a == y.color.a;
    });
}

ScreenShape* makeRect(double rectWidth, double rectHeight, const Color& color)
{
    auto* shape = new ScreenShape(SHAPE_RECT, rectWidth, rectHeight);
    shape->setPositionMode(POSITION_TOPLEFT);
    shape->setColor(color);
    return shape;
}

} // namespace

UITextInput::UITextInput(bool isMultiLine, double inputWidth, double inputHeight)
    : textColor(0.0, 0.0, 0.0, 1.0)
    , multiLine(isMultiLine)
{
    processInputEvents = true;
    positionMode = POSITION_TOPLEFT;
    fontName = UITheme::text(multiLine ? "uiTextInputFontNameMultiLine" : "uiTextInputFontName");
    fontSize = UITheme::number(multiLine ? "uiTextInputFontSizeMultiline" : "uiTextInputFontSize");
    // A single-line field takes its hit height and its height from the font size, whatever
    // inputHeight is: size 12 gives 24. The box behind it still follows inputHeight.
    const double hitHeight = multiLine ? inputHeight : fontSize + 12;

    textContainer = new ScreenEntity();
    textContainer->processInputEvents = true;

    lineSpacing = UITheme::number("textEditLineSpacing");
    skinInsets = UITheme::skinInsets("textBgSkin");
    textPadding = UITheme::number("textBgSkinPadding");
    const String skin = UITheme::text(multiLine ? "textBgSkinMultiline" : "textBgSkin");
    inputRect = new UIBox(skin, skinInsets.top, skinInsets.right, skinInsets.bottom, skinInsets.left,
        inputWidth + 2 * textPadding, inputHeight + 2 * textPadding);
    addChild(inputRect);

    if (multiLine) {
        // Its real size comes from restructLines or Resize, once the indent is known.
        lineNumberBg = makeRect(1, 1, Color(0.0, 0.0, 0.0, 0.3));
        addChild(lineNumberBg);
        lineNumberBg->visible = false;
        lineNumberAnchor = new ScreenEntity();
        textContainer->addChild(lineNumberAnchor);
    } else {
        textIndent = static_cast<int>(skinInsets.left * 0.5);
    }

    for (int code :
        {EVENT_MOUSEDOWN, EVENT_MOUSEUP, EVENT_DOUBLECLICK, EVENT_MOUSEMOVE, EVENT_MOUSEOVER, EVENT_MOUSEOUT})
        inputRect->addEventListener(this, code);
    inputRect->processInputEvents = true;
    inputRect->setPositionMode(POSITION_TOPLEFT);

    for (WatchedOwned<ScreenShape>* shape : {&selectionTopRect, &selectionMiddleRect, &selectionBottomRect}) {
        *shape = makeRect(1, 1, SELECTION_COLOR);
        (*shape)->visible = false;
        textContainer->addChild(*shape);
    }

    caret = makeRect(1, fontSize + 2, Color(0.0, 0.0, 0.0, 1.0));
    textContainer->addChild(caret);
    caret->visible = false;
    caret->setPosition(0, 3);

    blinkTimer = new Timer(true, BLINK_MILLISECONDS);
    blinkTimer->addEventListener(this, EVENT_TRIGGER);

    focusable = true;
    width = inputWidth;
    height = hitHeight;
    setHitbox(inputWidth, hitHeight);
    updateCaretPosition();

    if (multiLine) {
        scrollContainer = new UIScrollContainer(textContainer, false, true, 200, 200);
        scrollContainer->addEventListener(this, EVENT_CHANGE);
        addChild(scrollContainer);
    } else {
        addChild(textContainer);
        enableScissor = true;
    }

    checkBufferLines();
    insertLine(true);
}

UITextInput::~UITextInput()
{
    announceEnd();
}

UITextInput::ChangeBatch::ChangeBatch(UITextInput& edited)
    : input(&edited)
{
    ++edited.changeBatchDepth;
}

UITextInput::ChangeBatch::~ChangeBatch()
{
    // Batches may nest: with two open, the inner end takes the depth from 2 to 1 and sends
    // nothing, the outer takes it to 0 and sends.
    if (input && --input->changeBatchDepth == 0)
        input->sendHeldChanges();
}

void UITextInput::sendHeldChanges()
{
    // A listener may delete the input during the dispatch; the watched pointer then ends the loop
    // before heldChanges is read again. Each change is taken off the count before it is sent, so a
    // batch that ends inside a listener does not send it twice.
    const Watched<UITextInput> self(this);
    while (self && heldChanges > 0) {
        --heldChanges;
        dispatchOwnEvent(new UIEvent(), UIEVENT_CHANGE);
    }
}

ScreenShape* UITextInput::getSelectionShape(int which) const
{
    ScreenShape* const shapes[] = {selectionTopRect, selectionMiddleRect, selectionBottomRect};
    return which >= 0 && which < 3 ? shapes[which] : nullptr;
}

int UITextInput::clampLine(int line) const
{
    return std::clamp(line, 0, std::max(getNumLines() - 1, 0));
}

UITextInput::TextPosition UITextInput::clampPosition(int line, int column) const
{
    // The index is valid only while the list holds at least one line; clampLine answers 0 for an
    // empty one too.
    const int at = clampLine(line);
    return {at, UITextColumns::clamp(lines[static_cast<size_t>(at)], column)};
}

int UITextInput::lineLength(int line) const
{
    return static_cast<int>(lines[static_cast<size_t>(clampLine(line))].size());
}

int UITextInput::firstVisibleLine() const
{
    const double pitch = getLinePitch();
    if (!multiLine || pitch <= 0 || !textContainer)
        return 0;
    return static_cast<int>(std::trunc(-textContainer->getPosition().y / pitch));
}

const ScreenLabel* UITextInput::measuringLabel() const
{
    // Whichever label is still alive will do, as makeLabel builds each from the same font name and
    // size.
    for (const WatchedOwned<ScreenLabel>& label : lineLabels) {
        if (label)
            return label;
    }
    return nullptr;
}

double UITextInput::prefixWidth(const String& line, int count) const
{
    const ScreenLabel* measure = measuringLabel();
    if (count <= 0 || !measure)
        return 0;
    return measure->getLabel()->getTextWidthForString(line.substr(0, static_cast<size_t>(count)));
}

double UITextInput::rangeWidth(const String& line, int from, int to) const
{
    const ScreenLabel* measure = measuringLabel();
    if (to <= from || !measure)
        return 0;
    return measure->getLabel()->getTextWidthForString(
        line.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}

ScreenLabel* UITextInput::makeLabel(const Color& color) const
{
    const int antiAlias = useStrongHinting ? Label::ANTIALIAS_STRONG : Label::ANTIALIAS_FULL;
    auto* label = new ScreenLabel(String(), static_cast<int>(fontSize), fontName, antiAlias, false);
    label->setColor(color);
    return label;
}

void UITextInput::checkBufferLines()
{
    if (!textContainer)
        return;
    // The pool grows and is not cut back here, so after a shrink the spare labels remain and are
    // still filled. Each round adds one entry to lineLabels and one to shownLines, which
    // showInLabel relies on when it uses one k for both.
    for (; bufferLineCount < neededBufferLines; ++bufferLineCount) {
        if (multiLine && lineNumberAnchor) {
            ScreenLabel* number = makeLabel(lineNumberColor);
            lineNumberAnchor->addChild(number);
            numberLabels.emplace_back(number);
            number->visible = lineNumbersEnabled;
        }
        ScreenLabel* label = makeLabel(textColor);
        lineHeight = textLineHeight(label);
        textContainer->addChild(label);
        lineLabels.emplace_back(label);
        shownLines.emplace_back();
    }
}

void UITextInput::readjustBuffer()
{
    const double pitch = getLinePitch();
    const int first = firstVisibleLine();
    const double x = textPadding + textIndent;
    static const LineColorInfo uncoloured;
    for (size_t k = 0; k < lineLabels.size(); ++k) {
        const long index = static_cast<long>(first) + static_cast<long>(k);
        const bool onText = index >= 0 && index < getNumLines();
        const size_t at = static_cast<size_t>(onText ? index : 0);
        static const String empty;
        const String& text = onText ? lines[at] : empty;
        const LineColorInfo& colors = onText && at < lineColors.size() ? lineColors[at] : uncoloured;
        if (ScreenLabel* label = lineLabels[k]) {
            showInLabel(k, text, colors);
            label->setPosition(x, textPadding + first * pitch + static_cast<double>(k) * pitch);
        }
    }
    if (!lineNumbersEnabled)
        return;
    for (size_t k = 0; k < numberLabels.size(); ++k) {
        ScreenLabel* number = numberLabels[k];
        if (!number)
            continue;
        const String text = String::IntToString(first + static_cast<int>(k) + 1);
        if (number->getText() != text)
            number->setText(text);
        const double numberWidth = std::ceil(number->getLabel()->getTextWidth());
        // A negative x of the number's own width ends it at the anchor, so numbers of different
        // lengths line up on the right.
        number->setPosition(-numberWidth, textPadding + first * pitch + static_cast<double>(k) * pitch);
        number->visible = true;
    }
}

void UITextInput::showInLabel(size_t k, const String& text, const LineColorInfo& colors)
{
    // A label that already shows the text in the colours keeps its image.
    ShownLine& shown = shownLines[k];
    if (shown.valid && shown.text == text && sameRanges(shown.colors, colors.colors))
        return;
    ScreenLabel* label = lineLabels[k];
    label->getLabel()->clearColors();
    for (const LineColorData& range : colors.colors) {
        label->getLabel()->setColorForRange(range.color, range.rangeStart, range.rangeEnd);
        label->setColor(1.0, 1.0, 1.0, 1.0);
    }
    label->setText(text);
    shown = {text, colors.colors, true};
}

void UITextInput::restructLines()
{
    const double pitch = getLinePitch();
    for (size_t i = 0; i < lineLabels.size(); ++i) {
        if (ScreenLabel* label = lineLabels[i])
            label->setPosition(textPadding + textIndent, textPadding + static_cast<double>(i) * pitch, 0);
    }
    if (multiLine && lineNumbersEnabled && lineNumberBg)
        lineNumberBg->setShapeSize(textIndent, height);
    if (scrollContainer) {
        scrollContainer->setContentSize(width, getNumLines() * pitch + textPadding);
        fitBoxHitArea();
    }
}

void UITextInput::fitBoxHitArea()
{
    if (!inputRect)
        return;
    // Leaves the scroll bar's strip out of the box's hit area: a width of 300 with a bar of 10
    // gives an area 290 wide.
    const double hitWidth = width - (scrollContainer ? scrollContainer->getVScrollWidth() : 0);
    inputRect->setHitbox(hitWidth, height, -inputRect->getWidth() / 2, -inputRect->getHeight() / 2);
}

Vector2 UITextInput::boxPoint(const Vector2& eventPoint) const
{
    // Event points count half the hit area's size from the box's centre, and the area may
    // be narrower than the box.
    const Rectangle area = inputRect->getHitbox();
    // For a box of 310 and an area of 290, half the difference of 20 is added, so x = 100 becomes
    // 110.
    return Vector2(
        eventPoint.x + (inputRect->getWidth() - area.w) / 2, eventPoint.y + (inputRect->getHeight() - area.h) / 2);
}

void UITextInput::renumberLines()
{
    if (!multiLine)
        return;
    // Number labels run on past the end of the text, so the indent must fit the last buffer row
    // too.
    const int count = std::max(getNumLines(), bufferLineCount);
    textIndent = 0;
    if (lineNumbersEnabled) {
        textIndent = 15;
        // Each further digit adds 10: 9 rows give 15, 10 give 25, 100 give 35. The cap of 55 also
        // stops limit long before it could overflow.
        for (int limit = 10; count >= limit && textIndent < 55; limit *= 10)
            textIndent += 10;
    }
    // Text starts at textPadding + textIndent, so this ends the numbers 10 pixels to its left.
    if (lineNumberAnchor)
        lineNumberAnchor->setPositionX(textIndent + textPadding - 10);
}

void UITextInput::enableLineNumbers(bool enabled)
{
    lineNumbersEnabled = enabled;
    if (lineNumberBg)
        lineNumberBg->visible = enabled;
    restructLines();
}

void UITextInput::Resize(double newWidth, double newHeight)
{
    if (inputRect)
        inputRect->resizeBox(newWidth, newHeight);
    width = newWidth;
    height = newHeight;
    dirtyMatrix(true);
    setHitbox(newWidth, newHeight);
    if (!multiLine)
        return;
    fitBoxHitArea();
    const double pitch = getLinePitch();
    // One row more than fits covers a line cut off at the top: height 100 and pitch 20 give 6
    // rows.
    const double lines = pitch > 0 ? std::trunc(newHeight / pitch + 1) : 1;
    // A height that is no number gives one line.
    const double wanted = std::isnan(lines) ? 1 : lines;
    // Clamping comes before the cast, because converting a double beyond the range of int is
    // undefined.
    neededBufferLines = static_cast<int>(std::clamp(wanted, 1.0, static_cast<double>(MAX_BUFFER_LINES)));
    // The order matters: new labels raise bufferLineCount, renumberLines turns it into textIndent,
    // and applySyntaxFormatting ends in readjustBuffer, which places the labels by that indent.
    checkBufferLines();
    renumberLines();
    applySyntaxFormatting();
    if (lineNumbersEnabled && lineNumberBg)
        lineNumberBg->setShapeSize(textIndent, newHeight);
    if (scrollContainer)
        scrollContainer->Resize(newWidth, newHeight);
}

void UITextInput::Update()
{
    if (!multiLine) {
        const Vector2 at = getScreenPosition();
        scissorBox.setRect(
            at.x, at.y, width + skinInsets.right + skinInsets.left, height + skinInsets.bottom + skinInsets.top);
    }
    if (!caret)
        return;
    // Update hides the caret and never turns it on, so a caret made visible during a selection or
    // without focus is hidden again here.
    if (hasSelection)
        caret->visible = false;
    caret->setPosition(textIndent + caretX + 1, getLinePitch() * caretLine + textPadding);
    if (!hasFocus)
        caret->visible = false;
}

void UITextInput::showLine(unsigned int line, bool top)
{
    if (!scrollContainer)
        return;
    // The limit of 2^30 keeps the cast from turning a huge line number negative, which clampLine
    // would answer with the first line instead of the last.
    const double y = clampLine(static_cast<int>(std::min(line, 1u << 30))) * getLinePitch() + textPadding;
    const double travel = scrollContainer->getContentSize().y - scrollContainer->getHeight();
    if (travel <= 0) {
        scrollContainer->setScrollValue(0, 0);
        return;
    }
    // Scroll values are fractions of the travel: with content 1000, height 200 and y = 400, the
    // line comes to the top at 0.5 and to the middle at 0.375.
    scrollContainer->setScrollValue(0, (top ? y : y - 0.5 * scrollContainer->getHeight()) / travel);
}

void UITextInput::setTextColor(Color color)
{
    textColor = color;
    for (const WatchedOwned<ScreenLabel>& label : lineLabels) {
        if (label)
            label->setColor(color);
    }
    // Coloured lines turn their labels white again at the next refill.
    for (ShownLine& shown : shownLines)
        shown.valid = false;
}

void UITextInput::setLineNumberColor(Color color)
{
    lineNumberColor = color;
    for (const WatchedOwned<ScreenLabel>& label : numberLabels) {
        if (label)
            label->setColor(color);
    }
}

void UITextInput::setSelectionColor(Color color)
{
    for (ScreenShape* shape : {selectionTopRect.get(), selectionMiddleRect.get(), selectionBottomRect.get()}) {
        if (shape)
            shape->setColor(color);
    }
}

void UITextInput::setCursorColor(Color color)
{
    if (caret)
        caret->setColor(color);
}

void UITextInput::setBackgroundColor(Color color)
{
    if (inputRect)
        inputRect->setColor(color);
}

void UITextInput::setNumberOnly(bool onlyNumbers)
{
    numberOnly = onlyNumbers;
}

void UITextInput::setSyntaxHighlighter(UITextInputSyntaxHighlighter* highlighter)
{
    syntaxHighlighter = highlighter;
}

void UITextInput::applySyntaxFormatting()
{
    if (!syntaxHighlighter || !multiLine) {
        readjustBuffer();
        return;
    }
    const double pitch = getLinePitch();
    const int count = getNumLines();
    int first = 0;
    int end = count;
    if (!recolorAll && pitch > 0) {
        const int unclamped = firstVisibleLine();
        first = std::max(unclamped, 0);
        end = std::min(unclamped + static_cast<int>(std::min(std::trunc(height / pitch), 1e6)) + 1, count);
    }
    String text;
    for (int i = first; i < end; ++i) {
        text += lines[static_cast<size_t>(i)];
        if (i != count - 1)
            text += String("\n");
    }
    const std::vector<SyntaxHighlightToken> tokens = syntaxHighlighter->highlightText(text);
    // Must run before applyTokens, which appends its ranges and indexes lineColors by line: this
    // sizes the list and empties the old ranges, which would otherwise pile up.
    resetLineColors(first, end);
    applyTokens(tokens, first, end);
    readjustBuffer();
}

void UITextInput::resetLineColors(int first, int end)
{
    if (recolorAll) {
        lineColors.assign(lines.size(), LineColorInfo());
        recolorAll = false;
        return;
    }
    // Lines outside the parsed range keep their ranges under their index.
    lineColors.resize(lines.size());
    for (int i = std::max(first, 0); i < end; ++i)
        lineColors[static_cast<size_t>(i)].colors.clear();
}

void UITextInput::applyTokens(const std::vector<SyntaxHighlightToken>& tokens, int first, int end)
{
    int line = first;
    unsigned int column = 0;
    for (const SyntaxHighlightToken& token : tokens) {
        if (token.text == String("\n")) {
            // The parsed text can end in a newline, which must not lead past the last line of the
            // range, so the line stays at end - 1.
            line = line + 1 < end ? line + 1 : end - 1;
            column = 0;
            continue;
        }
        if (line < 0 || line >= getNumLines())
            continue;
        const unsigned int length = static_cast<unsigned int>(token.text.size());
        // Ranges include their last column: a three-byte token at column 0 covers 0 to 2 and the
        // next starts at 3. An empty token covers one column and takes up one as well.
        const unsigned int last = length < 2 ? column : column + length - 1;
        lineColors[static_cast<size_t>(line)].colors.push_back({token.color, column, last});
        column += std::max(length, 1u);
    }
}

} // namespace Korvid
