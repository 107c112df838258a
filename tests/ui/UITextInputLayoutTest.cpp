/*
 * Checks how an input turns its text into labels, caret, selection rectangles and colours, and how
 * the mouse and scrolling act on them. Expected positions are worked out from the input's own line
 * pitch, padding and measured text widths, so they follow the font and theme in use. The labels
 * are a pool of slots: slot 0 shows the first line in view, and scrolling gives the slots other
 * lines. Tests that scroll or blink run a world step before they read the result. Two small
 * highlighters near the end supply tokens for the colouring tests.
 */
#include "TextInputFixture.h"

#include "KorvConfig.h"
#include "KorvCoreServices.h"
#include "KorvLabel.h"
#include "KorvScreenLabel.h"
#include "KorvScreenShape.h"
#include "KorvUIScrollContainer.h"
#include "KorvUITextInputSyntaxHighlighter.h"
#include "KorvUITheme.h"

#include <cmath>
#include <string>

using namespace Korvid;

namespace {

// The line end goes in front of every line but the first, so the text has exactly count lines and
// no empty one at the end.
std::string numberedLines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? "\n" : "") + std::string("line ") + std::to_string(i);
    return text;
}

class TextInputLayout : public KorvTest::TextInputTest {
protected:
    // A multi-line input whose view holds `slots` label slots.
    UITextInput* withSlots(int slots)
    {
        // The pool never shrinks: measure the pitch on another input of one slot.
        const double pitch = make(true, 300, 1)->getLinePitch();
        // The pool size is the whole part of height / pitch + 1. For 6 slots and a pitch of 20,
        // the height is 101 and 101 / 20 + 1 = 6.05 gives 6. The extra unit keeps a rounding error
        // in the division from losing a slot.
        return make(true, 300, (slots - 1) * pitch + 1);
    }
    // The index is a slot of the pool, not a line of the text; the two agree only while the view
    // is at the top.
    static std::string labelText(const UITextInput* input, size_t k)
    {
        return input->getLineLabels()[k]->getText().getSTLString();
    }
    // Measuring with the input's own label gives the same font and size as the text on screen.
    static double width(const UITextInput* input, const char* text)
    {
        return input->getLineLabels()[0]->getLabel()->getTextWidthForString(text);
    }
};

TEST_F(TextInputLayout, ThePoolHoldsTheLinesInViewWhateverTheTextLength)
{
    UITextInput* input = make(true, 300, 200);
    const double pitch = input->getLinePitch();
    ASSERT_GT(pitch, 0);
    // One slot more than the lines that fit, for a line cut off at the edge of the view: with a
    // pitch of 20, a height of 200 gives 11.
    const int slots = static_cast<int>(std::trunc(200 / pitch + 1));
    EXPECT_EQ(input->getBufferLineCount(), slots);
    input->setText(numberedLines(500).c_str());
    EXPECT_EQ(input->getBufferLineCount(), slots);
    EXPECT_EQ(labelText(input, 0), "line 0");
    EXPECT_EQ(input->getScrollContainer()->getContentSize().y, 500 * pitch + input->getTextPadding());

    input->setText("a\nb");
    EXPECT_EQ(labelText(input, 1), "b");
    EXPECT_EQ(labelText(input, 2), "") << "slots past the last line are empty";
}

TEST_F(TextInputLayout, ScrollingRefillsTheLabelsAtTheLinesTruePlace)
{
    UITextInput* input = make(true, 300, 200);
    input->setText(numberedLines(100).c_str());
    const double pitch = input->getLinePitch();
    UIScrollContainer* container = input->getScrollContainer();
    // The scroll value is a share of this distance, the content height less the view height, so
    // dividing a wanted offset by it gives the value to set.
    const double travel = container->getContentSize().y - container->getHeight();
    container->setScrollValue(0, 1.5 * pitch / travel);
    world.step();
    ASSERT_NEAR(input->getTextContainer()->getPosition().y, -1.5 * pitch, 1.0);
    EXPECT_EQ(labelText(input, 0), "line 1");
    EXPECT_EQ(input->getLineLabels()[0]->getPosition().y, input->getTextPadding() + pitch);

    input->focusChild(input);
    press(KEY_PAGEDOWN);
    world.step();
    // Page Down adds the view height divided by the content height to the scroll value. The new
    // value times the travel, negated and rounded down, is the container's position.
    const double expected = std::floor((1.5 * pitch / travel + 200 / container->getContentSize().y) * -travel);
    EXPECT_NEAR(input->getTextContainer()->getPosition().y, expected, 1.0) << "a page is the view's share";
    EXPECT_EQ(input->getCaretLine(), 99) << "paging leaves the caret";

    input->showLine(50, true);
    world.step();
    EXPECT_EQ(labelText(input, 0), "line 50");
}

