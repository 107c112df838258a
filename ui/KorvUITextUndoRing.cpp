#include "KorvUITextUndoRing.h"

#include <algorithm>

namespace Korvid {

void UITextUndoRing::save(const UITextInputUndoState& state)
{
    slots[static_cast<size_t>(index)] = state;
    // A full ring drops its oldest state; the newest then stands in the last two slots.
    if (index == SLOT_COUNT - 1)
        std::copy(slots.begin() + 1, slots.end(), slots.begin());
    else
        ++index;
    maxRedoIndex = index;
}

const UITextInputUndoState* UITextUndoRing::undo(const UITextInputUndoState& current)
{
    if (index <= 0)
        return nullptr;
    if (index == maxRedoIndex)
        slots[static_cast<size_t>(index)] = current;
    --index;
    return &slots[static_cast<size_t>(index)];
}

const UITextInputUndoState* UITextUndoRing::redo()
{
    if (index >= SLOT_COUNT - 1 || index >= maxRedoIndex)
        return nullptr;
    ++index;
    return &slots[static_cast<size_t>(index)];
}

} // namespace Korvid
