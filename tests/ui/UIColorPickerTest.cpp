/*
 * Drives a colour picker through its setters, typed text and simulated mouse and key input, and
 * checks that its hue, saturation, value and alpha, its number fields and its selectors agree. A
 * colour goes round a loop: a setter or a drag writes whole bytes into the fields, and the state
 * is then taken back from those fields. Exact expectations are therefore bytes over 255, while
 * results of pointer input get a tolerance. The fixture reaches the inner parts by index, so it
 * depends on the order in which the picker adds them.
 */
#include "WidgetHarness.h"

#include "KorvMesh.h"
#include "KorvPolygon.h"
#include "KorvScreenImage.h"
#include "KorvScreenShape.h"
#include "KorvUIColorPicker.h"
#include "KorvUIEvent.h"
#include "KorvUIHSlider.h"
#include "KorvUITextInput.h"
#include "KorvVertex.h"

#include <string>
#include <vector>

using namespace Korvid;

namespace {

// A picker shown at (100, 100). With the default theme the window's content starts at
// (10, 16): the square is 128 x 128 at (11, 17), the hue bar 16 x 128 at (148, 16), the
// alpha slider 128 wide at (10, 157).
class ColorPicker : public KorvTest::WidgetTest {
protected:
    void SetUp() override
    {
        picker = world.make<UIColorPicker>();
        picker->setPosition(100, 100);
        picker->visible = true;
        picker->enabled = true;
        recorder.listen(picker, {COLOR_PICKER_CHANGE, COLOR_PICKER_CANCEL, UIEVENT_CLOSE});
    }

    // The parts in the order the picker adds them, after the window's own four.
    ScreenShape* square() const { return static_cast<ScreenShape*>(KorvTest::part(picker, 6)); }
    ScreenImage* hueSelector() const { return static_cast<ScreenImage*>(KorvTest::part(picker, 9)); }
    ScreenImage* mainSelector() const { return static_cast<ScreenImage*>(KorvTest::part(picker, 10)); }
    // Red, green, blue, alpha.
    UITextInput* field(int channel) const
    {
        // The fields lie two parts apart from index 12 on: red 12, green 14, blue 16, alpha 18.
        return static_cast<UITextInput*>(KorvTest::part(picker, 12 + 2 * channel));
    }
    std::vector<std::string> fieldTexts() const
    {
        std::vector<std::string> texts;
        for (int channel = 0; channel < 4; ++channel)
            texts.emplace_back(field(channel)->getText().c_str());
        return texts;
    }
    Vector2 at(ScreenEntity* entity) const { return entity->getPosition2D(); }
    int changes() const { return recorder.count(picker, COLOR_PICKER_CHANGE); }

