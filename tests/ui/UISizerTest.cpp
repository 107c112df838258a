#include "WidgetHarness.h"

#include "KorvCore.h"
#include "KorvCoreInput.h"
#include "KorvCoreServices.h"
#include "KorvUIElement.h"
#include "KorvUIHSizer.h"
#include "KorvUIVSizer.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace Korvid;

namespace {

using Box = std::pair<double, double>;
using KorvTest::part;

// Where a pane stands along the sizer's axis and how long it is along it.
Box span(const UIElement* pane, bool horizontal)
{
    const Vector2 at = pane->getPosition2D();
    return horizontal ? Box(at.x, pane->getWidth()) : Box(at.y, pane->getHeight());
}

// A pane that counts its layouts.
class CountingPane : public UIElement {
public:
    void Resize(double newWidth, double newHeight) override
    {
        ++layouts;
        UIElement::Resize(newWidth, newHeight);
    }

    int layouts = 0;
};

// How many resizes the sizers that share it were given. Past the budget they lay out no more,
// so that a walk that would take exponential time ends soon and shows in the count.
struct LayoutTally {
    int layouts = 0;
    int budget = 10000;
};

// A horizontal sizer of 300 x 200 with a main pane of 10 on the left that counts its resizes
// in a tally.
class CountingSizer : public UIHSizer {
public:
    explicit CountingSizer(LayoutTally& tally)
        : UIHSizer(300, 200, 10, true)
        , tally(tally)
    {
        ownsChildren = true;
    }

    void Resize(double newWidth, double newHeight) override
    {
        if (++tally.layouts <= tally.budget)
            UIHSizer::Resize(newWidth, newHeight);
    }

private:
    LayoutTally& tally;
};

// A horizontal sizer that counts the mouse moves of the input state it hears.
class ListeningSizer : public UIHSizer {
public:
    ListeningSizer(double width, double height, double mainWidth, bool mainOnLeft)
        : UIHSizer(width, height, mainWidth, mainOnLeft)
    {
    }

    void handleEvent(Event* event) override
    {
        if (event->getDispatcher() == CoreServices::getInstance()->getCore()->getInput()
            && event->getEventCode() == EVENT_MOUSEMOVE)
            ++movesHeard;
        UIHSizer::handleEvent(event);
    }

    int movesHeard = 0;
};

// How many entries of the sizer's pane holder list the widget.
int listings(UISizer* sizer, const UIElement* widget)
{
    const Entity* holder = sizer->getChildAtIndex(1);
    int found = 0;
    for (unsigned int i = 0; i < holder->getNumChildren(); ++i)
        found += holder->getChildAtIndex(i) == widget ? 1 : 0;
    return found;
}

class Sizer : public KorvTest::WidgetTest {
protected:
    // A sizer of 300 x 200 at (100, 100) with a main pane of 80 that deletes its panes.
    template <typename SizerKind>
    SizerKind* placeSizer(bool mainFirst)
    {
        auto* sizer = world.make<SizerKind>(300, 200, 80, mainFirst);
        sizer->setPosition(100, 100);
        sizer->ownsChildren = true;
        return sizer;
    }