TEST_F(TextInputLayout, TheNumberColumnWidensWithTheLinesAndSlots)
{
    struct Case {
        int slots;
        int lines;
        int indent;
    };
    // The indent is 10 for each digit of the larger of slots and lines, plus 5. With 12 slots and
    // 3 lines the 12 counts, so two digits give 25; 1200 lines give 45.
    const Case cases[] = {{9, 9, 15}, {12, 3, 25}, {5, 150, 35}, {5, 1200, 45}, {5, 10000, 55}};
    for (const Case& c : cases) {
        UITextInput* input = withSlots(c.slots);
        input->enableLineNumbers(true);
        input->setText(numberedLines(c.lines).c_str());
        EXPECT_EQ(input->getTextIndent(), c.indent) << c.lines;
        EXPECT_EQ(input->getNumberLabels()[0]->getText().getSTLString(), "1");
        EXPECT_TRUE(input->getNumberLabels()[0]->visible);
        input->enableLineNumbers(false);
        input->renumberLines();
        EXPECT_EQ(input->getTextIndent(), 0);
    }
}

TEST_F(TextInputLayout, AFieldIsClippedToItsBoxAndKeepsOneLabel)
{
    UITextInput* field = make(false, 120, 80);
    const double fontSize = UITheme::number("uiTextInputFontSize");
    EXPECT_EQ(field->getHeight(), fontSize + 12);
    field->Update();
    EXPECT_TRUE(field->enableScissor);
    EXPECT_EQ(field->scissorBox.x, LEFT);
    EXPECT_EQ(field->scissorBox.y, TOP);
    // The clip box starts at the field's corner and is 8 larger in both directions, so a width of
    // 120 gives 128.
    EXPECT_EQ(field->scissorBox.w, 120 + 8);
    EXPECT_EQ(field->scissorBox.h, fontSize + 12 + 8);
    field->setText("a rather long line that does not fit");
    EXPECT_EQ(field->getBufferLineCount(), 1);
    EXPECT_EQ(field->getScrollContainer(), nullptr);
}

TEST_F(TextInputLayout, AZeroLinePitchAsksForOneLabel)
{
    Config* config = CoreServices::getInstance()->getConfig();
    const double spacing = UITheme::number("textEditLineSpacing");
    const double lineHeight = make()->getLinePitch() - spacing;
    // A spacing of minus the line height makes the pitch zero. The configuration is shared, so the
    // old value is put back as soon as the input exists; the input keeps the pitch it was built
    // with.
    config->setNumericValue(UITheme::NAMESPACE, "textEditLineSpacing", -lineHeight);
    UITextInput* input = make(true, 300, 200);
    config->setNumericValue(UITheme::NAMESPACE, "textEditLineSpacing", spacing);
    ASSERT_EQ(input->getLinePitch(), 0);
    EXPECT_EQ(input->getBufferLineCount(), 1);
    input->setText("a\nb\nc");
    // Placing the caret, showing a line and resizing all relate a height to the pitch, so each is
    // tried with a pitch of zero; the last also gets a huge height.
    input->setCaretToMouse(5, 500);
    input->showLine(2, false);
    input->Resize(300, 1e12);
    EXPECT_EQ(input->getBufferLineCount(), 1);
    EXPECT_EQ(input->getText().getSTLString(), "a\nb\nc");
}

