/*
 * Drives one text input with seeded random keys, mouse gestures, clipboard chords, script calls
 * and undo steps, and checks after each step that its text equals a plain string edited in
 * parallel. The model holds text only, so a step reads the caret and selection from the input and
 * edits the model before it sends the event, because the event changes both. Undo and redo work
 * the other way round: the key goes first, then the model copies the snapshot the ring landed on.
 * A step that must not change the text leaves the model alone, and the check afterwards proves it.
 */
#include "TextInputFixture.h"

#include "KorvRandom.h"
#include "KorvUITextColumns.h"

#include <algorithm>
#include <string>

using namespace Korvid;

namespace {

// The lead byte gives the sequence length and each byte after it must have the form 10xxxxxx. For
// C3 A9, C3 >> 5 is 6, so the length is 2, and A9 & C0 is 80. Length 0 marks a lead that is
// refused, such as a stray continuation byte or a four-byte lead; the test's own texts need three
// bytes at most. Empty text passes.
bool isValidUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 0;
        // Stops a sequence cut off by the end of the text before the inner loop reads past it.
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

// The text as one plain string, edited by byte offsets from the input's state before
// each step.
class TextModel {
public:
    std::string text;

    std::vector<std::string> lines() const
    {
        std::vector<std::string> split(1);
        for (char byte : text) {
            if (byte == '\n')
                split.emplace_back();
            else
                split.back().push_back(byte);
        }
        return split;
    }
    // The offset of a line and column, both clamped as the input clamps them.
    size_t offset(int line, int column) const
    {
        const std::vector<std::string> all = lines();
        const int at = std::clamp(line, 0, static_cast<int>(all.size()) - 1);
        size_t start = 0;
        for (int i = 0; i < at; ++i)
            start += all[static_cast<size_t>(i)].size() + 1;
        return start + static_cast<size_t>(UITextColumns::clamp(String(all[static_cast<size_t>(at)]), column));
    }
    void erase(size_t from, size_t to) { text.erase(from, to - from); }
    void insert(size_t at, const std::string& bytes) { text.insert(at, bytes); }
};

class TextInputRandom : public KorvTest::TextInputTest {
protected:
    void SetUp() override
    {
        input = make(true, 200, 80);
        input->focusChild(input);
    }

    // Steps draw from the seeded generator, so adding, removing or reordering a draw changes what
    // a seed does from there on.
    int pick(int count) { return randomInt() % count; }

    // Removes the selection from the model and answers the caret's offset after it.
    size_t deleteSelectionInModel()
    {
        if (!input->isSelected())
            return model.offset(input->getCaretLine(), input->getCaretPosition());
        const UITextInput::SelectionBounds s = input->getSelectionBounds();
        // Both offsets are taken before the erase, which would shift the later one. Their order is
        // not assumed, hence the min and max below.
        const size_t first = model.offset(s.lineStart, s.colStart);
        const size_t second = model.offset(s.lineEnd, s.colEnd);
        model.erase(std::min(first, second), std::max(first, second));
        return std::min(first, second);
    }

    std::string randomText()
    {
        static const char* const pieces[] = {"a", "Z", "7", " ", "\n", ".", "\xC3\xA9", "\xE2\x82\xAC", "\t", "ab"};
        std::string text;
        // Runs zero to five times, so the text can be empty. The multi-byte pieces make byte
        // columns differ from character counts.
        for (int n = pick(6); n > 0; --n)
            text += pieces[pick(10)];
        return text;
    }

    void typeCharacter()
    {
        static const char16_t characters[] = {u'a', u'b', u'Q', u'3', u' ', u',', u'-', u'é', u'€', u'\u00FF'};
        const char16_t character = characters[pick(10)];
        const size_t at = deleteSelectionInModel();
        model.insert(at, String(character).getSTLString());
        // Characters outside ASCII go out with key code 0, so the input has to take them from the
        // character argument alone.
        press(character < 128 ? character : 0, character);
    }

    void backspace()
    {
        if (input->isSelected()) {
            deleteSelectionInModel();
        } else {
            const size_t at = model.offset(input->getCaretLine(), input->getCaretPosition());
            if (at > 0) {
                // Steps back over continuation bytes to remove a whole character: with the caret
                // at 3 in "a\xC3\xA9", from goes 2, then 1, and bytes 1 and 2 go. At a line's
                // start the byte removed is the newline, which joins two lines. At offset 0 the
                // model stays as it is, though the key is still sent.
                size_t from = at - 1;
                while (from > 0 && UITextColumns::isContinuation(model.text[from]))
                    --from;
                model.erase(from, at);
            }
        }
        press(KEY_BACKSPACE, 8);
    }

    void insertKey(KorvKEY key, const char* bytes)
    {
        model.insert(deleteSelectionInModel(), bytes);
        press(key, static_cast<char16_t>(key));
    }

    // Moves the caret, or the selection, without touching the model. Each modifier is held with a
    // chance of one in three, so none, some or all three may be down; they are released afterwards
    // so that later steps start without them.
    void moveKey()
    {
        static const KorvKEY keys[] = {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_PAGEUP, KEY_PAGEDOWN, KEY_HOME};
        static const KorvKEY modifiers[] = {KEY_LSHIFT, KEY_RALT, KEY_LSUPER};
        std::vector<KorvKEY> held;
        for (KorvKEY modifier : modifiers) {
            if (pick(3) == 0)
                held.push_back(modifier);
        }
        for (KorvKEY modifier : held)
            world.keyDown(modifier, 0, now++);
        press(keys[pick(7)]);
        for (KorvKEY modifier : held)
            world.keyUp(modifier, 0, now++);
    }

