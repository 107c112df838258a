/*
 * Pins down the text input's undo ring and its find and replace, through keys and direct calls.
 * The undo tests save states by typing or with saveUndoState(), walk them with undo and redo, and
 * compare the text, ring index and selection. The find tests compare the match list, the current
 * match and the selection that a search or step leaves. Their fixture derives from the undo
 * fixture to share its text and selection helpers.
 */
#include "TextInputFixture.h"

#include "KorvUITextUndoRing.h"

using namespace Korvid;

namespace {

using Lines = std::vector<std::string>;

class TextInputUndo : public KorvTest::TextInputTest {
protected:
    std::string text(const UITextInput* input) const { return input->getText().getSTLString(); }
    std::vector<int> selection(const UITextInput* input) const
    {
        if (!input->isSelected())
            return {};
        const UITextInput::SelectionBounds s = input->getSelectionBounds();
        return {s.lineStart, s.lineEnd, s.colStart, s.colEnd};
    }
};

TEST_F(TextInputUndo, TypingSavesBeforeEachNonWordCharacterAndRedoReturnsToTheNewest)
{
    UITextInput* input = focused("");
    type(u"a b c");
    // Each of the two spaces saves the text before it, "a" and then "a b", which moves the index
    // to 2. The final "a b c" is not among these saves, yet redo must bring it back, so undo has
    // to keep it.
    EXPECT_EQ(input->getUndoRing().getIndex(), 2);
    EXPECT_EQ(input->getUndoRing().slot(0).text.getSTLString(), "a");
    EXPECT_EQ(input->getUndoRing().slot(1).text.getSTLString(), "a b");

    press('z', u'z', {KEY_LSUPER});
    EXPECT_EQ(text(input), "a b");
    input->Undo();
    EXPECT_EQ(text(input), "a");
    input->Undo();
    EXPECT_EQ(text(input), "a") << "nothing older";
    press('z', u'z', {KEY_LSUPER, KEY_LSHIFT});
    EXPECT_EQ(text(input), "a b");
    press('y', u'y', {KEY_RSUPER});
    EXPECT_EQ(text(input), "a b c") << "the last redo gives back the text undo started from";
    EXPECT_EQ(input->getCaretPosition(), 5);
    input->Redo();
    EXPECT_EQ(text(input), "a b c") << "nothing newer";
}

TEST_F(TextInputUndo, TheRingKeepsTheLatestThirtyStates)
{
    UITextInput* input = focused("");
    for (int save = 1; save <= 30; ++save) {
        input->setText(("s" + std::to_string(save)).c_str());
        input->saveUndoState();
    }
    const UITextUndoRing& ring = input->getUndoRing();
    // The thirtieth save no longer fits, so "s1" drops out and the index stays at 29. Slot n then
    // holds "s" plus n + 2, from "s2" in slot 0 to "s30" in slot 28, and slot 29 holds "s30" as
    // well.
    EXPECT_EQ(ring.getIndex(), 29);
    for (int slot = 0; slot <= 28; ++slot)
        EXPECT_EQ(ring.slot(slot).text.getSTLString(), "s" + std::to_string(slot + 2));
    EXPECT_EQ(ring.slot(29).text.getSTLString(), "s30");
    input->Redo();
    EXPECT_EQ(text(input), "s30");
    // From index 29, 29 undos reach slot 0. The first lands on slot 28 and still shows "s30".
    for (int step = 0; step < 29; ++step)
        input->Undo();
    EXPECT_EQ(text(input), "s2");
    input->Undo();
    EXPECT_EQ(text(input), "s2");
}

TEST_F(TextInputUndo, ASaveAfterAnUndoEndsTheRedos)
{
    UITextInput* input = focused("");
    type(u"a b c");
    input->Undo();
    input->Undo();
    // The text is "a" again here, with "a b" and "a b c" ahead of it. Saving at this point
    // discards both, so the redo index may not exceed the current one.
    input->saveUndoState();
    input->Redo();
    EXPECT_EQ(text(input), "a");
    EXPECT_EQ(input->getUndoRing().getMaxRedoIndex(), input->getUndoRing().getIndex());
}

TEST_F(TextInputUndo, RestoringASelectionKeepsTheCaretAtItsEnd)
{
    UITextInput* input = focused("one\ntwo");
    input->setUndoState({"one\ntwo", 1, 2, false, 0, 0});
    press(KEY_UP, 0, {KEY_LSHIFT});
    press(KEY_LEFT, 0, {KEY_LSHIFT});
    const std::vector<int> selected = selection(input);
    input->saveUndoState();
    input->setText("gone");
    input->Undo();
    EXPECT_EQ(text(input), "one\ntwo");
    EXPECT_EQ(selection(input), selected);
    EXPECT_EQ(input->getCaretLine(), 1);
    EXPECT_EQ(input->getCaretPosition(), 2);
    // The moving end goes from (0, 1) to (0, 0) while the caret's end stays at (1, 2). Had the
    // restore swapped the two ends, this key would shrink the selection from its other side.
    press(KEY_LEFT, 0, {KEY_LSHIFT});
    EXPECT_EQ(selection(input), (std::vector<int>{0, 1, 0, 2})) << "the far end keeps moving from where it was";
}

class TextInputFind : public TextInputUndo {};

TEST_F(TextInputFind, FindsNonOverlappingOccurrencesAndSelectsTheFirst)
{
    UITextInput* input = focused("aaa\na");
    struct Case {
        const char* text;
        size_t count;
        FindMatch last;
    };
    // "aa" is found once in "aaa" because the search goes on after a match; overlapping matches
    // would give two. The order matters: "b" follows a search that left a selection, so it also
    // shows that a failed search clears it.
    const Case cases[] = {{"aa", 1, {0, 0, 2}}, {"a", 4, {1, 0, 1}}, {"b", 0, {}}, {"", 0, {}}};
    for (const Case& c : cases) {
        input->findString(c.text);
        const std::vector<FindMatch>& matches = input->getFindMatches();
        ASSERT_EQ(matches.size(), c.count) << c.text;
        if (c.count == 0) {
            EXPECT_FALSE(input->isSelected()) << c.text;
            continue;
        }
        EXPECT_EQ(matches.back().lineNumber, c.last.lineNumber) << c.text;
        EXPECT_EQ(matches.back().caretStart, c.last.caretStart) << c.text;
        EXPECT_EQ(matches.back().caretEnd, c.last.caretEnd) << c.text;
        EXPECT_EQ(selection(input), (std::vector<int>{0, 0, 0, matches.front().caretEnd})) << c.text;
        // The caret stays at the start of the match while the selection reaches its end.
        EXPECT_EQ(input->getCaretPosition(), 0);
    }
}

TEST_F(TextInputFind, SteppingWrapsAtBothEnds)
{
    UITextInput* input = focused("x1\nx2\nx3");
    input->findString("x");
    // The search starts on match 0, so stepping back wraps to match 2 and the next step forward
    // wraps to 0 again.
    input->findPrevious();
    EXPECT_EQ(input->getFindIndex(), 2);
    EXPECT_EQ(selection(input), (std::vector<int>{2, 2, 0, 1}));
    input->findNext();
    EXPECT_EQ(input->getFindIndex(), 0);
    EXPECT_EQ(input->getCaretLine(), 0);
    input->findNext();
    // Selects match 1 again without stepping on.
    input->findCurrent();
    EXPECT_EQ(selection(input), (std::vector<int>{1, 1, 0, 1}));

    input->findString("nothing");
    input->findNext();
    EXPECT_FALSE(input->isSelected()) << "steps without matches do nothing";
}

TEST_F(TextInputFind, ReplacingTheCurrentMatchThenSelectsTheFirst)
{
    UITextInput* input = focused("ab ab ab");
    input->findString("ab");
    input->findNext();
    // Match 1, columns 3 to 5, is current and gets replaced. "XYZ" is one byte longer than "ab",
    // so its end moves to 3 + 3 = 6.
    input->findString("ab", true, "XYZ");
    EXPECT_EQ(text(input), "ab XYZ ab");
    EXPECT_EQ(input->getFindMatches()[1].caretEnd, 6);
    EXPECT_EQ(selection(input), (std::vector<int>{0, 0, 0, 2}));
    EXPECT_EQ(input->getUndoRing().getIndex(), 0) << "find and replace save no state";

    input->setText("ab");
    input->findString("ab");
    input->setText("");
    input->findCurrent();
    EXPECT_EQ(input->getCaretPosition(), 0) << "a stale match is clamped onto the text";
}

TEST_F(TextInputFind, ReplaceAllNeverSearchesItsOwnReplacement)
{
    UITextInput* input = focused("aba\nxa");
    // Drops events recorded during setup, so the count below covers replaceAll() alone: three
    // replacements on two lines, reported as one change.
    recorder.clear();
    // The replacement contains the search text, so searching it again would keep finding matches;
    // "aba" has to become "aabaa" in a single pass.
    input->replaceAll("a", "aa");
    EXPECT_EQ(linesOf(input), (Lines{"aabaa", "xaa"}));
    EXPECT_EQ(changes(input), 1);
    input->replaceAll("", "z");
    EXPECT_EQ(linesOf(input), (Lines{"aabaa", "xaa"})) << "an empty search text replaces nothing";
}

} // namespace
