#pragma once

#include "KorvColor.h"
#include "KorvUIElement.h"
#include "KorvWatched.h"
#include "KorvWatchedOwned.h"

namespace Korvid {

class ScreenShape;
class UIBox;
class UIColorPicker;

// A framed swatch of a colour over a checkered background. A press on it opens the shared
// colour picker at the box's colour and makes the box follow the picker: each change of
// the picker is copied into the box and reported (UIEVENT_CHANGE) until another box opens
// the picker or the picker cancels its listeners. A box whose picker is deleted forgets it,
// and presses on it open nothing.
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
    // Never once the picker is gone.
    bool isFollowingPicker() const { return followingPicker && colorPicker; }

    void handleEvent(Event* event) override;

private:
    void showColor(Color color);

    bool followingPicker = false;
    // The script's picker, shared by many boxes.
    Watched<UIColorPicker> colorPicker;
    Color selectedColor;
    WatchedOwned<UIBox> frameBox;
    // Takes the presses that open the picker.
    WatchedOwned<ScreenShape> backgroundShape;
    WatchedOwned<ScreenShape> colorShape;
};

} // namespace Korvid
