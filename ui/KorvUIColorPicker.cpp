/*
 * Keeps one colour as hue, saturation, value and alpha and makes the square, selectors, slider and
 * number fields show it. Presses, slider moves and typed numbers arrive in handleEvent(), while
 * dragged selectors are noticed in Update(), which compares their positions with the last recorded
 * ones. Both ways lead to recompute(), which rebuilds selectedColor, rewrites the fields if asked,
 * repaints and announces COLOR_PICKER_CHANGE. A listener may delete the picker during an
 * announcement, so code that goes on after one must first check that the picker is still there.
 */
#include "KorvUIColorPicker.h"

#include "KorvInputEvent.h"
#include "KorvMesh.h"
#include "KorvPolygon.h"
#include "KorvRectangle.h"
#include "KorvRenderDataArray.h"
#include "KorvScreenImage.h"
#include "KorvScreenLabel.h"
#include "KorvScreenShape.h"
#include "KorvUIEvent.h"
#include "KorvUIHSlider.h"
#include "KorvUITextInput.h"
#include "KorvUITheme.h"
#include "KorvVertex.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace Korvid {

namespace {

constexpr double WINDOW_WIDTH = 300;
constexpr double WINDOW_HEIGHT = 240;
// Hue 360 is the same colour as hue 0, so the range stops just short of it.
constexpr double HUE_LIMIT = 359.9999;
constexpr double FIELD_WIDTH = 40;
constexpr double FIELD_HEIGHT = 12;
constexpr double ROW_SPACING = 30;
// Absorbs the rounding of the trip through hue, saturation and value, so that a channel
// taken from its 8-bit number gives that number back.
constexpr double CHANNEL_EPSILON = 1e-6;

ScreenImage* topLeftImage(const String& fileName, double x, double y)
{
    auto* image = new ScreenImage(fileName);
    image->setPositionMode(POSITION_TOPLEFT);
    image->setPosition(x, y);
    return image;
}

// A script may set any number as a component; the fields show it within 0..255.
int channelByte(double component)
{
    // NaN is caught first because std::clamp would hand it through, and converting it to int is
    // undefined.
    const double within = std::isnan(component) ? 0 : std::clamp(component, 0.0, 1.0);
    // Rounds down, so 0.5 gives 127. A channel set from 128 that comes back as 127.9999999 is
    // lifted over 128 by the epsilon instead of dropping to 127.
    return static_cast<int>(std::floor(within * 255 + CHANNEL_EPSILON));
}

// A field that is gone reads as 0.
int fieldByte(const UITextInput* field)
{
    // "300" reads as 255, "-5" as 0 and "12a" as 12; text without a leading number reads as 0.
    return field ? std::clamp(std::atoi(field->getText().c_str()), 0, 255) : 0;
}

} // namespace