TEST_F(TextInputLayout, TheInputFreesItsLabelsAndScrollContainer)
{
    UITextInput* input = make();
    input->enableLineNumbers(true);
    KorvTest::DestructionWatch watch;
    input->getScrollContainer()->addEventListener(&watch, EVENT_DISPATCHER_DESTROYED);
    for (ScreenLabel* label : input->getLineLabels())
        label->addEventListener(&watch, EVENT_DISPATCHER_DESTROYED);
    for (ScreenLabel* label : input->getNumberLabels())
        label->addEventListener(&watch, EVENT_DISPATCHER_DESTROYED);
    // One scroll container, plus a text label and a number label for each slot: 11 slots make 23
    // parts.
    const int parts = 1 + 2 * input->getBufferLineCount();
    world.release(input);
    delete input;
    EXPECT_EQ(watch.destroyed, parts);
}

TEST_F(TextInputLayout, TheCaretComesFromTheNearestCharacterEdge)
{
    UITextInput* input = focused("abc\nxy\nq");
    const double pitch = input->getLinePitch();
    const double left = input->getTextPadding() + input->getTextIndent();
    const double a = width(input, "a");
    const double ab = width(input, "ab");
    const double abc = width(input, "abc");
    struct Case {
        double x;
        int line;
        int column;
    };
    // Inside a line the middle of a character decides: 0.3 of "a" stays at column 0 and 0.7 goes
    // to 1. The last character is different, since a point just 1 past its left edge already gives
    // the end of the line. Points outside the text go to its nearer end.
    const Case cases[] = {{left - 20, 0, 0}, {left + a * 0.3, 0, 0}, {left + a * 0.7, 0, 1},
        {left + a + (ab - a) * 0.7, 0, 2}, {left + ab + 1, 0, 3}, {left + abc + 50, 0, 3}};
    for (const Case& c : cases) {
        input->setCaretToMouse(c.x, input->getTextPadding() + 0.5 * pitch);
        EXPECT_EQ(input->getCaretPosition(), c.column) << c.x;
        // The string constructor takes the first c.column bytes of "abc", so the width is that of
        // the text before the caret. The caret's x does not include the indent of the number
        // column.
        EXPECT_EQ(input->getCaretX(), input->getTextPadding() + width(input, std::string("abc", c.column).c_str()));
    }
    input->setCaretToMouse(left + 1, input->getTextPadding() + 2.5 * pitch);
    EXPECT_EQ(input->getCaretLine(), 2);
    EXPECT_EQ(input->getCaretPosition(), 1) << "right of the only character's left edge: after it";
    input->setCaretToMouse(left + 1, 1000 * pitch);
    EXPECT_EQ(input->getCaretLine(), 2) << "below the text: the last line";
    input->setCaretToMouse(left + 1, -3 * pitch);
    EXPECT_EQ(input->getCaretLine(), 2) << "above the text counts as past its end";

    input->setText("aé");
    const double aeWidth = width(input, "a\xC3\xA9");
    input->setCaretToMouse(left + a + (aeWidth - a) * 0.4, input->getTextPadding());
    EXPECT_EQ(input->getCaretPosition(), 3) << "never between the two bytes of é";
}

