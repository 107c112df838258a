/*
 * Turns key events of the core's input into edits of the character grid. While a Ctrl key is held,
 * digits build a glyph code in the cell under the cursor; otherwise a key is a command or a typed
 * character. The cursor, the Ctrl flags and the inherited cells carry the state from one event to
 * the next, so a glyph code needs its key down, digits and key up in that order.
 */
#include "freetype_automaton.h"

#include "KorvCore.h"
#include "KorvCoreInput.h"
#include "KorvCoreServices.h"
#include "KorvInputEvent.h"

#include <algorithm>

namespace {

bool isCtrl(int key)
{
    return key == Korvid::KEY_RCTRL || key == Korvid::KEY_LCTRL;
}

bool isDigit(int key)
{
    return key >= '0' && key <= '9';
}

} // namespace

freetype_automaton::freetype_automaton()
{
    Korvid::Core* core = Korvid::CoreServices::getInstance()->getCore();
    if (!core)
        return;
    keySource = core->getInput();
    keySource->addEventListener(this, Korvid::EVENT_KEYUP);
    keySource->addEventListener(this, Korvid::EVENT_KEYDOWN);
}

freetype_automaton::~freetype_automaton()
{
    if (keySource)
        keySource->removeAllHandlersForListener(this);
}

void freetype_automaton::next(int dx, int dy)
{
    // Wide sums: a script may give any offset and may have put the cursor anywhere.
    long column = static_cast<long>(x) + dx;
    long row = static_cast<long>(y) + dy;
    // A step of any size carries one row at most: a column past the end becomes 0, not the
    // remainder.
    if (column >= columns) {
        column = 0;
        ++row;
    }
    if (column < 0) {
        column = columns - 1;
        --row;
    }
    if (row > rows - 1)
        row = 0;
    if (row < 0)
        row = rows - 1;
    x = static_cast<int>(column);
    y = static_cast<int>(row);
}

unsigned char& freetype_automaton::cellAtCursor()
{
    // Scripts may have moved the cursor anywhere; keep it on the grid first.
    x = std::clamp(x, 0, columns - 1);
    y = std::clamp(y, 0, rows - 1);
    return cells[static_cast<size_t>(y * columns + x)];
}

void freetype_automaton::handleEvent(Korvid::Event* event)
{
    const Korvid::InputEvent* input = Korvid::InputEvent::of(event);
    if (done || !keySource || event->getDispatcher() != keySource || !input)
        return;
    if (event->getEventCode() == Korvid::EVENT_KEYDOWN)
        keyDown(*input);
    else if (event->getEventCode() == Korvid::EVENT_KEYUP)
        keyUp(*input);
}

void freetype_automaton::keyDown(const Korvid::InputEvent& event)
{
    const int key = event.keyCode();
    if (isCtrl(key)) {
        cellAtCursor() = 0;
        screen_dirty = true;
        (key == Korvid::KEY_RCTRL ? rctrl : lctrl) = true;
        return;
    }
    if (lctrl || rctrl) {
        if (isDigit(key)) {
            unsigned char& cell = cellAtCursor();
            // The cell was zeroed when Ctrl went down, so 6 then 5 gives 0 * 10 + 6 = 6 and 6 * 10
            // + 5 = 65. Only the low byte is kept: 300 is stored as 44.
            cell = static_cast<unsigned char>(cell * 10 + (key - '0'));
            screen_dirty = true;
        }
        // Other keys are swallowed while Ctrl is held, so they neither type nor run commands.
        return;
    }
    commandKey(event);
}

void freetype_automaton::commandKey(const Korvid::InputEvent& event)
{
    const int key = event.keyCode();
    switch (key) {
    case Korvid::KEY_F1:
        save_text(grid_file);
        return;
    case Korvid::KEY_F2:
        load_text_external(grid_file);
        return;
    case Korvid::KEY_F3:
        autoinv = !autoinv;
        return;
    case Korvid::KEY_F4:
        cursor = !cursor;
        return;
    case Korvid::KEY_LEFT:
    case Korvid::KEY_BACKSPACE:
        next(-1, 0);
        return;
    case Korvid::KEY_RIGHT:
        next(1, 0);
        return;
    case Korvid::KEY_UP:
        next(0, -1);
        return;
    case Korvid::KEY_DOWN:
        next(0, 1);
        return;
    case Korvid::KEY_RETURN:
        next(0, 1);
        x = 0;
        return;
    // Returning here keeps a Tab's character code from being typed into the grid.
    case Korvid::KEY_TAB:
        return;
    default:
        break;
    }
    if (key >= Korvid::KEY_FIRST_MODIFIER && key <= Korvid::KEY_LAST_MODIFIER)
        return;
    if (event.charCode != 0) {
        set(x, y, static_cast<unsigned char>(event.charCode & 0xFF), autoinv);
        next(1, 0);
    }
}

void freetype_automaton::keyUp(const Korvid::InputEvent& event)
{
    const int key = event.keyCode();
    if (!isCtrl(key))
        return;
    // Releasing Ctrl ends the code and steps past its cell, so the next code goes into the
    // following one.
    next(1, 0);
    (key == Korvid::KEY_RCTRL ? rctrl : lctrl) = false;
}