UIColorPicker::UIColorPicker()
    : UIWindow("", WINDOW_WIDTH, WINDOW_HEIGHT)
{
    closeOnEscape = true;
    const String fontName = UITheme::text("uiDefaultFontName");
    const int fontSize = UITheme::fontSize("uiDefaultFontSize");
    const String bgFile = UITheme::text("uiColorPickerMainBg");
    const String frameFile = UITheme::text("uiColorPickerMainFrame");
    const String hueFrameFile = UITheme::text("uiColorPickerHueFrame");
    const String hueSelectorFile = UITheme::text("uiColorPickerHueSelector");
    const String mainSelectorFile = UITheme::text("uiColorPickerMainSelector");

    const double contentTop = padding + topPadding;
    // Made first because its size lays out the slider, the square and the hue bar, but added to
    // the window only after the square.
    mainFrame = topLeftImage(frameFile, padding, contentTop);
    const double frameWidth = mainFrame->getWidth();
    const double frameHeight = mainFrame->getHeight();

    mainBg = topLeftImage(bgFile, padding, contentTop);
    addChild(mainBg);

    alphaSlider = new UIHSlider(0, 1, frameWidth);
    alphaSlider->setPosition(padding, contentTop + frameHeight + 13);
    addChild(alphaSlider);
    alphaSlider->addEventListener(this, UIEVENT_CHANGE);

    gradientShape = new ScreenShape(SHAPE_RECT, frameWidth, frameHeight);
    gradientShape->setPositionMode(POSITION_TOPLEFT);
    gradientShape->setPosition(padding + 1, contentTop + 1);
    // Makes the square show the corner colours that paintSquare() sets.
    gradientShape->getMesh()->useVertexColors = true;
    gradientShape->processInputEvents = true;
    addChild(gradientShape);
    addChild(mainFrame);

    hueFrame = topLeftImage(hueFrameFile, padding + frameWidth + 10, contentTop);
    hueFrame->processInputEvents = true;
    addChild(hueFrame);
    // The release outside is needed too: a drag often ends with the mouse off the part, and
    // without that event the selector would go on following it.
    for (int code : {EVENT_MOUSEDOWN, EVENT_MOUSEUP, EVENT_MOUSEUP_OUTSIDE}) {
        gradientShape->addEventListener(this, code);
        hueFrame->addEventListener(this, code);
    }
    const Vector2 huePosition = hueFrame->getPosition2D();

    hueSelector = new ScreenImage(hueSelectorFile);
    hueSelector->setPositionMode(POSITION_CENTER);
    hueSelector->setPosition(huePosition.x + hueFrame->getWidth() / 2, huePosition.y);
    Rectangle hueLimits;
    // A width of 0 pins the selector to the middle of the bar, so that it can be dragged only up
    // and down.
    hueLimits.setRect(hueSelector->getPosition2D().x, huePosition.y, 0, hueFrame->getHeight());
    hueSelector->setDragLimits(hueLimits);
    addChild(hueSelector);

    mainSelector = new ScreenImage(mainSelectorFile);
    mainSelector->setPositionMode(POSITION_CENTER);
    mainSelector->setPosition(mainFrame->getPosition2D());
    addChild(mainSelector);

    const double labelX = huePosition.x + hueFrame->getWidth() + 15;
    const double fieldX = huePosition.x + hueFrame->getWidth() + 30;
    const char* const captions[] = {"R:", "G:", "B:", "A:"};
    double rowY = contentTop;
    for (int channel = 0; channel < 4; ++channel) {
        auto* label = new ScreenLabel(captions[channel], fontSize, fontName, 0, false);
        label->setPosition(labelX, rowY + 3);
        addChild(label);
        channelLabels[channel] = label;
        auto* field = new UITextInput(false, FIELD_WIDTH, FIELD_HEIGHT);
        field->setPosition(fieldX, rowY);
        addChild(field);
        field->addEventListener(this, UIEVENT_CHANGE);
        *channelInputs()[channel] = field;
        rowY += ROW_SPACING;
    }

    // With alpha at its default of 1, these two calls bring the picker to opaque black, with 0, 0,
    // 0 and 255 in the fields.
    setHue(0);
    setSaturationAndValue(0, 0);
    for (WatchedOwned<UITextInput>* field : channelInputs())
        (*field)->setNumberOnly(true);
    // Forgets the position recorded by placeSelectors(). Unless the selector is placed again first
    // or stands at 0, the next Update() takes it as moved, recomputes and announces a change.
    lastHueSelectorY = 0;
    const Vector2 squareAt = gradientShape->getPosition2D();
    Rectangle squareLimits;
    // Limits the selector to the square itself, which keeps dragged saturation and value within
    // 0..1.
    squareLimits.setRect(squareAt.x, squareAt.y, gradientShape->getWidth(), gradientShape->getHeight());
    mainSelector->setDragLimits(squareLimits);
    visible = false;
    enabled = false;
}

UIColorPicker::~UIColorPicker()
{
    announceEnd();
}

std::array<WatchedOwned<UITextInput>*, 4> UIColorPicker::channelInputs()
{
    // The order must match the captions in the constructor and the bytes in writeFields().
    // Pointers to the handles let the constructor fill them and let callers see a deleted field as
    // null.
    return {&redInput, &greenInput, &blueInput, &alphaInput};
}

std::array<const WatchedOwned<UITextInput>*, 4> UIColorPicker::channelInputs() const
{
    return {&redInput, &greenInput, &blueInput, &alphaInput};
}

void UIColorPicker::setPickerColor(Color color)
{
    saturation = color.getSaturation();
    value = color.getValue();
    hue = color.getHue();
    alpha = color.a;
    updateSelectedColor(true);
}

double UIColorPicker::clampHue(double degrees)
{
    if (degrees < 0)
        return 0;
    return degrees >= 360 ? HUE_LIMIT : degrees;
}

void UIColorPicker::setHue(double degrees)
{
    hue = clampHue(degrees);
    updateSelectedColor(true);
}

void UIColorPicker::setSaturationAndValue(double newSaturation, double newValue)
{
    saturation = newSaturation;
    value = newValue;
    updateSelectedColor(true);
}

void UIColorPicker::updateSelectedColor(bool rewriteFields)
{
    recompute(rewriteFields);
}