    void clipboardChord()
    {
        const int which = pick(3);
        if (which == 0) {
            press('c', u'c', {KEY_LSUPER});
            return;
        }
        // Read before the chord, since a cut replaces the clipboard and removes the selection.
        const std::string selected = input->getSelectionText().getSTLString();
        const std::string clipboard = world.core.clipboard.getSTLString();
        const size_t at = deleteSelectionInModel();
        if (which == 1) {
            press('x', u'x', {KEY_LSUPER});
            if (!selected.empty()) {
                EXPECT_EQ(world.core.clipboard.getSTLString(), selected);
            }
        } else {
            model.insert(at, clipboard);
            press('v', u'v', {KEY_LSUPER});
        }
    }

    void mouse()
    {
        // Covers LEFT - 10 to LEFT + 219 and TOP - 10 to TOP + 99, so a gesture can also start a
        // little outside the input.
        const int x = LEFT - 10 + pick(230);
        const int y = TOP - 10 + pick(110);
        if (pick(2) == 0)
            world.click(x, y, now);
        else
            world.drag(x, y, LEFT + pick(210), TOP + pick(90), now);
        now += 1000;
    }

    void scriptEdit()
    {
        switch (pick(6)) {
        case 0: {
            const std::string text = randomText();
            model.insert(deleteSelectionInModel(), text);
            input->insertText(text.c_str());
            break;
        }
        case 1:
            model.text = randomText() + randomText();
            input->setText(model.text.c_str());
            break;
        // Lines run from -2 to 5 and columns from -3 to 8, often out of range or in reverse order.
        // Only the selection changes, so the model is left alone.
        case 2:
            input->setSelection(pick(8) - 2, pick(8) - 2, pick(12) - 3, pick(12) - 3);
            break;
        case 3:
            deleteSelectionInModel();
            input->deleteSelection();
            break;
        // The replacement contains neither search text, so the model's result does not depend on
        // whether replaced text is searched again.
        case 4: {
            const std::string what = pick(2) ? "a" : "\xC3\xA9";
            model.text = String(model.text).replace(what.c_str(), "\xE2\x82\xAC").getSTLString();
            input->replaceAll(what.c_str(), "\xE2\x82\xAC");
            break;
        }
        default:
            input->findString(pick(2) ? "a" : "");
            if (pick(2))
                input->findNext();
            break;
        }
    }

    void undoOrRedo()
    {
        const UITextUndoRing& ring = input->getUndoRing();
        // Must be read before the key press, as ring refers to the input's live ring. An unchanged
        // index means there was nothing to step to, and the model then expects the same text.
        const int before = ring.getIndex();
        if (pick(2))
            press('z', u'z', {KEY_LSUPER});
        else
            press('y', u'y', {KEY_LSUPER});
        // A step restores the snapshot it lands on.
        if (ring.getIndex() != before)
            model.text = ring.slot(ring.getIndex()).text.getSTLString();
    }

    void step()
    {
        // Out of 20 outcomes, 6 type a character and only 1 undoes or redoes. The number itself
        // becomes lastStep, so "after 9" in a failure means the tab key.
        const int what = pick(20);
        lastStep = std::to_string(what);
        if (what < 6)
            typeCharacter();
        else if (what < 8)
            backspace();
        else if (what == 8)
            insertKey(KEY_RETURN, "\n");
        else if (what == 9)
            insertKey(KEY_TAB, "\t");
        else if (what < 13)
            moveKey();
        else if (what < 15)
            mouse();
        else if (what < 17)
            clipboardChord();
        else if (what < 19)
            scriptEdit();
        else
            undoOrRedo();
    }

    void checkInvariants(int stepIndex)
    {
        const std::string text = input->getText().getSTLString();
        SCOPED_TRACE("step " + std::to_string(stepIndex) + " after " + lastStep);
        ASSERT_TRUE(isValidUtf8(text)) << "step " << stepIndex;
        ASSERT_EQ(text, model.text) << "step " << stepIndex;
        const int line = input->getCaretLine();
        // The line is checked before it is cast to unsigned and used to fetch the line's text.
        ASSERT_GE(line, 0) << "step " << stepIndex;
        ASSERT_LT(line, input->getNumLines()) << "step " << stepIndex;
        const String caretLine = input->getLineText(static_cast<unsigned>(line));
        const int column = input->getCaretPosition();
        // A column that clamping leaves unchanged is a valid caret position in its line.
        ASSERT_EQ(UITextColumns::clamp(caretLine, column), column) << "step " << stepIndex;
    }

    UITextInput* input = nullptr;
    TextModel model;
    // What the latest step did, for failure messages.
    std::string lastStep;
};

TEST_F(TextInputRandom, KeysClicksAndEditsKeepTheTextEqualToAPlainStringModel)
{
    for (unsigned seed : {7u, 1234u, 99991u}) {
        seedRandom(seed);
        model.text.clear();
        input->setText("");
        for (int i = 0; i < 700; ++i) {
            step();
            checkInvariants(i);
            // A failed ASSERT leaves only checkInvariants(), so the loop has to stop here or one
            // mismatch would repeat in later steps.
            if (HasFatalFailure())
                return;
        }
    }
}

} // namespace
