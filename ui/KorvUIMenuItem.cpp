/*
 * Builds a row's caption from the menu settings of the theme and places it within the given row
 * height.
 */
#include "KorvUIMenuItem.h"

#include "KorvScreenLabel.h"
#include "KorvUITheme.h"

#include <cmath>

namespace Korvid {

UIMenuItem::UIMenuItem(String label, String _id, void* data, double, double itemHeight)
    : data(data)
    , label(label)
    , _id(_id)
{
    const String fontName = UITheme::text("uiMenuFont");
    const int fontSize = UITheme::fontSize("uiMenuFontSize");
    const double textOffsetX = UITheme::number("uiMenuTextOffsetX");
    const double textOffsetY = UITheme::number("uiMenuTextOffsetY");

    itemLabel = new ScreenLabel(label, fontSize, fontName, 0, false);
    // A row 24 high, a label 15 high and an offset of 1 give 1 + 12 - 7.5 = 5.5, which floor turns
    // into 5, a whole coordinate.
    itemLabel->setPosition(textOffsetX, std::floor(textOffsetY + itemHeight * 0.5 - itemLabel->getHeight() * 0.5));
    addChild(itemLabel);
}

UIMenuItem::~UIMenuItem()
{
    announceEnd();
}

} // namespace Korvid
