/*
 * Checks how two colour boxes share one picker. A box keeps its own colour until it opens the
 * picker, then takes over the picker's changes until another box opens it, the picker sends a
 * cancel or the picker is deleted. SetUp makes the picker first because both boxes take it in
 * their constructor. The tests act from either side and read back the box's colour, its swatch and
 * the recorded changes.
 */
#include "WidgetHarness.h"

#include "KorvScreenShape.h"
#include "KorvUIColorBox.h"
#include "KorvUIColorPicker.h"
#include "KorvUIEvent.h"

#include <vector>

using namespace Korvid;

namespace {

// Two 40 x 20 boxes on one picker: box A at (10, 10) and box B at (60, 10). With the
// default theme the swatches lie 2 pixels inside the frames.
class ColorBox : public KorvTest::WidgetTest {
protected:
    void SetUp() override
    {
        picker = world.make<UIColorPicker>();
        picker->setPosition(300, 300);
        boxA = world.make<UIColorBox>(picker, Color(0.3, 0.6, 0.9, 0.7), 40, 20);
        boxA->setPosition(10, 10);
        boxB = world.make<UIColorBox>(picker, Color(1.0, 0.0, 0.0, 1.0), 40, 20);
        boxB->setPosition(60, 10);
        recorder.listen(boxA, {UIEVENT_CHANGE});
        recorder.listen(boxB, {UIEVENT_CHANGE});
    }

    // The cast is unchecked, so this breaks if the swatch stops being part 1 of the box.
    static Color swatch(UIColorBox* box) { return static_cast<ScreenShape*>(KorvTest::part(box, 1))->color; }
    static void expectColor(Color actual, Color expected)
    {
        EXPECT_NEAR(actual.r, expected.r, 1e-9);
        EXPECT_NEAR(actual.g, expected.g, 1e-9);
        EXPECT_NEAR(actual.b, expected.b, 1e-9);
        EXPECT_NEAR(actual.a, expected.a, 1e-9);
    }

    UIColorPicker* picker = nullptr;
    UIColorBox* boxA = nullptr;
    UIColorBox* boxB = nullptr;
};

TEST_F(ColorBox, ANewBoxKeepsItsExactColourAndFollowsNothing)
{
    expectColor(boxA->getSelectedColor(), Color(0.3, 0.6, 0.9, 0.7));
    expectColor(swatch(boxA), Color(0.3, 0.6, 0.9, 0.7));
    EXPECT_FALSE(boxA->isFollowingPicker());
    // The picker reports a change here, but neither box has opened it, so nothing may be passed
    // on.
    picker->updateSelectedColor(true);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(ColorBox, APressOnTheSwatchOpensThePickerAtTheBoxColour)
{
    world.click(30, 20, 1000);
    EXPECT_TRUE(picker->visible);
    EXPECT_TRUE(picker->enabled);
    EXPECT_TRUE(boxA->isFollowingPicker());
    EXPECT_TRUE(recorder.events.empty()) << "opening reports nothing";
    Color eightBit;
    // The picker holds whole bytes and cuts fractions off: 0.3 x 255 = 76.5 gives 76, and 0.9 x
    // 255 = 229.5 gives 229. The box keeps its exact colour, since opening sends no change back to
    // it.
    eightBit.setColorRGBA(76, 153, 229, 178);
    expectColor(picker->getSelectedColor(), eightBit);
    expectColor(boxA->getSelectedColor(), Color(0.3, 0.6, 0.9, 0.7));
}

TEST_F(ColorBox, OnlyTheBoxThatOpenedThePickerLastFollowsIt)
{
    world.click(30, 20, 1000);
    world.click(80, 20, 2000);
    EXPECT_FALSE(boxA->isFollowingPicker());
    EXPECT_TRUE(boxB->isFollowingPicker());

    picker->setPickerColor(Color(0.0, 1.0, 0.0, 1.0));
    EXPECT_EQ(recorder.count(boxA, UIEVENT_CHANGE), 0);
    EXPECT_EQ(recorder.count(boxB, UIEVENT_CHANGE), 5) << "one change for each of the picker's";
    expectColor(boxB->getSelectedColor(), Color(0.0, 1.0, 0.0, 1.0));
    expectColor(swatch(boxB), Color(0.0, 1.0, 0.0, 1.0));
    expectColor(boxA->getSelectedColor(), Color(0.3, 0.6, 0.9, 0.7));
}

TEST_F(ColorBox, SettingTheColourSetsThePickerOnlyWhileFollowing)
{
    boxA->setBoxColor(Color(0.5, 0.5, 0.5, 0.5));
    expectColor(boxA->getSelectedColor(), Color(0.5, 0.5, 0.5, 0.5));
    expectColor(picker->getSelectedColor(), Color(0.0, 0.0, 0.0, 1.0));
    EXPECT_TRUE(recorder.events.empty());

    boxA->showColorPicker();
    boxA->setBoxColor(Color(0.5, 0.5, 0.5, 0.5));
    // While following, the box gets its colour back from the picker, so 0.5 x 255 = 127.5 arrives
    // as 127. The same call above, without following, kept exactly 0.5.
    const double byte = 127.0 / 255;
    expectColor(boxA->getSelectedColor(), Color(byte, byte, byte, byte));
    EXPECT_EQ(recorder.count(boxA, UIEVENT_CHANGE), 5);
}

TEST_F(ColorBox, ACancelFromThePickerStopsTheFollowing)
{
    boxA->showColorPicker();
    picker->cancelColorListeners();
    EXPECT_FALSE(boxA->isFollowingPicker());
    picker->updateSelectedColor(false);
    EXPECT_TRUE(recorder.events.empty());

    boxA->showColorPicker();
    picker->onClose();
    // With false the picker sends a single change, and its arrival shows that the box still
    // listens.
    picker->updateSelectedColor(false);
    EXPECT_EQ(recorder.count(boxA, UIEVENT_CHANGE), 1) << "closing the picker does not stop the following";
}

TEST_F(ColorBox, ABoxWhosePickerIsDeletedStopsUsingIt)
{
    boxA->showColorPicker();
    world.release(picker);
    delete picker;
    EXPECT_FALSE(boxA->isFollowingPicker());
    boxA->setBoxColor(Color(0.0, 0.0, 1.0, 1.0));
    expectColor(boxA->getSelectedColor(), Color(0.0, 0.0, 1.0, 1.0));
    // Box B has not opened the picker but was built on the same one, so its press must find it
    // gone too.
    world.click(80, 20, 1000);
    EXPECT_FALSE(boxB->isFollowingPicker());
    EXPECT_TRUE(recorder.events.empty());
}

} // namespace
