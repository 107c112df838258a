/*
 * Sends key presses through the test world to an input and compares its lines, caret, selection
 * and events with expected values. Most key behaviour sits in one table: for each row, check
 * builds a new input, arrange gives it text, caret and selection, the modifiers go down, and then
 * the key under test is pressed. The later tests cover number-only typing, focus and word edges,
 * the last by calling the input directly. Columns count UTF-8 bytes, so a caret step can be larger
 * than one. The fixture's clock moves on with each key event that check sends.
 */
#include "TextInputFixture.h"

#include "KorvEvent.h"

#include <optional>

using namespace Korvid;

namespace {

constexpr int CHANGE = UIEVENT_CHANGE;
constexpr KorvKEY SUPER = KEY_LSUPER;
constexpr KorvKEY SHIFT = KEY_LSHIFT;
constexpr KorvKEY ALT = KEY_RALT;

struct Place {
    int line;
    int column;
};

// A selection as (far line, far column): it runs from the caret to that end.
struct KeyCase {
    const char* name;
    std::string text;
    Place caret;
    // Empty means no selection. The far end may lie before or behind the caret, as in the row with
    // the caret at column 2 and the far end at column 0.
    std::optional<Place> far;
    std::vector<KorvKEY> held;
    KorvKEY key;
    // Zero for keys that carry no text, such as the arrows. A row may also give a character with
    // key 0, which tests typing by the character alone.
    char16_t character;
    std::vector<std::string> lines;
    Place wantCaret;
    // lineStart, lineEnd, colStart, colEnd of the selection left, if any.
    std::optional<std::vector<int>> wantSelection;
    // Codes the input sends for the key press itself, in order. Events from pressing the modifiers
    // or from releasing keys are not part of it.
    std::vector<int> events;
    // The default lets rows for multi-line inputs end at the events; rows for a field add false.
    bool multiLine = true;
};

class TextInputKeys : public KorvTest::TextInputTest {
protected:
    // Everything is set in one undo state, so text, caret and far end arrive together and no key
    // handling is involved in the setup. Without a far end, its line and column keep the defaults
    // of the state.
    void arrange(UITextInput* input, const KeyCase& c)
    {
        UITextInputUndoState state;
        state.text = c.text.c_str();
        state.caretLine = c.caret.line;
        state.caretPosition = c.caret.column;
        state.hasSelection = c.far.has_value();
        if (c.far) {
            state.selectionFarLine = c.far->line;
            state.selectionFarColumn = c.far->column;
        }
        input->setUndoState(state);
    }

