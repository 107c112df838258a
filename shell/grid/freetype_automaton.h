#pragma once

#include "type_automaton.h"

namespace Korvid {
class CoreInput;
class InputEvent;
} // namespace Korvid

// The keyboard editor of the character grid: a wrapping cursor, typed characters at the
// cursor, glyph codes entered in decimal while Ctrl is held, F1 and F2 to save and load
// the grid file "ascii.obj" in the working folder. Listens to the core's input from its
// construction; a room change, which clears that input's listeners, ends the listening.
class freetype_automaton : public type_automaton {
public:
    static constexpr const char* grid_file = "ascii.obj";

    // Subscribes to key down and key up of the core's input.
    freetype_automaton();
    // Leaves the core's input.
    ~freetype_automaton() override;

    // Moves the cursor; columns wrap onto the next or previous row, rows wrap around.
    void next(int dx, int dy);
    // The editing keys; ignored once done and for events not from the core's input.
    void handleEvent(Korvid::Event* event) override;

    int x = 0;
    int y = 0;
    bool autoinv = false;
    bool cursor = true;
    bool lctrl = false;
    bool rctrl = false;

private:
    void keyDown(const Korvid::InputEvent& event);
    void keyUp(const Korvid::InputEvent& event);
    void commandKey(const Korvid::InputEvent& event);
    unsigned char& cellAtCursor();

    Korvid::CoreInput* keySource = nullptr;
};
