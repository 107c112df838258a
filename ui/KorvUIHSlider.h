#pragma once

#include "KorvUIElement.h"
#include "KorvWatchedOwned.h"

namespace Korvid {

class InputEvent;
class ScreenImage;
class ScreenShape;
class UIBox;

// The horizontal slider: a grip on a skinned track whose centre's x maps linearly onto a
// value from the start value (x 0) to the end value (x width). Grip movement is reported
// (UIEVENT_CHANGE) from Update, at most once a frame. A zero width or an empty value
// range keeps the grip at the left end and the value at the start value. Without its grip the
// slider keeps its value and reports nothing.
class UIHSlider : public UIElement {
public:
    UIHSlider(double start, double end, double width);
    ~UIHSlider() override;

    double getSliderValue() const { return sliderValue; }
    // Values outside [start, end] are ignored; sends no change event.
    void setSliderValue(double value);

    void Update() override;
    void handleEvent(Event* event) override;

private:
    // The value for the grip's current x.
    double valueAtGrip() const;
    void startGripDrag(const InputEvent& event);

    double lastGripX = 0;
    WatchedOwned<UIBox> trackBox;
    WatchedOwned<ScreenImage> grip;
    double sliderValue;
    double startValue;
    double endValue;
    double sliderWidth;
    WatchedOwned<ScreenShape> trackArea;
};

} // namespace Korvid
