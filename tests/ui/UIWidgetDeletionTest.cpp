// Widgets deleted by a script from inside their own reports: they leave the screen at once and
// are deleted at the hub's next update (DeferredDeletion), after the report is over.
#include "WidgetHarness.h"

#include "KorvDeferredDeletion.h"
#include "KorvUIButton.h"
#include "KorvUICheckBox.h"
#include "KorvUIEvent.h"
#include "KorvUIHScrollBar.h"
#include "KorvUIScrollContainer.h"

using namespace Korvid;

namespace {

// Hands a widget over to a listener that deletes it during its own report, and watches when the
// deletion really happens. The watch is a member, so it is still there when a later frame of the
// test destroys the widget.
class WidgetDeletion : public KorvTest::WidgetTest {
protected:
    // Deletes the widget from the handler of its `code`, as a script would.
    void deleteOnEvent(ScreenEntity* widget, int code)
    {
        // From here on the deletion queue ends the widget's life; a world that still owned it
        // would delete it a second time.
        world.release(widget);
        widget->addEventListener(&watch, EVENT_DISPATCHER_DESTROYED);
        recorder.listen(widget, {code});
        // The recorder may hear other sources too, so only a report from the widget itself
        // triggers the deletion.
        recorder.onEvent = [widget](Event* event) {
            if (event->getDispatcher() == widget)
                KorvTest::deleteFromAScript(widget);
        };
    }

    KorvTest::DestructionWatch watch;
};

// The button spans x 100 to 220 and y 100 to 130, so (160, 115) is its centre. The last click hits
// the same place after the deletion and must bring no further report.
TEST_F(WidgetDeletion, AButtonDeletedByItsClickHandlerLeavesAtOnceAndGoesAtTheNextUpdate)
{
    auto* button = world.make<UIButton>("Go", 120, 30);
    button->setPosition(100, 100);
    deleteOnEvent(button, UIEVENT_CLICK);
    world.click(160, 115, 1000);
    EXPECT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(watch.destroyed, 0) << "still alive while its press and release are routed";
    EXPECT_EQ(DeferredDeletion::pendingCount(), 1);
    EXPECT_EQ(world.screen->rootEntity.getNumChildren(), 0u) << "but already off the screen";
    world.step();
    EXPECT_EQ(watch.destroyed, 1);
    EXPECT_EQ(DeferredDeletion::pendingCount(), 0);
    world.click(160, 115, 2000);
    EXPECT_EQ(recorder.events.size(), 1u);
}

TEST_F(WidgetDeletion, DeletingOutsideAScriptCallIsImmediate)
{
    auto* button = world.make<UIButton>("Go", 120, 30);
    world.release(button);
    button->addEventListener(&watch, EVENT_DISPATCHER_DESTROYED);
    // No script call is open here, so nothing is queued and the button is gone when this returns.
    DeferredDeletion::deleteNowOrLater(button);
    EXPECT_EQ(watch.destroyed, 1);
}

TEST_F(WidgetDeletion, ACheckBoxDeletedByItsChangeHandlerGoesAtTheNextUpdate)
{
    auto* box = world.make<UICheckBox>("Go", false);
    box->setPosition(100, 100);
    deleteOnEvent(box, UIEVENT_CHANGE);
    world.click(108, 108, 1000);
    EXPECT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(watch.destroyed, 0);
    world.step();
    EXPECT_EQ(watch.destroyed, 1);
}

TEST_F(WidgetDeletion, AScrollBarDeletedWhileItReportsInTheFrameGoesAtTheNextFrame)
{
    auto* bar = world.make<UIHScrollBar>(200, 12, 0.25);
    deleteOnEvent(bar, EVENT_CHANGE);
    // The report comes from the entity updates of the next frame, not from this call. That frame
    // no longer handles the queue after them, so the bar lives until the frame that follows.
    bar->scrollTo(0.5);
    world.step();
    EXPECT_EQ(recorder.events.size(), 1u) << "reported from the frame's entity updates";
    EXPECT_EQ(watch.destroyed, 0);
    world.step();
    EXPECT_EQ(watch.destroyed, 1);
    world.step();
}

TEST_F(WidgetDeletion, AContainerDeletedByItsChangeHandlerGoesAtTheNextFrame)
{
    // The content is 400 high in a view of 100, which leaves room to scroll to the end. It lives
    // on the stack, so the container must let go of it and not delete it.
    ScreenEntity content;
    content.setWidth(100);
    content.setHeight(400);
    auto* container = world.make<UIScrollContainer>(&content, false, true, 100, 100);
    deleteOnEvent(container, EVENT_CHANGE);
    container->setScrollValue(0, 1);
    world.step();
    EXPECT_EQ(watch.destroyed, 0);
    world.step();
    EXPECT_EQ(watch.destroyed, 1);
    EXPECT_EQ(content.getParentEntity(), nullptr) << "the content is left to its owner";
}

// The queue learns of a queued widget's end by a path no listener change takes away.
TEST_F(WidgetDeletion, AQueuedWidgetThatItsOwnerDeletesFirstLeavesTheQueue)
{
    for (const bool listenersRemoved : {false, true}) {
        SCOPED_TRACE(listenersRemoved);
        auto* box = world.make<UICheckBox>("Go", false);
        world.release(box);
        KorvTest::deleteFromAScript(box);
        EXPECT_EQ(DeferredDeletion::pendingCount(), 1);
        // A queue that relied on a destruction listener would lose it here, and the next frame
        // would delete the box a second time.
        if (listenersRemoved)
            box->removeAllHandlers();
        delete box;
        EXPECT_EQ(DeferredDeletion::pendingCount(), 0);
        world.step();
    }
}

// A widget's own report tells whether the widget is still there once its listeners ran, and a
// widget whose deletion waits reports nothing more.
TEST_F(WidgetDeletion, AReportAnswersWhetherItsWidgetOutlivedTheListeners)
{
    auto* kept = world.make<UICheckBox>("Kept", false);
    auto* doomed = world.make<UICheckBox>("Doomed", false);
    world.release(doomed);
    recorder.listen(kept, {UIEVENT_CHANGE});
    recorder.listen(doomed, {UIEVENT_CHANGE});
    recorder.onEvent = [doomed](Event* event) {
        if (event->getDispatcher() == doomed)
            KorvTest::deleteFromAScript(doomed);
    };
    EXPECT_TRUE(kept->dispatchOwnEvent(new UIEvent(), UIEVENT_CHANGE));
    EXPECT_FALSE(doomed->dispatchOwnEvent(new UIEvent(), UIEVENT_CHANGE));
    EXPECT_EQ(DeferredDeletion::pendingCount(), 1);
    // The widget is already queued, so this call returns false without a listener hearing it, and
    // the count below stays at 1.
    EXPECT_FALSE(doomed->dispatchOwnEvent(new UIEvent(), UIEVENT_CHANGE));
    EXPECT_EQ(recorder.count(doomed, UIEVENT_CHANGE), 1);
    world.step();
    EXPECT_EQ(DeferredDeletion::pendingCount(), 0);
}

} // namespace
