#include "KorvUIColorPicker.h"

#include "KorvInputEvent.h"
#include "KorvMesh.h"
#include "KorvPolygon.h"
#include "KorvRectangle.h"
#include "KorvRenderDataArray.h"
#include "KorvScreenImage.h"
#include "KorvScreenLabel.h"
#include "KorvScreenShape.h"
#include "KorvUIDeferredDeletion.h"
#include "KorvUIEvent.h"
#include "KorvUIHSlider.h"
#include "KorvUITextInput.h"
#include "KorvUITheme.h"
#include "KorvVertex.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Korvid {

namespace {

constexpr double WINDOW_WIDTH = 300;
constexpr double WINDOW_HEIGHT = 240;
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
    const double within = std::isnan(component) ? 0 : std::clamp(component, 0.0, 1.0);
    return static_cast<int>(std::floor(within * 255 + CHANNEL_EPSILON));
}

int fieldByte(const UITextInput* field)
{
    return std::clamp(std::atoi(field->getText().c_str()), 0, 255);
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
    gradientShape->getMesh()->useVertexColors = true;
    gradientShape->processInputEvents = true;
    addChild(gradientShape);
    addChild(mainFrame);

    hueFrame = topLeftImage(hueFrameFile, padding + frameWidth + 10, contentTop);
    hueFrame->processInputEvents = true;
    addChild(hueFrame);
    for (int code : {EVENT_MOUSEDOWN, EVENT_MOUSEUP, EVENT_MOUSEUP_OUTSIDE}) {
        gradientShape->addEventListener(this, code);
        hueFrame->addEventListener(this, code);
    }
    const Vector2 huePosition = hueFrame->getPosition2D();

    hueSelector = new ScreenImage(hueSelectorFile);
    hueSelector->setPositionMode(POSITION_CENTER);
    hueSelector->setPosition(huePosition.x + hueFrame->getWidth() / 2, huePosition.y);
    Rectangle hueLimits;
    hueLimits.setRect(hueSelector->getPosition2D().x, huePosition.y, 0, hueFrame->getHeight());
    hueSelector->setDragLimits(hueLimits);
    addChild(hueSelector);

    mainSelector = new ScreenImage(mainSelectorFile);
    mainSelector->setPositionMode(POSITION_CENTER);
    mainSelector->setPosition(mainFrame->getPosition2D());
    addChild(mainSelector);

    const double labelX = huePosition.x + hueFrame->getWidth() + 15;
    const double fieldX = huePosition.x + hueFrame->getWidth() + 30;
    const struct {
        const char* caption;
        UITextInput*& field;
    } channels[] = {{"R:", redInput}, {"G:", greenInput}, {"B:", blueInput}, {"A:", alphaInput}};
    double rowY = contentTop;
    for (const auto& channel : channels) {
        auto* label = new ScreenLabel(channel.caption, fontSize, fontName, 0, false);
        label->setPosition(labelX, rowY + 3);
        addChild(label);
        channelLabels.push_back(label);
        channel.field = new UITextInput(false, FIELD_WIDTH, FIELD_HEIGHT);
        channel.field->setPosition(fieldX, rowY);
        addChild(channel.field);
        channel.field->addEventListener(this, UIEVENT_CHANGE);
        rowY += ROW_SPACING;
    }

    setHue(0);
    setSaturationAndValue(0, 0);
    for (UITextInput* field : {redInput, greenInput, blueInput, alphaInput})
        field->setNumberOnly(true);
    lastHueSelectorY = 0;
    const Vector2 squareAt = gradientShape->getPosition2D();
    Rectangle squareLimits;
    squareLimits.setRect(squareAt.x, squareAt.y, gradientShape->getWidth(), gradientShape->getHeight());
    mainSelector->setDragLimits(squareLimits);
    visible = false;
    enabled = false;
}

UIColorPicker::~UIColorPicker()
{
    delete mainBg;
    delete mainFrame;
    delete alphaSlider;
    delete gradientShape;
    delete hueFrame;
    delete hueSelector;
    delete mainSelector;
    delete redInput;
    delete greenInput;
    delete blueInput;
    delete alphaInput;
    for (ScreenLabel* label : channelLabels)
        delete label;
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
    selectedColor.setColorHSV(hue, saturation, value);
    selectedColor.a = alpha;
    gradientShape->color.a = alpha;
    if (rewriteFields)
        writeFields();
    paintSquare();
    placeSelectors();
    alphaSlider->setSliderValue(alpha);
    UIDeferredDeletion::dispatchFrom(this, new Event(), COLOR_PICKER_CHANGE);
}

void UIColorPicker::writeFields()
{
    const int bytes[] = {
        channelByte(selectedColor.r), channelByte(selectedColor.g), channelByte(selectedColor.b), channelByte(alpha)};
    UITextInput* fields[] = {redInput, greenInput, blueInput, alphaInput};
    for (int channel = 0; channel < 4; ++channel)
        fields[channel]->setText(String::IntToString(bytes[channel]));
}

