#pragma once

#include "KorvUIEvent.h"
#include "KorvUITextInput.h"
#include "WidgetHarness.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace KorvTest {

// A text input at (10, 10) on the widget world, its events recorded. Keys go through the
// core's input state like real presses; modifiers are held around the key and the events
// they cause themselves are dropped from the record.
class TextInputTest : public WidgetTest {
protected:
    static constexpr int LEFT = 10;
    static constexpr int TOP = 10;

    Korvid::UITextInput* make(bool multiLine = true, double width = 300, double height = 200)
    {
        auto* input = world.make<Korvid::UITextInput>(multiLine, width, height);
        input->setPosition(LEFT, TOP);
        if (multiLine)
            input->Resize(width, height);
        recorder.listen(input, {Korvid::UIEVENT_CHANGE, Korvid::EVENT_COMPLETE, Korvid::EVENT_CANCEL});
        return input;
    }
    // A focused input holding the text, with the record emptied.
    Korvid::UITextInput* focused(const std::string& text, bool multiLine = true)
    {
        Korvid::UITextInput* input = make(multiLine);
        input->focusChild(input);
        input->setText(text.c_str());
        recorder.clear();
        return input;
    }

    void press(Korvid::KorvKEY key, char16_t character = 0, std::initializer_list<Korvid::KorvKEY> held = {})
    {
        for (Korvid::KorvKEY modifier : held)
            world.keyDown(modifier, 0, now++);
        recorder.clear();
        world.keyDown(key, character, now++);
        world.keyUp(key, character, now++);
        for (Korvid::KorvKEY modifier : held)
            world.keyUp(modifier, 0, now++);
    }
    void type(const std::u16string& text)
    {
        for (char16_t character : text)
            press(character < 128 ? character : 0, character);
    }

    static std::vector<std::string> linesOf(const Korvid::UITextInput* input)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < input->getNumLines(); ++i)
            lines.push_back(input->getLineText(static_cast<unsigned>(i)).getSTLString());
        return lines;
    }
    std::vector<int> codesFrom(const Korvid::UITextInput* input) const { return recorder.codesFrom(input); }
    int changes(const Korvid::UITextInput* input) const { return recorder.count(input, Korvid::UIEVENT_CHANGE); }

    int32_t now = 1000;
};

} // namespace KorvTest
