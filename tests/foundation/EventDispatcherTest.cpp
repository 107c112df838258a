/*
 * Tests a dispatcher that keeps an ordered list of handler and code pairs and passes an event to
 * the entries whose code matches. The fixture names handlers by letters and lets each append its
 * letter to one shared log, so an expected string such as "ACA" states who was reached, how often
 * and in which order. Most of the effort goes into what happens when handlers change the list, or
 * destroy themselves, the dispatcher or the event, while a delivery is running. Ownership is
 * covered too: which calls delete the event and what a destroyed handler or dispatcher leaves
 * behind.
 */
#include "KorvEvent.h"
#include "KorvEventDispatcher.h"
#include "KorvEventSeries.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Korvid;

namespace {

// Appends its name to a shared log for every event it receives; on its first
// event it may also run an action, which may destroy the handler itself.
class LoggingHandler : public EventHandler {
public:
    LoggingHandler(char name, std::string& log)
        : name(name)
        , log(log)
    {
    }

    void handleEvent(Event*) override
    {
        // Logged before the action runs, because afterwards neither the name nor the log reference
        // may be touched.
        log += name;
        // Moved into a local so that the running closure outlives the handler if it destroys it.
        // The member is cleared first, so a nested event does not run the action again and the
        // action may install a successor for the next event.
        auto action = std::move(firstEventAction);
        firstEventAction = nullptr;
        if (action)
            action(); // `this` may be gone afterwards
    }

    std::function<void()> firstEventAction;

private:
    char name;
    std::string& log;
};

// Counts its own destruction, to show who deletes it and when.
class CountedEvent : public Event {
public:
    explicit CountedEvent(int& deaths)
        : deaths(deaths)
    {
    }
    ~CountedEvent() override { ++deaths; }

private:
    int& deaths;
};

// The members are public because the tables of test cases hold lambdas that change the list
// through a reference to the fixture.
class EventDispatcherTest : public ::testing::Test {
public:
    LoggingHandler* handler(char name)
    {
        // A letter stands for the same object until it is erased; asking for it after that creates
        // a new handler that is registered nowhere.
        auto& slot = handlers[name];
        if (!slot)
            slot = std::make_unique<LoggingHandler>(name, log);
        return slot.get();
    }

    // Adds one entry per letter, so a repeated letter gives the same handler several entries.
    void listen(const std::string& names, int code)
    {
        for (char name : names)
            dispatcher.addEventListener(handler(name), code);
    }

    // Removes the handler from the dispatcher and destroys it, as a dying handler does.
    void destroy(char name)
    {
        // The entries go first, while the pointer still names a living handler. The letter must
        // have been used before: indexing the map with a new one would insert a null handler.
        dispatcher.removeAllHandlersForListener(handlers[name].get());
        handlers.erase(name);
    }