    // The sizer with two panes to give it.
    template <typename SizerKind>
    SizerKind* makeSizer(bool mainFirst)
    {
        first = new UIElement();
        second = new UIElement();
        return placeSizer<SizerKind>(mainFirst);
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

// However many sizers a screen holds, a mouse move reaches only the one whose divider is dragged.
TEST_F(Sizer, TheInputsMouseMovesReachASizerOnlyWhileItsDividerIsDragged)
{
    auto* sizer = placeSizer<ListeningSizer>(true);
    for (int i = 0; i < 10; ++i)
        world.moveTo(110 + 10 * i, 150, 100 * i);
    EXPECT_EQ(sizer->movesHeard, 0);
    world.drag(180, 150, 220, 150, 2000);
    EXPECT_EQ(sizer->movesHeard, 4);
    EXPECT_DOUBLE_EQ(sizer->getMainWidth(), 120);
    world.moveTo(300, 150, 3000);
    EXPECT_EQ(sizer->movesHeard, 4);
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

// The divider and its grab strip keep their size along the axis and take the sizer's across it,
// whichever of the two sizes a resize changes.
TEST_F(Sizer, TheDividerAndItsGrabStripSpanTheSizerAfterEveryResize)
{
    struct Case {
        bool horizontal;
        double width;
        double height;
    };
    const Case cases[] = {
        {true, 400, 200}, {true, 400, 100}, {true, 300, 50}, {false, 400, 200}, {false, 120, 200}, {false, 50, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "horizontal " << c.horizontal << ", " << c.width << " x " << c.height);
        UISizer* sizer = c.horizontal ? static_cast<UISizer*>(placeSizer<UIHSizer>(true))
                                      : static_cast<UISizer*>(placeSizer<UIVSizer>(true));
        sizer->Resize(c.width, c.height);
        const double across = c.horizontal ? c.height : c.width;
        for (const auto& [index, along] : {std::pair<unsigned, double>{0, 1}, {2, 8}}) {
            const ScreenEntity* shape = part(sizer, index);
            EXPECT_EQ(c.horizontal ? shape->getWidth() : shape->getHeight(), along) << "part " << index;
            EXPECT_EQ(c.horizontal ? shape->getHeight() : shape->getWidth(), across) << "part " << index;
        }
    }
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

// However the panes are set, a widget holds one of them and is laid out once a resize.
TEST_F(Sizer, AWidgetGivenBothPanesHoldsTheLastOneAndIsLaidOutOncePerResize)
{
    using Pane = void (*)(UISizer*, UIElement*);
    const Pane left = [](UISizer* sizer, UIElement* widget) { static_cast<UIHSizer*>(sizer)->addLeftChild(widget); };
    const Pane right = [](UISizer* sizer, UIElement* widget) { static_cast<UIHSizer*>(sizer)->addRightChild(widget); };
    const Pane top = [](UISizer* sizer, UIElement* widget) { static_cast<UIVSizer*>(sizer)->addTopChild(widget); };
    const Pane bottom = [](UISizer* sizer, UIElement* widget) {
        static_cast<UIVSizer*>(sizer)->addBottomChild(widget);
    };
    struct Case {
        const char* name;
        bool horizontal;
        std::vector<Pane> panes;
        // Where the widget stands after the sizer is resized to 400 x 100.
        Box at;
    };
    const Case cases[] = {
        {"left, then right", true, {left, right}, {81, 319}},
        {"right, then left", true, {right, left}, {0, 80}},
        {"top, then bottom", false, {top, bottom}, {81, 19}},
        {"bottom, then top", false, {bottom, top}, {0, 80}},
        {"left twice", true, {left, left}, {0, 80}},
        {"left, right, left", true, {left, right, left}, {0, 80}},
        {"bottom twice", false, {bottom, bottom}, {81, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UISizer* sizer = c.horizontal ? static_cast<UISizer*>(placeSizer<UIHSizer>(true))
                                      : static_cast<UISizer*>(placeSizer<UIVSizer>(true));
        auto* widget = new CountingPane();
        for (Pane pane : c.panes)
            pane(sizer, widget);
        EXPECT_EQ(listings(sizer, widget), 1);
        widget->layouts = 0;
        sizer->Resize(400, 100);
        EXPECT_EQ(widget->layouts, 1);
        EXPECT_EQ(span(widget, c.horizontal), c.at);
    }
}

// A chain of sizers, each holding the next in both panes or holding two sizers that take the
// next in turn, lays every sizer out once a resize of its top.
TEST_F(Sizer, AResizeOfAChainOfSizersLaysEachOutOnce)
{
    constexpr int LEVELS = 30;
    struct Case {
        const char* name;
        // Links the level to the next one; returns the sizers it made on the way.
        std::function<int(CountingSizer* level, CountingSizer* next, LayoutTally& tally)> link;
    };
    const Case cases[] = {
        {"the next in both panes",
            [](CountingSizer* level, CountingSizer* next, LayoutTally&) {
                level->addLeftChild(next);
                level->addRightChild(next);
                return 0;
            }},
        {"two sizers that both take the next",
            [](CountingSizer* level, CountingSizer* next, LayoutTally& tally) {
                auto* one = new CountingSizer(tally);
                auto* other = new CountingSizer(tally);
                level->addLeftChild(one);
                level->addRightChild(other);
                one->addLeftChild(next);
                other->addRightChild(next);
                return 2;
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutTally tally;
        auto* top = world.make<CountingSizer>(tally);
        CountingSizer* level = top;
        int sizers = 1;
        for (int i = 0; i < LEVELS; ++i) {
            auto* next = new CountingSizer(tally);
            sizers += 1 + c.link(level, next, tally);
            level = next;
        }
        auto* leaf = new CountingPane();
        level->addRightChild(leaf);
        tally.layouts = 0;
        leaf->layouts = 0;
        top->Resize(600, 200);
        EXPECT_EQ(tally.layouts, sizers);
        EXPECT_EQ(leaf->layouts, 1);
    }
}

// A sizer resized to the size it was last laid out at has nothing to change: a chain built
// upwards, each new sizer sizing the one below to what that one gives its own pane, walks one
// level down, not the whole chain.
TEST_F(Sizer, AResizeToTheSizeOfTheLastLayoutWalksNothingBelow)
{
    constexpr int SIZERS = 30;
    LayoutTally tally;
    auto* leaf = new CountingPane();
    auto* below = new CountingSizer(tally);
    below->addLeftChild(leaf);
    for (int i = 1; i < SIZERS; ++i) {
        auto* above = new CountingSizer(tally);
        above->addLeftChild(below);
        below = above;
    }
    const std::unique_ptr<CountingSizer> top(below);
    EXPECT_EQ(tally.layouts, 1 + 2 * (SIZERS - 2))
        << "each new sizer resizes the one below, whose own pane keeps its size of 10 x 200";

    tally.layouts = 0;
    leaf->layouts = 0;
    top->Resize(300, 200);
    EXPECT_EQ(tally.layouts, 1);
    EXPECT_EQ(leaf->layouts, 0);
    top->updateSizer();
    EXPECT_EQ(tally.layouts, 2) << "updateSizer lays out whatever the size";
}

// A widget is the pane of one sizer: setting it as a pane elsewhere moves it out of the list
// that held it, and a sizer whose pane went elsewhere lays it out no more.
TEST_F(Sizer, AWidgetSetAsAPaneElsewhereMovesThere)
{
    auto* a = placeSizer<UIHSizer>(true);
    auto* b = placeSizer<UIVSizer>(true);
    auto* widget = new CountingPane();
    a->addLeftChild(widget);
    b->addBottomChild(widget);
    EXPECT_EQ(listings(a, widget), 0);
    EXPECT_EQ(listings(b, widget), 1);
    widget->layouts = 0;
    a->Resize(400, 100);
    EXPECT_EQ(widget->layouts, 0);
    EXPECT_EQ(span(widget, false), Box(81, 119)) << "b's bottom pane";

    auto* loose = new CountingPane();
    world.screen->addChild(loose);
    a->addRightChild(loose);
    EXPECT_EQ(world.screen->rootEntity.getNumChildren(), 2u) << "the two sizers: the widget left the screen";
    EXPECT_EQ(listings(a, loose), 1);

    world.screen->addChild(loose);
    loose->layouts = 0;
    a->Resize(400, 200);
    EXPECT_EQ(loose->layouts, 0) << "added elsewhere since";
    world.screen->removeChild(loose);
    delete loose;
}

} // namespace
