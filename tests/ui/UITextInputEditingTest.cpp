/*
 * Makes edits on text inputs and compares the resulting lines, caret, selection and number of
 * change notifications with expected values. A test puts text, caret and selection in place first
 * and often clears the recorder before the edit, so that the setup does not add to the count.
 * Columns count UTF-8 bytes, and the end column of a selection is the first one left out. The last
 * test needs no input and checks how a character joined in front of a string is encoded.
 */
#include "TextInputFixture.h"

using namespace Korvid;

namespace {

using Lines = std::vector<std::string>;

class TextInputEditing : public KorvTest::TextInputTest {
protected:
    // Places the caret without a selection.
    static void caretAt(UITextInput* input, int line, int column)
    {
        // An undo state replaces text, caret and selection together, so the current text has to be
        // passed back with the caret. With the flag false, the last two values, the far end of a
        // selection, do not count.
        input->setUndoState({input->getText(), line, column, false, 0, 0});
    }
};

TEST_F(TextInputEditing, InsertedLineEndsSplitTheTextAndTheCaretEndsBehindTheOldRest)
{
    struct Case {
        const char* text;
        int line, column;
        const char* inserted;
        Lines lines;
        int caretLine, caretColumn;
    };
    // In the first row "ab" takes "x", and "y" goes in front of the old rest "cd"; the caret lands
    // at column 3, behind "ycd". Without a line end it stays right behind the inserted bytes: "xy"
    // at column 1 gives column 3, before "b". Only "\n" splits, so a "\r" stays as the last byte
    // of its line.
    const Case cases[] = {
        {"abcd", 0, 2, "x\ny", {"abx", "ycd"}, 1, 3},
        {"ab", 0, 2, "\n", {"ab", ""}, 1, 0},
        {"ab", 0, 1, "1\n2\n3", {"a1", "2", "3b"}, 2, 2},
        {"ab\ncd", 1, 1, "\r\n", {"ab", "c\r", "d"}, 2, 1},
        {"ab", 0, 1, "xy", {"axyb"}, 0, 3},
    };
    for (const Case& c : cases) {
        UITextInput* input = focused(c.text);
        caretAt(input, c.line, c.column);
        recorder.clear();
        input->insertText(c.inserted);
        EXPECT_EQ(linesOf(input), c.lines) << c.inserted;
        EXPECT_EQ(input->getCaretLine(), c.caretLine) << c.inserted;
        EXPECT_EQ(input->getCaretPosition(), c.caretColumn) << c.inserted;
        EXPECT_EQ(changes(input), 1) << "one notification for the whole insertion";
    }
}

TEST_F(TextInputEditing, InsertingOverASelectionReplacesItWithOneNotification)
{
    UITextInput* input = focused("one\ntwo\nthree");
    input->setSelection(0, 2, 1, 2);
    recorder.clear();
    input->insertText("");
    EXPECT_EQ(linesOf(input), (Lines{"oree"}));
    EXPECT_FALSE(input->isSelected());
    EXPECT_EQ(changes(input), 1);
}

TEST_F(TextInputEditing, SetTextAndGetTextFollowTheKindOfInput)
{
    UITextInput* multi = focused("");
    multi->setText("a\nb");
    EXPECT_EQ(linesOf(multi), (Lines{"a", "b"}));
    EXPECT_EQ(multi->getCaretLine(), 1);
    EXPECT_EQ(multi->getCaretPosition(), 1);
    EXPECT_EQ(changes(multi), 2) << "the insertion and the replacement notify";
    multi->setText("a\n\nb");
    EXPECT_EQ(multi->getText().getSTLString(), "a\n\nb");

    UITextInput* single = make(false);
    recorder.clear();
    single->setText("a\nb");
    EXPECT_EQ(linesOf(single), (Lines{"a\nb"})) << "a field keeps line ends inside its line";
    EXPECT_EQ(single->getCaretPosition(), 3);
    EXPECT_EQ(changes(single), 1);
    // The caret is at the end of "a\nb", so the inserted line end comes after all of the old text,
    // and getText leaves out what follows it.
    single->insertText("\nmore");
    EXPECT_EQ(single->getText().getSTLString(), "a\nb") << "a field's text is its first line";
}

TEST_F(TextInputEditing, SelectionTextAndDeletionSpanLines)
{
    UITextInput* input = focused("one\ntwo\nthree");
    input->setSelection(0, 2, 1, 2);
    EXPECT_EQ(input->getSelectionText().getSTLString(), "ne\ntwo\nth");
    recorder.clear();
    input->deleteSelection();
    EXPECT_EQ(linesOf(input), (Lines{"oree"}));
    EXPECT_EQ(input->getCaretLine(), 0);
    EXPECT_EQ(input->getCaretPosition(), 1);
    EXPECT_EQ(changes(input), 2) << "removing the lines and the deletion each notify";
    EXPECT_EQ(input->getSelectionText().getSTLString(), "");
    EXPECT_EQ(input->getLineText(1).getSTLString(), "") << "past the last line";
}

TEST_F(TextInputEditing, DeletingWithoutASelectionDoesNothing)
{
    UITextInput* input = focused("one\ntwo\nthree");
    input->setSelection(0, 2, 1, 2);
    input->clearSelection();
    input->setText("x");
    recorder.clear();
    input->deleteSelection();
    EXPECT_EQ(linesOf(input), (Lines{"x"}));
    EXPECT_EQ(changes(input), 0);
}

TEST_F(TextInputEditing, StaleAndOutsideIndicesAreClampedOntoTheText)
{
    UITextInput* input = focused("one\ntwo\nthree");
    input->setSelection(0, 2, 1, 2);
    input->removeLines(1, 3);
    ASSERT_TRUE(input->isSelected());
    EXPECT_EQ(input->getSelectionText().getSTLString(), "n") << "the stale end is clamped onto the last line";
    input->deleteSelection();
    EXPECT_EQ(linesOf(input), (Lines{"oe"}));

    input->setText("héllo");
    input->setSelection(0, 0, 2, 99);
    const UITextInput::SelectionBounds s = input->getSelectionBounds();
    EXPECT_EQ(s.colStart, 1) << "a column inside é moves back to its start";
    EXPECT_EQ(s.colEnd, 6);
    input->setSelection(7, 9, 0, 1);
    EXPECT_FALSE(input->isSelected()) << "a selection starting past the last line selects nothing";
    input->setSelection(-3, 0, 0, 2);
    EXPECT_FALSE(input->isSelected());
    input->removeLines(0, 99);
    EXPECT_EQ(input->getNumLines(), 1) << "line 0 is never removed";
    // No result is checked for this call; it only has to return with a line far outside the text.
    input->showLine(1u << 31, true);
    input->setUndoState({"ab", 40, -7, true, 5, 99});
    EXPECT_EQ(input->getCaretLine(), 0);
    EXPECT_EQ(input->getCaretPosition(), 0);
    EXPECT_EQ(input->getSelectionText().getSTLString(), "ab");
}

TEST_F(TextInputEditing, ClipboardChordsCopyCutAndPaste)
{
    UITextInput* input = focused("hello world");
    input->setSelection(0, 0, 0, 5);
    press('c', u'c', {KEY_LSUPER});
    EXPECT_EQ(world.core.clipboard.getSTLString(), "hello");
    EXPECT_EQ(input->getText().getSTLString(), "hello world");

    press('x', u'x', {KEY_RSUPER});
    EXPECT_EQ(input->getText().getSTLString(), " world");
    EXPECT_EQ(input->getUndoRing().getIndex(), 1);

    input->selectAll();
    world.core.clipboard = "a\nb";
    press('v', u'v', {KEY_LSUPER});
    EXPECT_EQ(linesOf(input), (Lines{"a", "b"}));
    EXPECT_EQ(input->getUndoRing().getIndex(), 2);

    const std::string before = input->getText().getSTLString();
    input->clearSelection();
    input->Cut();
    EXPECT_EQ(input->getText().getSTLString(), before) << "a cut without a selection changes no text";
    EXPECT_EQ(input->getUndoRing().getIndex(), 3) << "but saves a state";
    world.core.clipboard = "kept";
    input->Copy();
    EXPECT_EQ(world.core.clipboard.getSTLString(), "kept") << "nothing selected, nothing copied";
}

TEST_F(TextInputEditing, ACharacterBeforeATextEncodesAsUtf8)
{
    // U+00E9 needs two bytes and U+20AC three, while a zero character adds no byte at all.
    EXPECT_EQ((u'é' + String("x")).getSTLString(), "\xC3\xA9x");
    EXPECT_EQ((u'\u20AC' + String()).getSTLString(), "\xE2\x82\xAC");
    EXPECT_EQ((char16_t(0) + String("x")).getSTLString(), "x");
}

} // namespace
