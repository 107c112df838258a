#pragma once

#include "KorvColor.h"
#include "KorvUIWindow.h"
#include "KorvVector2.h"
#include "KorvWatchedOwned.h"

#include <array>

namespace Korvid {

class InputEvent;
class ScreenImage;
class ScreenLabel;
class ScreenShape;
class UIHSlider;
class UITextInput;

// Plain events (empty type name) of a colour picker to the colour boxes that share it.
enum UIColorPickerEventCode : int {
    COLOR_PICKER_CHANGE = 257,
    COLOR_PICKER_CANCEL = 258,
};

// A window for choosing a colour and its alpha: a saturation/value square (saturation
// grows to the right, value upwards) with a selector, a vertical hue bar with a selector
// (hue 0 at its bottom, 360 at its top), an alpha slider and four number fields holding
// the channels as 0..255. Every recomputation announces COLOR_PICKER_CHANGE. Made hidden
// and disabled; closing hides it again. A part someone else deleted is left out: the state
// goes on without what it showed or took in.
class UIColorPicker : public UIWindow {
public:
    UIColorPicker();
    ~UIColorPicker() override;

    Color getSelectedColor() const { return selectedColor; }
    // Takes hue, saturation, value and alpha from the colour and recomputes with the
    // fields rewritten, so the state ends at the colour's 8-bit channels.
    void setPickerColor(Color color);
    // Below 0 gives 0, 360 or more gives 359.9999; recomputes with the fields rewritten.
    void setHue(double degrees);
    // Stored unclamped; recomputes with the fields rewritten.
    void setSaturationAndValue(double newSaturation, double newValue);
    // Recomputes the colour, the square and the selectors and announces the change.
    // Rewriting a field makes it report a change, which rebuilds the state from all four
    // fields at once: one call with rewriting announces five changes.
    void updateSelectedColor(bool rewriteFields);
    // Sets the state from the leading integers of the four fields, clamped to 0..255.
    void rebuildFromTextInputs();
    // Announces COLOR_PICKER_CANCEL, which stops every colour box following the picker.
    void cancelColorListeners();

    double getHue() const { return hue; }
    double getSaturation() const { return saturation; }
    double getValue() const { return value; }
    double getAlpha() const { return alpha; }

    void handleEvent(Event* event) override;
    // Turns selector movements into colour changes.
    void Update() override;
    // Hides and disables the picker at once, without a fade.
    void onClose() override;

private:
    // The four number fields in channel order.
    std::array<WatchedOwned<UITextInput>*, 4> channelInputs();
    std::array<const WatchedOwned<UITextInput>*, 4> channelInputs() const;
    // The state for a main-selector centre and a hue-selector y, in the picker's space.
    void setStateFromMainPoint(Vector2 point);
    static double clampHue(double degrees);
    double hueAtY(double y) const;
    // Each answers whether the picker is still there once the listeners it reached ran.
    bool recompute(bool rewriteFields);
    bool writeFields();
    void paintSquare();
    void placeSelectors();
    void takeAlphaFromSlider();
    // Presses and releases on the hue bar (source) or else on the square; an event of another
    // class than InputEvent (null here) is ignored.
    void pressPart(const EventDispatcher* source, int code, const InputEvent* event);
    void pressHueBar(int code, const InputEvent& event);
    void pressSquare(int code, const InputEvent& event);
    // The press point of an input event in the picker's space.
    static Vector2 pressPoint(const ScreenEntity* source, const InputEvent& event);

    Vector2 lastMainSelectorPosition;
    double lastHueSelectorY = 0;
    Color selectedColor;
    double alpha = 1;
    double hue = 0;
    double saturation = 0;
    double value = 0;

protected:
    // The number fields of the red, green, blue and alpha channels.
    WatchedOwned<UITextInput> redInput;
    WatchedOwned<UITextInput> greenInput;
    WatchedOwned<UITextInput> blueInput;
    WatchedOwned<UITextInput> alphaInput;

private:
    WatchedOwned<ScreenImage> mainFrame;
    WatchedOwned<ScreenImage> mainBg;
    WatchedOwned<ScreenImage> hueFrame;
    WatchedOwned<ScreenImage> hueSelector;
    WatchedOwned<ScreenImage> mainSelector;
    WatchedOwned<UIHSlider> alphaSlider;
    WatchedOwned<ScreenShape> gradientShape;
    WatchedOwned<ScreenLabel> channelLabels[4];
};

} // namespace Korvid
