/*
 * Checks what becomes of a widget that is deleted while one of its own events is still being
 * handled. A test makes the widget in the fixture's world, then takes it out of the world's
 * ownership so that the deletion queue, or a plain delete, can end it. A destruction watch counts
 * the end, and the queue's pending count shows whether it is still waiting. Most checks therefore
 * run in one order: cause the event, find the widget alive, step the world, find it gone.
 */
#include "WidgetHarness.h"

#include "KorvUIButton.h"
#include "KorvUICheckBox.h"
#include "KorvUIDeferredDeletion.h"
#include "KorvUIEvent.h"
#include "KorvUIHScrollBar.h"
#include "KorvUIScrollContainer.h"

#include <functional>

using namespace Korvid;

namespace {

class DeferredDeletion : public KorvTest::WidgetTest {
protected:
    // Deletes the widget from the handler of its `code`, and returns the watch on it.
    void deleteOnEvent(ScreenEntity* widget, int code)
    {
        // The world has to give the widget up first, or it would delete it a second time after the
        // queue did. This overload takes a widget; the one with coordinates lets go of the mouse.
        world.release(widget);
        widget->addEventListener(&watch, EVENT_DISPATCHER_DESTROYED);
        recorder.listen(widget, {code});
        // The handler holds a plain pointer. It compares that pointer with the event's sender
        // before deleting, so an event from another widget leaves this one alone.
        recorder.onEvent = [widget](Event* event) {
            if (event->getDispatcher() == widget)
                UIDeferredDeletion::deleteWidget(widget);
        };
    }

    KorvTest::DestructionWatch watch;
};

TEST_F(DeferredDeletion, AButtonDeletedByItsClickHandlerStaysUntilTheNextUpdate)
{
    auto* button = world.make<UIButton>("Go", 120, 30);
    button->setPosition(100, 100);
    deleteOnEvent(button, UIEVENT_CLICK);
    // The button spans x 100 to 220 and y 100 to 130, so this point is its middle.
    world.click(160, 115, 1000);
    EXPECT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(watch.destroyed, 0) << "still alive while its press and release are routed";
    EXPECT_EQ(UIDeferredDeletion::pendingCount(), 1);
    world.step();
    EXPECT_EQ(watch.destroyed, 1);
    EXPECT_EQ(UIDeferredDeletion::pendingCount(), 0);
    world.click(160, 115, 2000);
    EXPECT_EQ(recorder.events.size(), 1u) << "gone from the screen";
}

TEST_F(DeferredDeletion, DeletingOutsideADeliveryIsImmediate)
{
    auto* button = world.make<UIButton>("Go", 120, 30);
    world.release(button);
    button->addEventListener(&watch, EVENT_DISPATCHER_DESTROYED);
    // No event is being routed and no DeliveryScope is open, so the widget ends inside this call
    // and the check needs no step.
    UIDeferredDeletion::deleteWidget(button);
    EXPECT_EQ(watch.destroyed, 1);
}

TEST_F(DeferredDeletion, ACheckBoxDeletedByItsChangeHandlerGoesAtTheNextUpdate)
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

TEST_F(DeferredDeletion, AScrollBarDeletedWhileItReportsInTheFrameGoesAtTheNextFrame)
{
    auto* bar = world.make<UIHScrollBar>(200, 12, 0.25);
    deleteOnEvent(bar, EVENT_CHANGE);
    // The change is delivered during the next step, not here. That step both runs the handler and
    // queues the bar, so it takes a second step to end it.
    bar->scrollTo(0.5);
    world.step();
    EXPECT_EQ(recorder.events.size(), 1u) << "reported from the frame's entity updates";
    EXPECT_EQ(watch.destroyed, 0);
    world.step();
    EXPECT_EQ(watch.destroyed, 1);
    world.step();
}

TEST_F(DeferredDeletion, AContainerDeletedByItsChangeHandlerGoesAtTheNextFrame)
{
    // The content lives on the stack, so a container that deleted it along with itself would
    // corrupt the test.
    ScreenEntity content;
    content.setWidth(100);
    content.setHeight(400);
    auto* container = world.make<UIScrollContainer>(&content, false, true, 100, 100);
    deleteOnEvent(container, EVENT_CHANGE);
    // Content 400 high in a view 100 high leaves room to scroll, so going to the far end
    // vertically is a real change.
    container->setScrollValue(0, 1);
    world.step();
    EXPECT_EQ(watch.destroyed, 0);
    world.step();
    EXPECT_EQ(watch.destroyed, 1);
    EXPECT_EQ(content.getParentEntity(), nullptr) << "the content is left to its owner";
}

TEST_F(DeferredDeletion, AQueuedWidgetThatItsOwnerDeletesFirstLeavesTheQueue)
{
    auto* box = world.make<UICheckBox>("Go", false);
    world.release(box);
    {
        // Stands in for an event delivery: while it lives, deleteWidget queues instead of
        // deleting. Closing the scope does not empty the queue, as the count of 1 after the block
        // shows.
        UIDeferredDeletion::DeliveryScope delivery;
        UIDeferredDeletion::deleteWidget(box);
    }
    EXPECT_EQ(UIDeferredDeletion::pendingCount(), 1);
    // The queue must drop its entry here. Otherwise the step below would delete the same box
    // again.
    delete box;
    EXPECT_EQ(UIDeferredDeletion::pendingCount(), 0);
    world.step();
}

// The queue learns of a queued widget's end by a path no listener change takes away.
TEST_F(DeferredDeletion, AQueuedWidgetDeletedAfterItsListenersWereRemovedLeavesTheQueue)
{
    auto* box = world.make<UICheckBox>("Go", false);
    world.release(box);
    {
        UIDeferredDeletion::DeliveryScope delivery;
        UIDeferredDeletion::deleteWidget(box);
    }
    box->removeAllHandlers();
    delete box;
    EXPECT_EQ(UIDeferredDeletion::pendingCount(), 0);
    world.step();
}

// A widget's own report tells whether the widget is still there once its listeners ran, and a
// widget whose deletion waits reports nothing more.
TEST_F(DeferredDeletion, AReportAnswersWhetherItsWidgetOutlivedTheListeners)
{
    auto* kept = world.make<UICheckBox>("Kept", false);
    auto* doomed = world.make<UICheckBox>("Doomed", false);
    world.release(doomed);
    recorder.listen(kept, {UIEVENT_CHANGE});
    recorder.listen(doomed, {UIEVENT_CHANGE});
    recorder.onEvent = [doomed](Event* event) {
        if (event->getDispatcher() == doomed)
            UIDeferredDeletion::deleteWidget(doomed);
    };
    EXPECT_TRUE(UIDeferredDeletion::dispatchFrom(kept, new UIEvent(), UIEVENT_CHANGE));
    // No DeliveryScope is opened in this test, so it is dispatchFrom itself that makes the
    // deletion wait: one widget is pending once it has returned.
    EXPECT_FALSE(UIDeferredDeletion::dispatchFrom(doomed, new UIEvent(), UIEVENT_CHANGE));
    EXPECT_EQ(UIDeferredDeletion::pendingCount(), 1);
    EXPECT_FALSE(UIDeferredDeletion::dispatchFrom(doomed, new UIEvent(), UIEVENT_CHANGE));
    EXPECT_EQ(recorder.count(doomed, UIEVENT_CHANGE), 1);
    world.step();
    EXPECT_EQ(UIDeferredDeletion::pendingCount(), 0);
}

} // namespace