    void check(const KeyCase& c)
    {
        UITextInput* input = make(c.multiLine);
        input->focusChild(input);
        arrange(input, c);
        for (KorvKEY modifier : c.held)
            world.keyDown(modifier, 0, now++);
        // A modifier going down sends a change of its own, as one row of the table shows, so the
        // recorder is cleared after the modifiers and right before the key.
        recorder.clear();
        world.keyDown(c.key, c.character, now++);
        EXPECT_EQ(linesOf(input), c.lines) << c.name;
        EXPECT_EQ(input->getCaretLine(), c.wantCaret.line) << c.name;
        EXPECT_EQ(input->getCaretPosition(), c.wantCaret.column) << c.name;
        EXPECT_EQ(input->isSelected(), c.wantSelection.has_value()) << c.name;
        // A missing or unexpected selection is already reported by the check above; the bounds are
        // compared only when both sides have one, because an empty optional must not be
        // dereferenced.
        if (c.wantSelection && input->isSelected()) {
            const UITextInput::SelectionBounds s = input->getSelectionBounds();
            EXPECT_EQ((std::vector<int>{s.lineStart, s.lineEnd, s.colStart, s.colEnd}), *c.wantSelection) << c.name;
        }
        EXPECT_EQ(codesFrom(input), c.events) << c.name;
        // The rows share one world, so the key and its modifiers are released again; a Shift left
        // down would turn the next row's arrow into a selection.
        world.keyUp(c.key, c.character, now++);
        for (KorvKEY modifier : c.held)
            world.keyUp(modifier, 0, now++);
        world.release(input);
        delete input;
    }
};

// Arrow keys send no event whether or not they move, while keys without an effect of their own,
// such as Home, still send a change. Typing or Return over a selection sends two changes, one for
// the deletion and one for the insertion. In a field, Return sends only the completion, and Escape
// sends a cancel before the change.
TEST_F(TextInputKeys, KeysWithModifiersChangeLinesCaretSelectionAndEvents)
{
    using Sel = std::vector<int>;
    // With Shift the caret stays and the far end moves: caret 3 and far end 2 become caret 3 and
    // far end 1, read back as start column 1 and end column 3. Without Shift the selection is
    // dropped and the move starts from the caret, so caret 2 with far end 0 goes left to 1. Left
    // and Right stop at the edges of their line. Characters are stepped over whole: "a€" has 1 + 3
    // bytes, so Backspace at column 4 leaves the caret at 1.
    const KeyCase cases[] = {
        {"typing inserts at the caret", "ac", {0, 1}, {}, {}, 'b', u'b', {"abc"}, {0, 2}, {}, {CHANGE}},
        {"typing replaces the selection", "abcd", {0, 1}, Place{0, 3}, {}, 'x', u'x', {"axd"}, {0, 2}, {},
            {CHANGE, CHANGE}},
        {"control is no chord", "", {0, 0}, {}, {KEY_LCTRL}, 'z', u'z', {"z"}, {0, 1}, {}, {CHANGE}},
        {"left steps back", "abc", {0, 2}, {}, {}, KEY_LEFT, 0, {"abc"}, {0, 1}, {}, {}},
        {"left at column 0 stays on its line", "ab\ncd", {1, 0}, {}, {}, KEY_LEFT, 0, {"ab", "cd"}, {1, 0}, {}, {}},
        {"shift left at column 0 selects nothing", "ab", {0, 0}, {}, {SHIFT}, KEY_LEFT, 0, {"ab"}, {0, 0}, {}, {}},
        {"left drops the selection", "abc", {0, 2}, Place{0, 0}, {}, KEY_LEFT, 0, {"abc"}, {0, 1}, {}, {}},
        {"super left goes to the line start", "abc", {0, 2}, {}, {SUPER}, KEY_LEFT, 0, {"abc"}, {0, 0}, {}, {}},
        {"alt left jumps a word", "foo bar", {0, 7}, {}, {ALT}, KEY_LEFT, 0, {"foo bar"}, {0, 4}, {}, {}},
        {"shift left grows the selection", "abc", {0, 2}, {}, {SHIFT}, KEY_LEFT, 0, {"abc"}, {0, 2}, Sel{0, 0, 1, 2},
            {}},
        {"shift left moves the far end", "abcd", {0, 3}, Place{0, 2}, {SHIFT}, KEY_LEFT, 0, {"abcd"}, {0, 3},
            Sel{0, 0, 1, 3}, {}},
        {"shift super left selects to the start", "abcd", {0, 3}, {}, {SHIFT, SUPER}, KEY_LEFT, 0, {"abcd"}, {0, 3},
            Sel{0, 0, 0, 3}, {}},
        {"shift alt left selects a word", "foo bar", {0, 7}, {}, {SHIFT, ALT}, KEY_LEFT, 0, {"foo bar"}, {0, 7},
            Sel{0, 0, 4, 7}, {}},
        {"right steps on", "abc", {0, 1}, {}, {}, KEY_RIGHT, 0, {"abc"}, {0, 2}, {}, {}},
        {"right at the end does nothing", "ab\ncd", {0, 2}, {}, {}, KEY_RIGHT, 0, {"ab", "cd"}, {0, 2}, {}, {}},
        {"shift right at the end keeps the selection", "ab", {0, 2}, Place{0, 0}, {SHIFT}, KEY_RIGHT, 0, {"ab"}, {0, 2},
            Sel{0, 0, 0, 2}, {}},
        {"super right goes to the end", "abc", {0, 0}, {}, {SUPER}, KEY_RIGHT, 0, {"abc"}, {0, 3}, {}, {}},
        {"alt right jumps a word", "foo bar", {0, 0}, {}, {ALT}, KEY_RIGHT, 0, {"foo bar"}, {0, 3}, {}, {}},
        {"shift right grows the selection", "abc", {0, 0}, {}, {SHIFT}, KEY_RIGHT, 0, {"abc"}, {0, 0}, Sel{0, 0, 0, 1},
            {}},
        {"shift super right selects to the end", "abc", {0, 1}, {}, {SHIFT, SUPER}, KEY_RIGHT, 0, {"abc"}, {0, 1},
            Sel{0, 0, 1, 3}, {}},
        {"up keeps the column within the line", "ab\nwxyz", {1, 3}, {}, {}, KEY_UP, 0, {"ab", "wxyz"}, {0, 2}, {}, {}},
        {"up on the first line stays", "ab", {0, 1}, {}, {}, KEY_UP, 0, {"ab"}, {0, 1}, {}, {}},
        {"down moves a line", "ab\ncd", {0, 1}, {}, {}, KEY_DOWN, 0, {"ab", "cd"}, {1, 1}, {}, {}},
        {"shift down selects to the next line", "ab\ncd", {0, 1}, {}, {SHIFT}, KEY_DOWN, 0, {"ab", "cd"}, {0, 1},
            Sel{0, 1, 1, 1}, {}},
        {"shift up moves the far end up", "ab\ncd\nef", {2, 1}, Place{1, 0}, {SHIFT}, KEY_UP, 0, {"ab", "cd", "ef"},
            {2, 1}, Sel{0, 2, 0, 1}, {}},
        {"return splits the line", "abcd", {0, 2}, {}, {}, KEY_RETURN, u'\r', {"ab", "cd"}, {1, 0}, {}, {CHANGE}},
        {"return replaces the selection", "abcd", {0, 1}, Place{0, 3}, {}, KEY_RETURN, u'\r', {"a", "d"}, {1, 0}, {},
            {CHANGE, CHANGE}},
        {"backspace deletes the character before", "abc", {0, 2}, {}, {}, KEY_BACKSPACE, 8, {"ac"}, {0, 1}, {},
            {CHANGE}},
        {"backspace joins with the line before", "ab\ncd", {1, 0}, {}, {}, KEY_BACKSPACE, 8, {"abcd"}, {0, 2}, {},
            {CHANGE}},
        {"backspace at the very start only notifies", "ab", {0, 0}, {}, {}, KEY_BACKSPACE, 8, {"ab"}, {0, 0}, {},
            {CHANGE}},
        {"backspace deletes the selection", "ab\ncd", {0, 1}, Place{1, 1}, {}, KEY_BACKSPACE, 8, {"ad"}, {0, 1}, {},
            {CHANGE, CHANGE}},
        {"tab inserts a tab", "ab", {0, 1}, {}, {}, KEY_TAB, u'\t', {"a\tb"}, {0, 2}, {}, {CHANGE}},
        {"home only notifies", "ab", {0, 1}, {}, {}, KEY_HOME, 0, {"ab"}, {0, 1}, {}, {CHANGE}},
        {"a modifier alone notifies", "ab", {0, 1}, {}, {}, KEY_LSHIFT, 0, {"ab"}, {0, 1}, {}, {CHANGE}},
        {"escape in a multi-line input only notifies", "ab", {0, 1}, {}, {}, KEY_ESCAPE, 27, {"ab"}, {0, 1}, {},
            {CHANGE}},
        {"super a selects all", "ab\ncd", {0, 0}, {}, {SUPER}, 'a', u'a', {"ab", "cd"}, {0, 0}, Sel{0, 1, 0, 2}, {}},
        {"return in a field completes", "ab", {0, 1}, {}, {}, KEY_RETURN, u'\r', {"ab"}, {0, 1}, {}, {EVENT_COMPLETE},
            false},
        {"escape in a field cancels", "ab", {0, 1}, {}, {}, KEY_ESCAPE, 27, {"ab"}, {0, 1}, {}, {EVENT_CANCEL, CHANGE},
            false},
        {"tab in a field only notifies", "ab", {0, 1}, {}, {}, KEY_TAB, u'\t', {"ab"}, {0, 1}, {}, {CHANGE}, false},
        {"up in a field stays", "ab", {0, 1}, {}, {}, KEY_UP, 0, {"ab"}, {0, 1}, {}, {}, false},
        {"left steps over a whole character", "aé", {0, 3}, {}, {}, KEY_LEFT, 0, {"aé"}, {0, 1}, {}, {}},
        {"right steps over a whole character", "éa", {0, 0}, {}, {}, KEY_RIGHT, 0, {"éa"}, {0, 2}, {}, {}},
        {"backspace removes a whole character", "a€", {0, 4}, {}, {}, KEY_BACKSPACE, 8, {"a"}, {0, 1}, {}, {CHANGE}},
        {"typing a wide character moves past its bytes", "ab", {0, 1}, {}, {}, 0, u'é', {"aéb"}, {0, 3}, {}, {CHANGE}},
        {"half a surrogate pair is not typed", "ab", {0, 1}, {}, {}, 0, 0xD83D, {"ab"}, {0, 1}, {}, {CHANGE}},
    };
    for (const KeyCase& c : cases)
        check(c);
}

TEST_F(TextInputKeys, ANumberOnlyInputTypesDigitsSignsAndPointsOnly)
{
    UITextInput* input = focused("", false);
    input->setNumberOnly(true);
    type(u"-1");
    press('x', u'x');
    EXPECT_EQ(changes(input), 1) << "a dropped character still notifies";
    // The point and the digit are taken and "a" is dropped like "x" before it, which leaves four
    // of the six characters sent.
    type(u".5a");
    EXPECT_EQ(input->getText().getSTLString(), "-1.5");
    EXPECT_EQ(input->getUndoRing().getIndex(), 2) << "'-' and '.' save a state; digits and drops do not";
}

TEST_F(TextInputKeys, OnlyTheFocusedInputTakesKeys)
{
    UITextInput* first = make();
    UITextInput* second = make();
    second->setPosition(10, 300);
    second->focusChild(second);
    recorder.clear();
    type(u"hi");
    EXPECT_EQ(second->getText().getSTLString(), "hi");
    EXPECT_EQ(first->getText().getSTLString(), "");
    EXPECT_EQ(changes(first), 0);

    // Giving one input the focus takes it from the other without a call on that one, and the text
    // typed there before stays.
    first->focusChild(first);
    EXPECT_FALSE(second->hasFocus);
    type(u"a");
    EXPECT_EQ(first->getText().getSTLString(), "a");
    EXPECT_EQ(second->getText().getSTLString(), "hi");
}

TEST_F(TextInputKeys, WordJumpsStopAtWordEdges)
{
    UITextInput* input = focused("foo bar, baz");
    struct Jump {
        int from;
        int forward;
        int back;
    };
    // The values follow one pattern: step over one character of whatever kind, then over letters
    // to the edge of their run. From 3 forward, the blank is passed and then "bar", giving 7. From
    // 7 forward, the comma is passed and the blank behind it ends the jump at 8. From 9 back, the
    // blank is passed and the comma stops the jump at 8.
    const Jump jumps[] = {{0, 3, 0}, {3, 7, 0}, {4, 7, 0}, {5, 7, 4}, {7, 8, 4}, {8, 12, 4}, {9, 12, 8}, {12, 12, 9}};
    for (const Jump& jump : jumps) {
        EXPECT_EQ(input->caretSkipWordForward(0, jump.from), jump.forward) << jump.from;
        EXPECT_EQ(input->caretSkipWordBack(0, jump.from), jump.back) << jump.from;
    }
    input->setText("aé b");
    // The é does not continue the run of letters, so the jump passes "a" and ends in front of it.
    EXPECT_EQ(input->caretSkipWordForward(0, 0), 1);
    EXPECT_EQ(input->caretSkipWordForward(0, 1), 3) << "never inside the two bytes of é";
    EXPECT_EQ(input->caretSkipWordBack(0, 5), 4);
    EXPECT_EQ(input->caretSkipWordForward(7, 99), 5) << "lines and columns past the end are clamped";
}

TEST_F(TextInputKeys, ADoubleClickSelectsTheWordUnderTheCaret)
{
    UITextInput* input = focused("foo bar");
    struct Case {
        int caret;
        std::vector<int> selection;
        int caretAfter;
    };
    // The result matches a jump back from the caret followed by a jump forward from there. From 5
    // that is back to 4 and on to 7, with the caret left at 4. A caret at 4, right before "bar",
    // jumps back to 0 and so picks "foo".
    const Case cases[] = {{5, {4, 7}, 4}, {6, {4, 7}, 4}, {7, {4, 7}, 4}, {4, {0, 3}, 0}};
    for (const Case& c : cases) {
        // Selecting a word moves the caret and leaves a selection, so both are set anew for each
        // case.
        input->setUndoState({"foo bar", 0, c.caret, false, 0, 0});
        input->selectWordAtCaret();
        const UITextInput::SelectionBounds s = input->getSelectionBounds();
        ASSERT_TRUE(input->isSelected()) << c.caret;
        EXPECT_EQ((std::vector<int>{s.colStart, s.colEnd}), c.selection) << c.caret;
        EXPECT_EQ(input->getCaretPosition(), c.caretAfter) << c.caret;
    }
}

} // namespace