bool UIColorPicker::recompute(bool rewriteFields)
{
    selectedColor.setColorHSV(hue, saturation, value);
    selectedColor.a = alpha;
    if (gradientShape)
        gradientShape->color.a = alpha;
    // Each rewritten field re-enters this method through handleEvent() and
    // rebuildFromTextInputs(), without rewriting. Hue, saturation, value and alpha may therefore
    // differ slightly afterwards, and the steps below show the settled state.
    if (rewriteFields && !writeFields())
        return false;
    paintSquare();
    placeSelectors();
    if (alphaSlider)
        alphaSlider->setSliderValue(alpha);
    // Comes last so that listeners find the colour, the square and the selectors already in
    // agreement.
    return dispatchOwnEvent(new Event(), COLOR_PICKER_CHANGE);
}

bool UIColorPicker::writeFields()
{
    // All four bytes are taken before the first rewrite, because each rewrite rebuilds
    // selectedColor and alpha from fields that are partly old. Going from black to 255, 128, 0
    // passes through 255, 0, 0 after the first field; reading green from selectedColor at that
    // point would give 0 and lose the 128.
    const int bytes[] = {
        channelByte(selectedColor.r), channelByte(selectedColor.g), channelByte(selectedColor.b), channelByte(alpha)};
    // Each rewrite reports a change that comes back here and goes on to whoever follows the picker.
    const Watched<UIColorPicker> self(this);
    const auto fields = channelInputs();
    // The array points at members of the picker, so self is tested before each access.
    for (int channel = 0; channel < 4 && self; ++channel) {
        if (*fields[channel])
            (*fields[channel])->setText(String::IntToString(bytes[channel]));
    }
    return self != nullptr;
}

void UIColorPicker::paintSquare()
{
    Polygon* square = gradientShape ? gradientShape->rectangleQuad() : nullptr;
    if (!square)
        return;
    Color pureHue;
    pureHue.setColorHSV(hue, 1, 1);
    // White and the pure hue are the two top corners, and both bottom corners are black:
    // saturation runs along the top edge and value falls to 0 at the bottom.
    const Color corners[] = {Color(1.0, 1.0, 1.0, alpha), Color(pureHue.r, pureHue.g, pureHue.b, alpha),
        Color(0.0, 0.0, 0.0, alpha), Color(0.0, 0.0, 0.0, alpha)};
    for (unsigned int corner = 0; corner < 4; ++corner)
        square->getVertex(corner)->vertexColor = corners[corner];
    // The vertices were changed directly, so the mesh has to be told that its colour array is out
    // of date.
    gradientShape->getMesh()->dirtyArray(RENDER_ARRAY_COLORS);
}

void UIColorPicker::placeSelectors()
{
    if (hueFrame && hueSelector) {
        const double hy = hueFrame->getPosition2D().y;
        const double hh = hueFrame->getHeight();
        // The inverse of hueAtY(). For a bar at y 20 with height 200, hue 90 gives 20 + 200 - 50 =
        // 170, and hueAtY(170) gives 360 - 270 = 90.
        hueSelector->setPositionY(hy + hh - hh * hue / 360);
        // Recording the position here, as for the main selector below, keeps Update() from taking
        // the picker's own placement for a drag and recomputing again.
        lastHueSelectorY = hueSelector->getPosition2D().y;
    }
    if (gradientShape && mainSelector) {
        const Vector2 square = gradientShape->getPosition2D();
        const double gw = gradientShape->getWidth();
        const double gh = gradientShape->getHeight();
        mainSelector->setPosition(square.x + gw * saturation, square.y + gh - gh * value);
        lastMainSelectorPosition = mainSelector->getPosition2D();
    }
}

void UIColorPicker::rebuildFromTextInputs()
{
    Color typed;
    typed.setColorRGBA(fieldByte(redInput), fieldByte(greenInput), fieldByte(blueInput), fieldByte(alphaInput));
    saturation = typed.getSaturation();
    value = typed.getValue();
    hue = typed.getHue();
    alpha = typed.a;
    // Must not rewrite the fields: that would report changes which lead straight back here, and
    // would replace the text while it is being typed.
    updateSelectedColor(false);
}

void UIColorPicker::cancelColorListeners()
{
    dispatchOwnEvent(new Event(), COLOR_PICKER_CANCEL);
}

void UIColorPicker::setStateFromMainPoint(Vector2 point)
{
    if (!gradientShape)
        return;
    const Vector2 square = gradientShape->getPosition2D();
    // In a square 200 wide and 100 high, a point 50 to the right and 25 down gives saturation 0.25
    // and value 0.75. Nothing is clamped, so a point off the square gives numbers outside 0..1.
    saturation = (point.x - square.x) / gradientShape->getWidth();
    value = 1 - (point.y - square.y) / gradientShape->getHeight();
}

