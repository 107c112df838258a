#pragma once

#include "KorvColor.h"
#include "KorvUIElement.h"

namespace Korvid {

class ScreenShape;
class UIBox;
class UIColorPicker;

// A framed swatch of a colour over a checkered background. A press on it opens the shared
// colour picker at the box's colour and makes the box follow the picker: each change of
// the picker is copied into the box and reported (UIEVENT_CHANGE) until another box opens
// the picker or the picker cancels its listeners. A box whose picker is deleted forgets it.
class UIColorBox : public UIElement {
public:
    UIColorBox(UIColorPicker* colorPicker, Color initialColor, double boxWidth, double boxHeight);
    ~UIColorBox() override;

    Color getSelectedColor() const { return selectedColor; }
    // Sets the swatch; while the box follows the picker, sets the picker too, whose
    // changes then come back to the box.
    void setBoxColor(Color color);
    // Shows the picker, stops every box following it, sets it to this box's colour and
    // follows it.
    void showColorPicker();
    bool isFollowingPicker() const { return followingPicker; }

    void handleEvent(Event* event) override;

private:
    void showColor(Color color);
    void forgetPicker();

    bool followingPicker = false;
    UIColorPicker* colorPicker;
    Color selectedColor;
    UIBox* frameBox;
    ScreenShape* backgroundShape;
    ScreenShape* colorShape;
};

} // namespace Korvid