TEST_F(TextInputLayout, TheMousePlacesTheCaretDragsASelectionAndPicksWords)
{
    UITextInput* input = make();
    input->setText("foo bar baz");
    EXPECT_FALSE(input->hasFocus);
    const std::string text = "foo bar baz";
    const double padding = input->getTextPadding();
    const int y = TOP + static_cast<int>(padding + 0.5 * input->getLinePitch());
    // A point `fraction` of the way across the character at the column, `inset` into the input.
    const auto xAt = [&](int column, double fraction, double inset) {
        // Both edges are measured as widths of the text up to them, so the point lies within the
        // drawn character whatever its width. Presses use an inset of one padding, and points that
        // extend a selection use two.
        const double left = width(input, text.substr(0, static_cast<size_t>(column)).c_str());
        const double right = width(input, text.substr(0, static_cast<size_t>(column + 1)).c_str());
        return LEFT + static_cast<int>(std::lround(inset + left + (right - left) * fraction));
    };
    world.click(xAt(5, 0.2, padding), y, now);
    // The gap keeps the next press from joining this click as a double click; further down, two
    // clicks 100 apart are meant to be one.
    now += 1000;
    EXPECT_TRUE(input->hasFocus) << "a press takes the focus";
    EXPECT_EQ(input->getCaretPosition(), 5);

    // The caret stays at column 1 where the button went down, and the selection grows to the
    // point. Half way across column 6 gives an end column of 7.
    world.drag(xAt(1, 0.2, padding), y, xAt(6, 0.5, 2 * padding), y, now);
    now += 1000;
    ASSERT_TRUE(input->isSelected());
    EXPECT_EQ(input->getCaretPosition(), 1);
    EXPECT_EQ(input->getSelectionBounds().colEnd, 7) << "the character under the point is taken whole";

    world.click(xAt(9, 0.4, padding), y, now);
    world.click(xAt(9, 0.4, padding), y, now + 100);
    now += 1000;
    ASSERT_TRUE(input->isSelected());
    EXPECT_EQ(input->getSelectionBounds().colStart, 8);
    EXPECT_EQ(input->getSelectionBounds().colEnd, 11);

    world.press(xAt(2, 0.2, padding), y, now);
    world.release(xAt(2, 0.2, padding), 400, now + 10);
    EXPECT_FALSE(input->isSelected());
    world.moveTo(xAt(4, 0.5, 2 * padding), y, now + 20);
    EXPECT_TRUE(input->isSelected()) << "released outside: moving back over the input still selects";
}

TEST_F(TextInputLayout, SelectionRectanglesCoverTheSelectedLines)
{
    UITextInput* input = focused("one\ntwo\nthree\nfour");
    const double pitch = input->getLinePitch();
    const double padding = input->getTextPadding();
    input->setSelection(0, 1, 1, 2);
    EXPECT_TRUE(input->getSelectionShape(0)->visible);
    EXPECT_FALSE(input->getSelectionShape(1)->visible) << "two lines have no middle";
    EXPECT_TRUE(input->getSelectionShape(2)->visible);
    ScreenShape* top = input->getSelectionShape(0);
    EXPECT_EQ(top->getScale2D().x, width(input, "ne"));
    EXPECT_EQ(top->getScale2D().y, pitch);
    // A shape is placed by its centre, so half the width of "ne" is added to the left edge, which
    // lies 2 behind the end of "o".
    EXPECT_EQ(top->getPosition().x, padding + width(input, "o") + 2 + width(input, "ne") / 2);
    EXPECT_EQ(top->getPosition().y, padding + pitch / 2);
    EXPECT_EQ(input->getSelectionShape(2)->getScale2D().x, width(input, "tw"));

    input->setSelection(3, 0, 2, 1);
    EXPECT_TRUE(input->getSelectionShape(1)->visible);
    EXPECT_EQ(input->getSelectionShape(1)->getScale2D().y, 2 * pitch);
    input->setSelection(1, 1, 3, 3);
    EXPECT_FALSE(input->isSelected());
    for (int shape = 0; shape < 3; ++shape)
        EXPECT_FALSE(input->getSelectionShape(shape)->visible);
}

TEST_F(TextInputLayout, TheCaretBlinksOnlyWhileFocusedWithoutSelection)
{
    UITextInput* input = focused("abc");
    world.step();
    EXPECT_TRUE(input->getCaret()->visible);
    world.step(1, 501);
    EXPECT_FALSE(input->getCaret()->visible);
    world.step(1, 501);
    EXPECT_TRUE(input->getCaret()->visible);
    // The caret's own x leaves out the number column, so the indent is added here.
    EXPECT_EQ(input->getCaret()->getPosition().x, input->getTextIndent() + input->getCaretX() + 1);

    input->selectAll();
    world.step(1, 501);
    EXPECT_FALSE(input->getCaret()->visible);
    input->onLoseFocus();
    input->hasFocus = false;
    EXPECT_FALSE(input->isSelected());
    // The number of steps is odd on purpose: a caret still blinking would be flipped three times
    // from hidden and end up visible.
    world.step(3, 501);
    EXPECT_FALSE(input->getCaret()->visible);
}

