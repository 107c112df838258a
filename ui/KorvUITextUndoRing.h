#pragma once

#include "KorvUITextInputRecords.h"

#include <array>

namespace Korvid {

// The undo history of a text input: 30 snapshot slots, the position in them and the
// highest position a redo may reach. Slots below the position hold saved states, oldest
// first; a full ring drops its oldest state on the next save.
class UITextUndoRing {
public:
    static constexpr int SLOT_COUNT = 30;

    // Stores the state at the position and advances it; whatever a redo could still have
    // reached is dropped.
    void save(const UITextInputUndoState& state);
    // The state one step back, or null at the oldest. The first step back from the newest
    // position keeps `current` there, so that the last redo step returns to it.
    const UITextInputUndoState* undo(const UITextInputUndoState& current);
    // The state one step forward, or null without one.
    const UITextInputUndoState* redo();

    int getIndex() const { return index; }
    int getMaxRedoIndex() const { return maxRedoIndex; }
    const UITextInputUndoState& slot(int at) const { return slots[static_cast<size_t>(at)]; }

private:
    std::array<UITextInputUndoState, SLOT_COUNT> slots;
    int index = 0;
    int maxRedoIndex = 0;
};

} // namespace Korvid
