#include "WidgetHarness.h"

#include "KorvUIElement.h"
#include "KorvUIHSizer.h"
#include "KorvUIVSizer.h"

#include <utility>

using namespace Korvid;

namespace {

using Box = std::pair<double, double>;

// Where a pane stands along the sizer's axis and how long it is along it.
Box span(const UIElement* pane, bool horizontal)
{
    const Vector2 at = pane->getPosition2D();
    return horizontal ? Box(at.x, pane->getWidth()) : Box(at.y, pane->getHeight());
}

class Sizer : public KorvTest::WidgetTest {
protected:
    // A sizer of 300 x 200 at (100, 100) with a main pane of 80 and two panes.
    template <typename SizerKind>
    SizerKind* makeSizer(bool mainFirst)
    {
        auto* sizer = world.make<SizerKind>(300, 200, 80, mainFirst);
        sizer->setPosition(100, 100);
        first = new UIElement();
        second = new UIElement();
        sizer->ownsChildren = true;
        return sizer;
    }

    UIElement* first = nullptr;
    UIElement* second = nullptr;
};

TEST_F(Sizer, LaysOutTheMainPaneByItsSideAndTheOtherTakesTheRest)
{
    struct Case {
        bool horizontal;
        bool mainFirst;
        Box first;
        Box second;
    };
    const Case cases[] = {
        {true, true, {0, 80}, {81, 219}},
        {true, false, {0, 220}, {221, 79}},
        {false, true, {0, 80}, {81, 119}},
        {false, false, {0, 120}, {121, 79}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "horizontal " << c.horizontal << ", main first " << c.mainFirst);
        if (c.horizontal) {
            auto* sizer = makeSizer<UIHSizer>(c.mainFirst);
            sizer->addLeftChild(first);
            sizer->addRightChild(second);
            EXPECT_DOUBLE_EQ(first->getHeight(), 200);
        } else {
            auto* sizer = makeSizer<UIVSizer>(c.mainFirst);
            sizer->addTopChild(first);
            sizer->addBottomChild(second);
            EXPECT_DOUBLE_EQ(first->getWidth(), 300);
        }
        EXPECT_EQ(span(first, c.horizontal), c.first);
        EXPECT_EQ(span(second, c.horizontal), c.second);
    }
}

TEST_F(Sizer, DraggingTheDividerMovesTheSplit)
{
    auto* sizer = makeSizer<UIHSizer>(true);
    sizer->addLeftChild(first);
    sizer->addRightChild(second);
    world.drag(180, 150, 210, 170, 1000);
    EXPECT_DOUBLE_EQ(sizer->getMainWidth(), 110);
    EXPECT_EQ(span(first, true), Box(0, 110));
    EXPECT_EQ(span(second, true), Box(111, 189));
    world.moveTo(300, 150, 2000);
    EXPECT_DOUBLE_EQ(sizer->getMainWidth(), 110) << "the release ended the drag";

    world.drag(100 + 150, 150, 100 + 170, 150, 3000);
    EXPECT_DOUBLE_EQ(sizer->getMainWidth(), 110) << "a press away from the divider drags nothing";
}

TEST_F(Sizer, DraggingAMainPaneAtTheBottomUpMakesItTaller)
{
    auto* sizer = makeSizer<UIVSizer>(false);
    sizer->addTopChild(first);
    sizer->addBottomChild(second);
    world.drag(200, 100 + 120, 200, 100 + 90, 1000);
    EXPECT_DOUBLE_EQ(sizer->getMainHeight(), 110);
    EXPECT_EQ(span(second, false), Box(91, 109));
}

TEST_F(Sizer, ResizeKeepsTheMainSize)
{
    auto* sizer = makeSizer<UIHSizer>(false);
    sizer->addLeftChild(first);
    sizer->addRightChild(second);
    sizer->Resize(400, 100);
    EXPECT_EQ(span(first, true), Box(0, 320));
    EXPECT_EQ(span(second, true), Box(321, 79));
    EXPECT_DOUBLE_EQ(second->getHeight(), 100);
}

TEST_F(Sizer, OwningItsChildrenDeletesPanesAndPartsOnce)
{
    auto* sizer = makeSizer<UIHSizer>(true);
    world.release(sizer);
    sizer->addLeftChild(first);
    sizer->addRightChild(second);
    KorvTest::DestructionWatch watch;
    first->addEventListener(&watch, EVENT_DISPATCHER_DESTROYED);
    second->addEventListener(&watch, EVENT_DISPATCHER_DESTROYED);
    world.screen->removeChild(sizer);
    delete sizer;
    EXPECT_EQ(watch.destroyed, 2);
}

} // namespace