double UIColorPicker::hueAtY(double y) const
{
    if (!hueFrame)
        return hue;
    const double hy = hueFrame->getPosition2D().y;
    return 360 - 360 * (y - hy) / hueFrame->getHeight();
}

Vector2 UIColorPicker::pressPoint(const ScreenEntity* source, const InputEvent& event)
{
    // The event's mouse position is relative to the part that was pressed; adding the part's
    // position makes it comparable with the selectors' positions.
    return source->getPosition2D() + event.getMousePosition();
}

void UIColorPicker::handleEvent(Event* event)
{
    const EventDispatcher* source = event->getDispatcher();
    const int code = event->getEventCode();
    const auto fields = channelInputs();
    // The null test comes first so that a deleted field matches no source.
    const bool isField = std::any_of(fields.begin(), fields.end(),
        [source](const WatchedOwned<UITextInput>* field) { return *field && source == *field; });
    if (isField && event->getEventType() == "UIEvent" && code == UIEVENT_CHANGE)
        rebuildFromTextInputs();
    else if (source == alphaSlider && code == UIEVENT_CHANGE)
        takeAlphaFromSlider();
    else if (source == hueFrame || source == gradientShape)
        pressPart(source, code, InputEvent::of(event));
    else
        UIWindow::handleEvent(event);
}

void UIColorPicker::takeAlphaFromSlider()
{
    if (!alphaSlider)
        return;
    alpha = alphaSlider->getSliderValue();
    // The alpha field holds whole bytes, so the slider settles on the nearest step below: 0.5 is
    // written as 127, read back as about 0.498 and set on the slider again.
    recompute(true);
}

void UIColorPicker::pressPart(const EventDispatcher* source, int code, const InputEvent* event)
{
    if (!event)
        return;
    if (source == hueFrame)
        pressHueBar(code, *event);
    else
        pressSquare(code, *event);
}

void UIColorPicker::pressHueBar(int code, const InputEvent& event)
{
    if (!hueSelector)
        return;
    if (code == EVENT_MOUSEUP || code == EVENT_MOUSEUP_OUTSIDE) {
        hueSelector->stopDrag();
    } else if (code == EVENT_MOUSEDOWN) {
        const Vector2 mouse = pressPoint(hueFrame, event);
        hueSelector->setPositionY(mouse.y);
        const Vector2 selector = hueSelector->getPosition2D();
        // The selector has just been moved to the mouse's height, so only the sideways distance is
        // left as an offset; the selector stays on its line.
        hueSelector->startDrag(mouse.x - selector.x, mouse.y - selector.y);
        // Announces changes whose listeners may delete the picker, so it has to stay the last
        // step.
        setHue(hueAtY(mouse.y));
    }
}

void UIColorPicker::pressSquare(int code, const InputEvent& event)
{
    if (!mainSelector)
        return;
    if (code == EVENT_MOUSEUP || code == EVENT_MOUSEUP_OUTSIDE) {
        mainSelector->stopDrag();
    } else if (code == EVENT_MOUSEDOWN) {
        const Vector2 mouse = pressPoint(gradientShape, event);
        mainSelector->setPosition(mouse);
        mainSelector->startDrag(0, 0);
        // Takes the state from the press at once. Recomputing then records the selector's
        // position, so Update() does not handle the same move again.
        setStateFromMainPoint(mouse);
        recompute(true);
    }
}

void UIColorPicker::Update()
{
    UIWindow::Update();
    if (mainSelector) {
        const Vector2 mainAt = mainSelector->getPosition2D();
        if (mainAt.x != lastMainSelectorPosition.x || mainAt.y != lastMainSelectorPosition.y) {
            lastMainSelectorPosition = mainAt;
            setStateFromMainPoint(mainAt);
            // Once the picker is deleted no member may be touched, not even for the hue check
            // below. If it survives, recompute() has also placed and recorded the hue selector, so
            // that check finds no movement.
            if (!recompute(true))
                return;
        }
    }
    if (!hueSelector || !hueFrame)
        return;
    const double hueY = hueSelector->getPosition2D().y;
    if (hueY != lastHueSelectorY) {
        lastHueSelectorY = hueY;
        const double hy = hueFrame->getPosition2D().y;
        const double clampedY = std::clamp(hueY, hy, hy + hueFrame->getHeight());
        hueSelector->setPositionY(clampedY);
        // At the top of the bar hueAtY() gives 360, which clampHue() turns into 359.9999.
        hue = clampHue(hueAtY(clampedY));
        recompute(true);
    }
}

void UIColorPicker::onClose()
{
    visible = false;
    enabled = false;
}

} // namespace Korvid