    std::string deliveries(int code)
    {
        // Cleared so that the result holds this delivery alone. Tests that compare the log across
        // several dispatches use the dispatcher directly.
        log.clear();
        Event event;
        dispatcher.dispatchEventNoDelete(&event, code);
        return log;
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // handlers go while the dispatcher they are registered with, and the log they refer to, still
    // exist.
    std::string log;
    EventDispatcher dispatcher;
    std::map<char, std::unique_ptr<LoggingHandler>> handlers;
};

} // namespace

TEST_F(EventDispatcherTest, DeliversInRegistrationOrderToMatchingCodesOnly)
{
    dispatcher.addEventListener(handler('A'), 5);
    dispatcher.addEventListener(handler('B'), 6);
    dispatcher.addEventListener(handler('C'), 5);
    // A second entry for the same pair is kept and is delivered to separately, hence the second A
    // in "ACA".
    dispatcher.addEventListener(handler('A'), 5);

    EXPECT_EQ(deliveries(5), "ACA");
    EXPECT_EQ(deliveries(6), "B");
    EXPECT_EQ(deliveries(7), "");
}

TEST_F(EventDispatcherTest, DispatchStampsDispatcherAndCodeEvenWithoutListeners)
{
    // The code given here is replaced by that of the dispatch, from 3 to 7 and then to -2, so a
    // handler sees the code it was called for.
    Event event(3);
    dispatcher.dispatchEventNoDelete(&event, 7);
    EXPECT_EQ(event.getEventCode(), 7);
    EXPECT_EQ(event.getDispatcher(), &dispatcher);

    EventDispatcher other;
    other.__dispatchEvent(&event, -2);
    EXPECT_EQ(event.getEventCode(), -2);
    EXPECT_EQ(event.getDispatcher(), &other);
}

TEST_F(EventDispatcherTest, HandlersSeeTheStampedEvent)
{
    // Copies the values while handling, because dispatchEvent has deleted the event by the time
    // they are checked.
    struct Probe : EventHandler {
        void handleEvent(Event* event) override
        {
            code = event->getEventCode();
            sender = event->getDispatcher();
        }
        int code = 0;
        EventDispatcher* sender = nullptr;
    } probe;
    dispatcher.addEventListener(&probe, 9);

    dispatcher.dispatchEvent(new Event(1), 9);
    EXPECT_EQ(probe.code, 9);
    EXPECT_EQ(probe.sender, &dispatcher);
}

TEST_F(EventDispatcherTest, RemovalKeepsTheOrderOfTheRest)
{
    struct Case {
        const char* what;
        std::function<void(EventDispatcherTest&)> remove;
        // The expected logs for codes 5 and 6 after the removal, which show the order as well as
        // the survivors.
        const char* left5;
        const char* left6;
    };
    const Case cases[] = {
        {"every entry of the pair, duplicates included",
            [](EventDispatcherTest& t) { t.dispatcher.removeEventListener(t.handler('A'), 5); }, "BC", "A"},
        {"a pair that is not registered",
            [](EventDispatcherTest& t) { t.dispatcher.removeEventListener(t.handler('B'), 6); }, "ABAC", "A"},
        {"a handler that never registered",
            [](EventDispatcherTest& t) { t.dispatcher.removeAllHandlersForListener(t.handler('Z')); }, "ABAC", "A"},
        {"every entry of a handler, whatever its code",
            [](EventDispatcherTest& t) { t.dispatcher.removeAllHandlersForListener(t.handler('A')); }, "BC", ""},
        {"everything", [](EventDispatcherTest& t) { t.dispatcher.removeAllHandlers(); }, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dispatcher.removeAllHandlers();
        // The three calls give the list A5, B5, A6, A5, C5. Untouched it delivers "ABAC" for code
        // 5 and "A" for code 6; taking out the pair A and 5 removes both of its entries and leaves
        // "BC" and "A".
        listen("AB", 5);
        listen("A", 6);
        listen("AC", 5);
        c.remove(*this);
        EXPECT_EQ(deliveries(5), c.left5);
        EXPECT_EQ(deliveries(6), c.left6);
    }
}

TEST_F(EventDispatcherTest, AHandlerMayDeleteTheDispatcherDeliveringToIt)
{
    auto* doomed = new EventDispatcher;
    for (char name : {'A', 'B'})
        doomed->addEventListener(handler(name), 5);
    handler('A')->firstEventAction = [doomed] { delete doomed; };
    int deaths = 0;
    // A deletes the dispatcher in the middle of this call. B must not be reached any more, and the
    // event still has to be deleted exactly once although its dispatcher is gone.
    doomed->dispatchEvent(new CountedEvent(deaths), 5);
    EXPECT_EQ(log, "A");
    EXPECT_EQ(deaths, 1);
    // Destroyed here, after the dispatcher, so a handler that still tried to leave the deleted one
    // would fail within this test.
    handlers.clear();
}

// A series sends one event again and again as separate deliveries: an entry made during one is
// heard from the next on, and once a handler deletes the dispatcher or the event, nothing more
// is sent.
TEST_F(EventDispatcherTest, ASeriesDeliversAgainUntilAHandlerDeletesTheDispatcherOrTheEvent)
{
    enum class Deletes { Nothing, Dispatcher, Event };
    struct Case {
        Deletes onSecond;
        // In the undisturbed case the first delivery logs "A" and adds B, and the next two log
        // "AB" each, which makes "AABAB". In the other cases A deletes something during the second
        // delivery, so B is not reached at all.
        std::string heard;
        // A delivery during which the dispatcher or the event dies already reports false, not just
        // the ones after it.
        std::vector<bool> delivered;
    };
    const Case cases[] = {
        {Deletes::Nothing, "AABAB", {true, true, true}},
        {Deletes::Dispatcher, "AA", {true, false, false}},
        {Deletes::Event, "AA", {true, false, false}},
    };
    for (const Case& expected : cases) {
        log.clear();
        // Each case starts with fresh handlers, so no action or registration of the previous one
        // is left over.
        handlers.clear();
        auto* sender = new EventDispatcher;
        auto* event = new Event;
        sender->addEventListener(handler('A'), 5);
        // Registered for another code, so a Z in the log would show that the series ignores codes.
        sender->addEventListener(handler('Z'), 6);
        LoggingHandler* late = handler('B');
        handler('A')->firstEventAction = [&, sender, late] {
            sender->addEventListener(late, 5);
            // Installs the action for the second event from within the first. That works because
            // handleEvent empties the member before it runs an action. The pointers are captured
            // by value, as the outer closure is gone when this one runs.
            handler('A')->firstEventAction = [&, sender, event] {
                if (expected.onSecond == Deletes::Dispatcher)
                    delete sender;
                if (expected.onSecond == Deletes::Event)
                    delete event;
            };
        };
        // These follow the two objects without owning them and tell after the series which of them
        // a handler has deleted.
        const Watched<EventDispatcher> senderLives(sender);
        const Watched<Event> eventLives(event);
        std::vector<bool> delivered;
        {
            // Lives in a block of its own so that it ends before the sender and the event are
            // cleaned up below.
            EventSeries series(sender, event, 5);
            for (int i = 0; i < 3; ++i)
                delivered.push_back(series.deliver());
        }
        EXPECT_EQ(log, expected.heard) << int(expected.onSecond);
        EXPECT_EQ(delivered, expected.delivered) << int(expected.onSecond);
        if (eventLives) {
            EXPECT_EQ(event->getEventCode(), 5);
        }
        // For an object that a handler has already deleted this is a delete of null, which does
        // nothing, so each object is freed once in every case.
        delete eventLives.get();
        delete senderLives.get();
    }
    handlers.clear();
}

TEST_F(EventDispatcherTest, ADeletedHandlerLeavesEveryDispatcherItWasRegisteredWith)
{
    listen("AB", 5);
    EventDispatcher other;
    other.addEventListener(handler('A'), 5);
    other.addEventListener(handler('A'), 6);
    // Erased without any removal call: the handler's own destruction has to take it out of both
    // dispatchers and of every code.
    handlers.erase('A');
    EXPECT_EQ(deliveries(5), "B");
    Event event;
    other.dispatchEventNoDelete(&event, 5);
    // The log still holds the "B" of the delivery before; the other dispatcher had A alone and
    // adds nothing.
    EXPECT_EQ(log, "B");
}

TEST_F(EventDispatcherTest, CopiesTakeTheListenerList)
{
    listen("AB", 5);
    EventDispatcher copy(dispatcher);
    EventDispatcher assigned;
    // Replaced by the assignment below, so no C may appear in the log.
    assigned.addEventListener(handler('C'), 5);
    assigned = dispatcher;
    // Clearing the source afterwards shows that the copies hold lists of their own; each of them
    // then adds one "AB".
    dispatcher.removeAllHandlers();

    Event event;
    copy.dispatchEventNoDelete(&event, 5);
    assigned.dispatchEventNoDelete(&event, 5);
    EXPECT_EQ(log, "ABAB");
}

TEST_F(EventDispatcherTest, NullHandlerIsNotRegistered)
{
    listen("A", 5);
    // Placed between two real entries, so a null that was stored would be met before B is reached.
    dispatcher.addEventListener(nullptr, 5);
    listen("B", 5);
    EXPECT_EQ(deliveries(5), "AB");
}

TEST_F(EventDispatcherTest, DispatchEventDeletesTheEventAfterDelivery)
{
    int deaths = 0;
    // Starts at -1 so that a handler that never ran cannot pass for one that saw no deaths.
    int deathsSeenByHandler = -1;
    listen("A", 5);
    handler('A')->firstEventAction = [&] { deathsSeenByHandler = deaths; };

    dispatcher.dispatchEvent(new CountedEvent(deaths), 5);
    EXPECT_EQ(deathsSeenByHandler, 0);
    EXPECT_EQ(deaths, 1);

    auto* unwanted = new CountedEvent(deaths);
    // Clearing this flag does not keep dispatchEvent from deleting the event, nor does the lack of
    // listeners for the code: the count goes from 1 to 2.
    unwanted->deleteOnDispatch = false;
    dispatcher.dispatchEvent(unwanted, 404);
    EXPECT_EQ(deaths, 2);
}

TEST_F(EventDispatcherTest, NoDeleteDispatchesLeaveTheEventToTheCaller)
{
    int deaths = 0;
    listen("A", 5);
    {
        // A local event, which would be destroyed twice if one of these calls deleted it. The
        // count stays 0 inside the block and becomes 1 at its end.
        CountedEvent event(deaths);
        dispatcher.dispatchEventNoDelete(&event, 5);
        dispatcher.__dispatchEvent(&event, 5);
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(log, "AA");
}

// Handlers that change the listener list while an event is being delivered.
// Delivery walks the list by position and finds its place again: an entry made after it began
// (whoever made it, also one removed and made again) waits for the next event or a delivery
// nested in this one, removed ones (also those of a deleted handler) are never reached,
// and every other one is reached once, also when entries before it went.
TEST_F(EventDispatcherTest, ListenersChangedDuringDelivery)
{
    struct Case {
        const char* what;
        const char* listeners; // all for code 5
        char actor; // acts on its first event
        std::function<void(EventDispatcherTest&)> action;
        // The log of the event during which the actor changes the list. The field after it holds
        // the log of the next event, which shows the list the change left behind.
        std::string first;
        std::string second;
    };
    const Case cases[] = {
        {"removes itself", "ABC", 'A',
            [](EventDispatcherTest& t) { t.dispatcher.removeEventListener(t.handler('A'), 5); }, "ABC", "BC"},
        {"registered twice, removes itself", "AAB", 'A',
            [](EventDispatcherTest& t) { t.dispatcher.removeEventListener(t.handler('A'), 5); }, "AB", "B"},
        {"removes a later handler", "ABC", 'A',
            [](EventDispatcherTest& t) { t.dispatcher.removeEventListener(t.handler('B'), 5); }, "AC", "AC"},
        {"removes an earlier handler", "ABC", 'B',
            [](EventDispatcherTest& t) { t.dispatcher.removeAllHandlersForListener(t.handler('A')); }, "ABC", "BC"},
        {"removes two earlier handlers", "ABCD", 'C',
            [](EventDispatcherTest& t) {
                // C stands at position 2 and drops to 0 when the two before it go. D, then at
                // position 1, must still be reached, and reached once.
                t.dispatcher.removeAllHandlersForListener(t.handler('A'));
                t.dispatcher.removeAllHandlersForListener(t.handler('B'));
            },
            "ABCD", "CD"},
        {"removes an earlier handler and adds one", "ABC", 'B',
            [](EventDispatcherTest& t) {
                // One entry goes and one comes, so the list has three entries before and after.
                // Its length alone cannot show the change; B has moved to the front and D must
                // wait for the next event.
                t.dispatcher.removeAllHandlersForListener(t.handler('A'));
                t.listen("D", 5);
            },
            "ABC", "BCD"},
        {"adds a handler for the same code", "ABC", 'A', [](EventDispatcherTest& t) { t.listen("D", 5); }, "ABC",
            "ABCD"},
        {"adds itself once more", "ABC", 'A', [](EventDispatcherTest& t) { t.listen("A", 5); }, "ABC", "ABCA"},
        {"a later handler adds one", "ABC", 'B', [](EventDispatcherTest& t) { t.listen("D", 5); }, "ABC", "ABCD"},
        {"adds a handler for another code", "ABC", 'A', [](EventDispatcherTest& t) { t.listen("D", 6); }, "ABC", "ABC"},
        {"adds enough handlers to move the list", "ABC", 'B',
            [](EventDispatcherTest& t) { t.listen("DEFGHIJKLMNOPQRSTUVWXYZ", 5); }, "ABC",
            "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"clears the list", "ABC", 'B', [](EventDispatcherTest& t) { t.dispatcher.removeAllHandlers(); }, "AB", ""},
        {"clears the list and registers others again", "ABC", 'A',
            [](EventDispatcherTest& t) {
                // B and C are registered again at once, but these are new entries, so the running
                // delivery ends after A.
                t.dispatcher.removeAllHandlers();
                t.listen("BC", 5);
            },
            "A", "BC"},
        {"removes itself and registers again", "ABC", 'A',
            [](EventDispatcherTest& t) {
                // Registering again puts the handler at the end, which turns "ABC" into "BCA" for
                // the next event.
                t.dispatcher.removeEventListener(t.handler('A'), 5);
                t.listen("A", 5);
            },
            "ABC", "BCA"},
        {"removes a later handler and registers it again", "ABC", 'A',
            [](EventDispatcherTest& t) {
                // B had not been reached yet, but its new entry counts as made during the
                // delivery, so this event gives "AC" and the next "ACB".
                t.dispatcher.removeEventListener(t.handler('B'), 5);
                t.listen("B", 5);
            },
            "AC", "ACB"},
        {"removes and destroys itself", "ABC", 'A', [](EventDispatcherTest& t) { t.destroy('A'); }, "ABC", "BC"},
        {"removes and destroys a later handler", "ABC", 'A', [](EventDispatcherTest& t) { t.destroy('B'); }, "AC",
            "AC"},
        {"destroys an earlier handler and then itself", "ABC", 'B',
            [](EventDispatcherTest& t) {
                // First an entry before the current one disappears, then the current one along
                // with its handler. The closure goes on running because handleEvent holds it in a
                // local.
                t.destroy('A');
                t.destroy('B');
            },
            "ABC", "C"},
        {"deletes a later handler without removing it", "ABC", 'A',
            [](EventDispatcherTest& t) { t.handlers.erase('B'); }, "AC", "AC"},
        {"deletes itself without removing it", "ABA", 'A', [](EventDispatcherTest& t) { t.handlers.erase('A'); }, "AB",
            "B"},
        {"dispatches another event from the same dispatcher", "ABC", 'A',
            [](EventDispatcherTest& t) {
                // The nested delivery runs to its end inside A's turn, so E is logged between A
                // and B, and the outer one then carries on at its own place.
                t.listen("E", 6);
                Event nested;
                t.dispatcher.dispatchEventNoDelete(&nested, 6);
            },
            "AEBC", "ABC"},
        {"adds a handler and sends the same code again", "ABC", 'A',
            [](EventDispatcherTest& t) {
                // The outer delivery logs A, the nested one walks the longer list and logs "ABCD",
                // and the outer one goes on with "BC" without D, which gives "AABCDBC".
                t.listen("D", 5);
                Event nested;
                t.dispatcher.dispatchEventNoDelete(&nested, 5);
            },
            "AABCDBC", "ABCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dispatcher.removeAllHandlers();
        // Removes actions that were never run and handlers created by earlier cases, so that each
        // case begins with new ones.
        handlers.clear();
        listen(c.listeners, 5);
        // Spent by the first of the two deliveries below, so the second one shows the effect of
        // the change and does not repeat it.
        handler(c.actor)->firstEventAction = [this, &c] { c.action(*this); };
        EXPECT_EQ(deliveries(5), c.first);
        EXPECT_EQ(deliveries(5), c.second);
    }
}

namespace {

// On every event it receives, registers its partner (itself unless paired) once more, after
// taking the partner's entries away when `removesFirst`. The limit of calls only keeps a
// faulty dispatcher from looping for ever.
class RestlessHandler : public EventHandler {
public:
    RestlessHandler(EventDispatcher& dispatcher, bool removesFirst, int& calls)
        : dispatcher(dispatcher)
        , removesFirst(removesFirst)
        , calls(calls)
    {
    }

    void handleEvent(Event*) override
    {
        // The limit lies far above the eight calls that an event needs at most in the cases below.
        // The counter is shared by both handlers of a pair.
        if (++calls > 100)
            return;
        // The removal has to come before the new registration; the other way round it would take
        // the new entry away too.
        if (removesFirst)
            dispatcher.removeAllHandlersForListener(partner);
        dispatcher.addEventListener(partner, 5);
    }

    // With the default the handler registers itself; the test redirects it to form a pair.
    RestlessHandler* partner = this;

private:
    EventDispatcher& dispatcher;
    bool removesFirst;
    int& calls;
};

} // namespace

// Handlers that register themselves (or each other) again on every event, ahead of a quiet
// handler: each delivery ends, an entry made meanwhile is not reached in it, and every entry
// made before an event is reached.
TEST_F(EventDispatcherTest, HandlersRegisteringOnEveryEventCannotMakeADeliveryEndless)
{
    struct Case {
        const char* what;
        bool paired;
        bool removesFirst;
        // Counts for three events in a row. Each entry reached adds one more for the next event,
        // so one handler gives 1, 2, 4 and a pair gives 2, 4, 8. With the removal first the number
        // of entries stays the same.
        std::vector<int> callsPerEvent;
    };
    const Case cases[] = {
        {"removes itself and registers again", false, true, {1, 1, 1}},
        {"registers itself once more", false, false, {1, 2, 4}},
        {"two that register each other once more", true, false, {2, 4, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the handlers that refer to it, so it is destroyed after them.
        EventDispatcher restless;
        int calls = 0;
        RestlessHandler first(restless, c.removesFirst, calls);
        RestlessHandler second(restless, c.removesFirst, calls);
        EventHandler quiet;
        restless.addEventListener(&first, 5);
        if (c.paired) {
            first.partner = &second;
            second.partner = &first;
            restless.addEventListener(&second, 5);
        }
        // Stands behind the restless ones when an event starts. After "removes itself and
        // registers again" it has moved to position 0 and the new entry is at 1, where a walk by
        // position alone would call the restless handler over and over.
        restless.addEventListener(&quiet, 5);
        std::vector<int> callsPerEvent;
        for (int i = 0; i < 3; ++i) {
            calls = 0;
            Event event;
            restless.dispatchEventNoDelete(&event, 5);
            callsPerEvent.push_back(calls);
        }
        EXPECT_EQ(callsPerEvent, c.callsPerEvent);
    }
}

namespace {

// Records which dispatcher sent the event it received.
class SenderWatcher : public EventHandler {
public:
    // Keeps the pointer for comparison only, because the sender may be in the middle of its
    // destruction.
    void handleEvent(Event* event) override { senders.push_back(event->getDispatcher()); }
    std::vector<EventDispatcher*> senders;
};

} // namespace

// Holders of plain pointers to a dispatcher learn of its end from the notice it sends
// as it is destroyed, to the handlers registered for that code only.
TEST_F(EventDispatcherTest, DestroyedDispatcherNoticesOnlyItsEndWatchers)
{
    SenderWatcher watcher;
    auto dying = std::make_unique<EventDispatcher>();
    // Taken before the reset, as the owner holds null afterwards; from then on the address is
    // compared and not followed.
    EventDispatcher* address = dying.get();
    dying->addEventListener(&watcher, EVENT_DISPATCHER_DESTROYED);
    // Registered for a different code, so the empty log at the end shows that the notice does not
    // go to every handler.
    dying->addEventListener(handler('a'), EVENT_COMPLETE);
    dying.reset();
    EXPECT_EQ(watcher.senders, std::vector<EventDispatcher*>{address});
    EXPECT_EQ(log, "");
}
