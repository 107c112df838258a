/*
 * Sizes an entry by its caption and shows or hides the highlight by recolouring one strip, which
 * therefore stays in place to take the mouse in both states.
 */
#include "KorvUIMenuBarEntry.h"

#include "KorvScreenLabel.h"
#include "KorvScreenShape.h"

namespace Korvid {

namespace {
constexpr double BAR_HEIGHT = 25;
constexpr double CAPTION_MARGIN = 10;
constexpr unsigned HIGHLIGHT_HIDDEN = 0xce5a1600;
constexpr unsigned HIGHLIGHT_SHOWN = 0xce5a16ff;

Color highlight(unsigned packed)
{
    Color color;
    color.setColorHex(packed);
    return color;
}
} // namespace

UIMenuBarEntry::UIMenuBarEntry(String name)
{
    entryLabel = new ScreenLabel(name, 14, "sans", 0, false);
    // The label must exist first, as its width decides all others: a caption 42 wide gives an
    // entry of 42 + 2 * 10 = 62 and a hitbox from -31 to 31.
    width = entryLabel->getWidth() + 2 * CAPTION_MARGIN;
    hitbox.x = -width / 2;
    hitbox.w = width;

    entryBg = new ScreenShape(SHAPE_RECT, width, BAR_HEIGHT);
    entryBg->setPositionMode(POSITION_TOPLEFT);
    addChild(entryBg);
    entryBg->setColor(highlight(HIGHLIGHT_HIDDEN));
    entryBg->processInputEvents = true;

    addChild(entryLabel);
    entryLabel->setPosition(CAPTION_MARGIN, 5);
}

UIMenuBarEntry::~UIMenuBarEntry()
{
    announceEnd();
}

void UIMenuBarEntry::addItem(String name, String code)
{
    // Only the record grows here; an item added while the popup is open appears at its next
    // opening.
    items.push_back({name, code});
}

void UIMenuBarEntry::Select()
{
    if (entryBg)
        entryBg->setColor(highlight(HIGHLIGHT_SHOWN));
}

void UIMenuBarEntry::Deselect()
{
    if (entryBg)
        entryBg->setColor(highlight(HIGHLIGHT_HIDDEN));
}

} // namespace Korvid