void UIColorPicker::paintSquare()
{
    Color pureHue;
    pureHue.setColorHSV(hue, 1, 1);
    const Color corners[] = {Color(1.0, 1.0, 1.0, alpha), Color(pureHue.r, pureHue.g, pureHue.b, alpha),
        Color(0.0, 0.0, 0.0, alpha), Color(0.0, 0.0, 0.0, alpha)};
    Mesh* mesh = gradientShape->getMesh();
    Polygon* square = mesh->getPolygon(0);
    for (unsigned int corner = 0; corner < 4; ++corner)
        square->getVertex(corner)->vertexColor = corners[corner];
    mesh->dirtyArray(RENDER_ARRAY_COLORS);
}

void UIColorPicker::placeSelectors()
{
    const double hy = hueFrame->getPosition2D().y;
    const double hh = hueFrame->getHeight();
    hueSelector->setPositionY(hy + hh - hh * hue / 360);
    lastHueSelectorY = hueSelector->getPosition2D().y;

    const Vector2 square = gradientShape->getPosition2D();
    const double gw = gradientShape->getWidth();
    const double gh = gradientShape->getHeight();
    mainSelector->setPosition(square.x + gw * saturation, square.y + gh - gh * value);
    lastMainSelectorPosition = mainSelector->getPosition2D();
}

void UIColorPicker::rebuildFromTextInputs()
{
    Color typed;
    typed.setColorRGBA(fieldByte(redInput), fieldByte(greenInput), fieldByte(blueInput), fieldByte(alphaInput));
    saturation = typed.getSaturation();
    value = typed.getValue();
    hue = typed.getHue();
    alpha = typed.a;
    updateSelectedColor(false);
}

void UIColorPicker::cancelColorListeners()
{
    UIDeferredDeletion::dispatchFrom(this, new Event(), COLOR_PICKER_CANCEL);
}

void UIColorPicker::setStateFromMainPoint(Vector2 point)
{
    const Vector2 square = gradientShape->getPosition2D();
    saturation = (point.x - square.x) / gradientShape->getWidth();
    value = 1 - (point.y - square.y) / gradientShape->getHeight();
}

double UIColorPicker::hueAtY(double y) const
{
    const double hy = hueFrame->getPosition2D().y;
    return 360 - 360 * (y - hy) / hueFrame->getHeight();
}

Vector2 UIColorPicker::pressPoint(const ScreenEntity* source, Event* event)
{
    return source->getPosition2D() + static_cast<InputEvent*>(event)->getMousePosition();
}

void UIColorPicker::handleEvent(Event* event)
{
    const EventDispatcher* source = event->getDispatcher();
    const int code = event->getEventCode();
    const bool isField = source == redInput || source == greenInput || source == blueInput || source == alphaInput;
    if (isField && event->getEventType() == "UIEvent" && code == UIEVENT_CHANGE)
        rebuildFromTextInputs();
    if (source == alphaSlider && code == UIEVENT_CHANGE) {
        alpha = alphaSlider->getSliderValue();
        updateSelectedColor(true);
    }
    const bool release = code == EVENT_MOUSEUP || code == EVENT_MOUSEUP_OUTSIDE;
    if (source == hueFrame) {
        if (release) {
            hueSelector->stopDrag();
        } else if (code == EVENT_MOUSEDOWN) {
            const Vector2 mouse = pressPoint(hueFrame, event);
            hueSelector->setPositionY(mouse.y);
            const Vector2 selector = hueSelector->getPosition2D();
            hueSelector->startDrag(mouse.x - selector.x, mouse.y - selector.y);
            setHue(hueAtY(mouse.y));
        }
    }
    if (source == gradientShape) {
        if (release) {
            mainSelector->stopDrag();
        } else if (code == EVENT_MOUSEDOWN) {
            const Vector2 mouse = pressPoint(gradientShape, event);
            mainSelector->setPosition(mouse);
            mainSelector->startDrag(0, 0);
            setStateFromMainPoint(mouse);
            updateSelectedColor(true);
        }
    }
    UIWindow::handleEvent(event);
}

void UIColorPicker::Update()
{
    UIWindow::Update();
    const Vector2 mainAt = mainSelector->getPosition2D();
    if (mainAt.x != lastMainSelectorPosition.x || mainAt.y != lastMainSelectorPosition.y) {
        lastMainSelectorPosition = mainAt;
        setStateFromMainPoint(mainAt);
        updateSelectedColor(true);
    }
    const double hueY = hueSelector->getPosition2D().y;
    if (hueY != lastHueSelectorY) {
        lastHueSelectorY = hueY;
        const double hy = hueFrame->getPosition2D().y;
        const double clampedY = std::clamp(hueY, hy, hy + hueFrame->getHeight());
        hueSelector->setPositionY(clampedY);
        hue = clampHue(hueAtY(clampedY));
        updateSelectedColor(true);
    }
}

void UIColorPicker::onClose()
{
    visible = false;
    enabled = false;
}

} // namespace Korvid