    UIColorPicker* picker = nullptr;
};

// The picker's number fields, reached by their names.
class NamedFieldsPicker : public UIColorPicker {
public:
    using UIColorPicker::alphaInput;
    using UIColorPicker::blueInput;
    using UIColorPicker::greenInput;
    using UIColorPicker::redInput;
};

TEST_F(ColorPicker, TheNumberFieldsAreTheRedGreenBlueAndAlphaInputs)
{
    // The fixture's picker is a plain UIColorPicker, so this test makes one of the derived type,
    // whose using declarations open the inputs to it.
    auto* named = world.make<NamedFieldsPicker>();
    const UITextInput* inputs[] = {named->redInput, named->greenInput, named->blueInput, named->alphaInput};
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_EQ(inputs[channel], KorvTest::part(named, 12 + 2 * channel)) << channel;
    named->setPickerColor(Color(1.0, 0.0, 0.0, 64 / 255.0));
    EXPECT_EQ(named->redInput->getText(), "255");
    EXPECT_EQ(named->greenInput->getText(), "0");
    EXPECT_EQ(named->blueInput->getText(), "0");
    EXPECT_EQ(named->alphaInput->getText(), "64");
    // Setting one field's text is enough to update the colour: red and green at 255 give yellow,
    // and the alpha stays at 64.
    named->greenInput->setText("255");
    KorvTest::expectColor(named->getSelectedColor(), Color(1.0, 1.0, 0.0, 64 / 255.0));
}

TEST_F(ColorPicker, StartsHiddenAtOpaqueBlack)
{
    // SetUp has already shown the fixture's picker, so the hidden start is checked on a new one.
    // The fields and selectors below are read from the fixture's picker, whose colour is still
    // untouched.
    UIColorPicker* fresh = world.make<UIColorPicker>();
    EXPECT_FALSE(fresh->visible);
    EXPECT_FALSE(fresh->enabled);
    KorvTest::expectColor(fresh->getSelectedColor(), Color(0.0, 0.0, 0.0, 1.0));
    EXPECT_EQ(fieldTexts(), (std::vector<std::string>{"0", "0", "0", "255"}));
    EXPECT_DOUBLE_EQ(at(hueSelector()).y, 16 + 128) << "hue 0 at the bottom of the bar";
    EXPECT_DOUBLE_EQ(at(mainSelector()).x, 11);
    EXPECT_DOUBLE_EQ(at(mainSelector()).y, 17 + 128) << "value 0 at the bottom of the square";
}

TEST_F(ColorPicker, HueIsClampedRatherThanWrapped)
{
    // A wrapped hue would give another colour: -10 a pinkish red, 540 cyan.
    struct Case {
        double given;
        Color color;
        double hue;
    };
    for (const Case& c : std::vector<Case>{{-10, Color(1.0, 0.0, 0.0, 1.0), 0}, {540, Color(1.0, 0.0, 0.0, 1.0), 0},
             {360, Color(1.0, 0.0, 0.0, 1.0), 0}, {180, Color(0.0, 1.0, 1.0, 1.0), 180}}) {
        // With saturation or value at 0 the hue would not show in the colour, so both are raised
        // first.
        picker->setSaturationAndValue(1, 1);
        picker->setHue(c.given);
        KorvTest::expectColor(picker->getSelectedColor(), c.color);
        // 540 is held at 360, whose colour is pure red. The hue worked out from red's bytes is 0,
        // so a given 360 also reads back as 0.
        EXPECT_DOUBLE_EQ(picker->getHue(), c.hue) << "taken back from the fields, for " << c.given;
    }
}

TEST_F(ColorPicker, AColourSetsTheStateTheFieldsAndTheSelectors)
{
    picker->setPickerColor(Color(1.0, 0.0, 0.0, 1.0));
    EXPECT_DOUBLE_EQ(picker->getHue(), 0);
    EXPECT_DOUBLE_EQ(picker->getSaturation(), 1);
    EXPECT_DOUBLE_EQ(picker->getValue(), 1);
    EXPECT_EQ(fieldTexts(), (std::vector<std::string>{"255", "0", "0", "255"}));
    // Saturation runs to the right and value upwards: x is 11 + 128 x saturation and y is 17 + 128
    // x (1 - value), so full red lands at (139, 17).
    EXPECT_DOUBLE_EQ(at(mainSelector()).x, 11 + 128) << "top-right corner of the square";
    EXPECT_DOUBLE_EQ(at(mainSelector()).y, 17);
    EXPECT_DOUBLE_EQ(at(hueSelector()).y, 16 + 128);

    picker->setPickerColor(Color(0.0, 0.0, 1.0, 1.0));
    EXPECT_DOUBLE_EQ(picker->getHue(), 240);
    // The bar counts up from its bottom edge at 144: 240 / 360 of 128 is about 85.3, which puts
    // the selector near 58.7.
    EXPECT_DOUBLE_EQ(at(hueSelector()).y, 16 + 128 - 128 * 240.0 / 360);
}

TEST_F(ColorPicker, TheStateIsReDerivedFromTheEightBitFields)
{
    picker->setPickerColor(Color(0.5, 0.5, 0.5, 0.5));
    // 0.5 x 255 = 127.5 is cut down to 127, not rounded to 128. Equal bytes make a grey, which is
    // why hue and saturation read back as 0.
    const double byte = 127.0 / 255;
    KorvTest::expectColor(picker->getSelectedColor(), Color(byte, byte, byte, byte));
    EXPECT_DOUBLE_EQ(picker->getHue(), 0);
    EXPECT_DOUBLE_EQ(picker->getSaturation(), 0);
    EXPECT_EQ(fieldTexts(), (std::vector<std::string>{"127", "127", "127", "127"}));
}

TEST_F(ColorPicker, EightBitColoursComeBackUnchangedWhateverTheirHue)
{
    for (const std::vector<int>& bytes : std::vector<std::vector<int>>{
             {200, 100, 50, 255}, {17, 240, 99, 128}, {0, 5, 28, 4}, {254, 253, 0, 1}, {77, 77, 200, 33}}) {
        Color color;
        color.setColorRGBA(bytes[0], bytes[1], bytes[2], bytes[3]);
        picker->setPickerColor(color);
        // A second trip from bytes to hue, saturation and value and back again. Because fractions
        // are cut off, a result a hair under a whole number would lose one, turning 99 into 98,
        // unless the conversion allows for it.
        picker->updateSelectedColor(true);
        const std::vector<std::string> expected{
            std::to_string(bytes[0]), std::to_string(bytes[1]), std::to_string(bytes[2]), std::to_string(bytes[3])};
        EXPECT_EQ(fieldTexts(), expected);
        KorvTest::expectColor(picker->getSelectedColor(), color);
    }
}

TEST_F(ColorPicker, TypedNumbersAreReadByTheirLeadingIntegerAndClamped)
{
    struct Case {
        const char* text;
        double red;
    };
    // 300 is held at 255 and -7 at 0, text without a leading number counts as 0, and 12.9 is read
    // up to the point as 12.
    for (const Case& c : std::vector<Case>{{"300", 1.0}, {"-7", 0.0}, {"", 0.0}, {"abc", 0.0}, {"12.9", 12.0 / 255}}) {
        picker->setPickerColor(Color(0.0, 0.0, 0.0, 1.0));
        field(0)->setText(c.text);
        EXPECT_NEAR(picker->getSelectedColor().r, c.red, 1e-9) << c.text;
        EXPECT_EQ(field(0)->getText(), c.text) << "the field keeps what was typed";
    }
}

TEST_F(ColorPicker, RewritingTheFieldsAnnouncesFiveChanges)
{
    // With true the four number fields are rewritten as well, which adds four changes to the one
    // sent with false.
    picker->updateSelectedColor(true);
    EXPECT_EQ(changes(), 5);
    recorder.clear();
    picker->updateSelectedColor(false);
    EXPECT_EQ(changes(), 1);
    recorder.clear();
    picker->cancelColorListeners();
    EXPECT_EQ(recorder.codesFrom(picker), std::vector<int>{COLOR_PICKER_CANCEL});
    EXPECT_EQ(recorder.events[0].type, "") << "a plain event";
}

TEST_F(ColorPicker, APressOnTheSquareSetsSaturationAndValueAndDragsTheSelector)
{
    // The picker starts at black with hue 0. Green gives it a hue of 120, which moves on the
    // square should leave alone.
    picker->setPickerColor(Color(0.0, 1.0, 0.0, 1.0));
    // The point is 32 across and 96 down a square of 128, so saturation is 32 / 128 = 0.25 and
    // value is 1 - 96 / 128 = 0.25.
    world.press(100 + 11 + 32, 100 + 17 + 96, 1000);
    // The state ends at the 8-bit version of the pressed point's colour.
    EXPECT_NEAR(picker->getSaturation(), 0.25, 0.01);
    EXPECT_NEAR(picker->getValue(), 0.25, 0.01);
    EXPECT_NEAR(picker->getHue(), 120, 1);

    world.moveTo(100 + 11 + 96, 100 + 17 + 32, 1010);
    world.step();
    EXPECT_NEAR(picker->getSaturation(), 0.75, 0.01);
    EXPECT_NEAR(picker->getValue(), 0.75, 0.01);
    EXPECT_NEAR(picker->getHue(), 120, 1);

    world.release(100 + 11 + 96, 100 + 17 + 32, 1020);
    // Near the top-left corner: a drag still running would pull the selector to about x 21.
    world.moveTo(100 + 11 + 10, 100 + 17 + 10, 1030);
    world.step();
    EXPECT_NEAR(at(mainSelector()).x, 11 + 96, 2) << "the release ended the drag";
}

TEST_F(ColorPicker, TheSquaresLeftAndBottomEdgesLoseTheHue)
{
    picker->setPickerColor(Color(0.0, 1.0, 0.0, 1.0));
    world.drag(100 + 11 + 64, 100 + 17 + 64, 100 + 11 - 20, 100 + 17 + 64, 1000);
    world.step();
    EXPECT_DOUBLE_EQ(at(mainSelector()).x, 11) << "held on the square";
    // Past the left edge saturation is held at 0. The grey that results has three equal bytes, so
    // the green hue cannot be taken back from the fields and falls to 0.
    EXPECT_DOUBLE_EQ(picker->getHue(), 0);
    EXPECT_DOUBLE_EQ(at(hueSelector()).y, 16 + 128);

    world.drag(100 + 11 + 64, 100 + 17 + 64, 100 + 11 + 64, 100 + 17 + 200, 2000);
    world.step();
    // Black's bytes carry no saturation either. It reads back as 0, so x drops to 11 although the
    // pointer is at 11 + 64.
    EXPECT_DOUBLE_EQ(at(mainSelector()).x, 11) << "black sends the selector to the bottom-left corner";
    EXPECT_DOUBLE_EQ(at(mainSelector()).y, 17 + 128);
}

TEST_F(ColorPicker, APressOnTheHueBarSetsTheHueFromItsHeight)
{
    // From the black the picker starts with, a new hue would be lost on its way through the
    // fields.
    picker->setSaturationAndValue(1, 1);
    world.press(100 + 156, 100 + 16 + 32, 1000);
    // 32 down a bar of 128 leaves 96 below the point: 96 / 128 x 360 = 270. The move to 96 down
    // leaves 32, which gives 90.
    EXPECT_NEAR(picker->getHue(), 270, 2);
    EXPECT_NEAR(at(hueSelector()).y, 16 + 32, 1);

    world.moveTo(100 + 156, 100 + 16 + 96, 1010);
    world.step();
    EXPECT_NEAR(picker->getHue(), 90, 2);
    world.release(100 + 156, 100 + 16 + 96, 1020);
}

TEST_F(ColorPicker, TheSquareShowsTheHueFadingToWhiteAndBlack)
{
    picker->setPickerColor(Color(0.0, 0.0, 1.0, 0.5));
    Polygon* quad = square()->getMesh()->getPolygon(0);
    const double alpha = 127.0 / 255;
    // Vertex 0 has saturation 0 and value 1, vertex 1 has both at 1, and vertices 2 and 3 have
    // value 0. They carry the picker's alpha too, so the square fades with it.
    KorvTest::expectColor(quad->getVertex(0)->vertexColor, Color(1.0, 1.0, 1.0, alpha));
    KorvTest::expectColor(quad->getVertex(1)->vertexColor, Color(0.0, 0.0, 1.0, alpha));
    KorvTest::expectColor(quad->getVertex(2)->vertexColor, Color(0.0, 0.0, 0.0, alpha));
    KorvTest::expectColor(quad->getVertex(3)->vertexColor, Color(0.0, 0.0, 0.0, alpha));
    EXPECT_DOUBLE_EQ(square()->color.a, alpha);
    EXPECT_TRUE(square()->getMesh()->useVertexColors);
}

TEST_F(ColorPicker, TheAlphaSliderSetsTheAlpha)
{
    picker->setPickerColor(Color(1.0, 1.0, 1.0, 1.0));
    // A press on the track moves the grip unreported; the drag that follows is reported.
    world.press(100 + 10 + 32, 100 + 157 + 3, 1000);
    world.step();
    EXPECT_DOUBLE_EQ(picker->getAlpha(), 1);
    world.moveTo(100 + 10 + 64, 100 + 157 + 3, 1010);
    world.release(100 + 10 + 64, 100 + 157 + 3, 1020);
    world.step();
    EXPECT_NEAR(picker->getAlpha(), 0.5, 0.01);
    const int alphaByte = std::stoi(field(3)->getText().c_str());
    // The grip stands at 64 of 128, and half of 255 is 127.5, so two bytes either way are
    // accepted. The checks after it are exact, because the state must equal whatever byte the
    // field shows.
    EXPECT_NEAR(alphaByte, 128, 2);
    EXPECT_DOUBLE_EQ(picker->getAlpha(), alphaByte / 255.0) << "taken back from the field";
    EXPECT_DOUBLE_EQ(picker->getSelectedColor().a, alphaByte / 255.0);
}

TEST_F(ColorPicker, EscapeAndTheCloseButtonHideItWithoutCancelling)
{
    world.keyDown(KEY_ESCAPE, 27, 1000);
    EXPECT_FALSE(picker->visible);
    EXPECT_FALSE(picker->enabled);
    // The recorder listens for COLOR_PICKER_CANCEL as well, so a list with just the close event
    // shows that no cancel was sent.
    EXPECT_EQ(recorder.codesFrom(picker), std::vector<int>{UIEVENT_CLOSE});

    recorder.clear();
    // Escape cleared both flags, so the picker is shown again before its close button is pressed.
    picker->visible = true;
    picker->enabled = true;
    world.click(100 + 294, 100 + 12, 2000);
    EXPECT_FALSE(picker->visible);
    EXPECT_EQ(recorder.codesFrom(picker), std::vector<int>{UIEVENT_CLOSE});
}

} // namespace