// Colours every letter run red and everything else blue, and records what it was given.
class WordHighlighter : public UITextInputSyntaxHighlighter {
public:
    // The tokens put together give back the text byte for byte, and each holds at least one byte,
    // so the loop always moves on. "ab 1" followed by a line end becomes "ab", " 1" and the line
    // end.
    std::vector<SyntaxHighlightToken> highlightText(String text) override
    {
        given.push_back(text.getSTLString());
        std::vector<SyntaxHighlightToken> tokens;
        const std::string& bytes = text.getSTLString();
        for (size_t i = 0; i < bytes.size();) {
            size_t end = i + 1;
            // A line end is a token of its own, so no token reaches across two lines.
            if (bytes[i] != '\n') {
                // The casts are needed because isalpha is undefined for negative values, which
                // bytes of non-ASCII characters can be where char is signed.
                while (end < bytes.size() && bytes[end] != '\n'
                    && isalpha(static_cast<unsigned char>(bytes[end])) == isalpha(static_cast<unsigned char>(bytes[i])))
                    ++end;
            }
            const bool letters = isalpha(static_cast<unsigned char>(bytes[i])) != 0;
            tokens.push_back(
                {letters ? Color(1.0, 0.0, 0.0, 1.0) : Color(0.0, 0.0, 1.0, 1.0), String(bytes.substr(i, end - i))});
            i = end;
        }
        return tokens;
    }
    std::vector<std::string> given;
};

TEST_F(TextInputLayout, ColouringParsesOnlyTheLinesInView)
{
    WordHighlighter highlighter;
    UITextInput* input = withSlots(6);
    input->setText("ab 1\ncd\nef");
    input->setSyntaxHighlighter(&highlighter);
    input->applySyntaxFormatting();
    EXPECT_EQ(highlighter.given.back(), "ab 1\ncd\nef");
    const std::vector<LineColorInfo>& colors = input->getLineColors();
    ASSERT_EQ(colors.size(), 3u);
    ASSERT_EQ(colors[0].colors.size(), 2u);
    // Ranges include their last column: "ab" takes 0 to 1 and " 1" takes 2 to 3.
    EXPECT_EQ(colors[0].colors[1].rangeStart, 2u);
    EXPECT_EQ(colors[0].colors[1].rangeEnd, 3u) << "a blank then a digit: one non-letter run";
    Label* first = input->getLineLabels()[0]->getLabel();
    EXPECT_EQ(first->getColorForIndex(0).r, 1.0);
    EXPECT_EQ(first->getColorForIndex(3).b, 1.0);

    input->setText(numberedLines(100).c_str());
    const double pitch = input->getLinePitch();
    UIScrollContainer* container = input->getScrollContainer();
    container->setScrollValue(0, 10 * pitch / (container->getContentSize().y - container->getHeight()));
    world.step();
    std::string expected;
    for (int line = 10; line <= 15; ++line)
        expected += "line " + std::to_string(line) + "\n";
    EXPECT_EQ(highlighter.given.back(), expected);
    EXPECT_EQ(input->getLineColors().size(), 100u);
    EXPECT_FALSE(input->getLineColors()[0].colors.empty()) << "lines scrolled away keep their ranges";

    input->replaceAll("line", "row");
    EXPECT_EQ(highlighter.given.back().size(), input->getText().size()) << "after replaceAll every line is parsed";
}

// Gives one empty token and then a single letter: the empty one still takes a column.
class EmptyTokenHighlighter : public UITextInputSyntaxHighlighter {
public:
    std::vector<SyntaxHighlightToken> highlightText(String) override
    {
        return {{Color(), String()}, {Color(), String("x")}};
    }
};

TEST_F(TextInputLayout, AnEmptyTokenStillAdvancesTheColumn)
{
    EmptyTokenHighlighter highlighter;
    UITextInput* input = make();
    input->setSyntaxHighlighter(&highlighter);
    input->setText("xy");
    const std::vector<LineColorData>& ranges = input->getLineColors()[0].colors;
    ASSERT_EQ(ranges.size(), 2u);
    // The empty token takes column 0 although it has no bytes, so "x" covers column 1 alone.
    // Advancing by the token's length would have put it at 0.
    EXPECT_EQ(ranges[1].rangeStart, 1u);
    EXPECT_EQ(ranges[1].rangeEnd, 1u);
}

} // namespace
