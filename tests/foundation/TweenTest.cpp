/*
 * Checks the easing formulas as plain functions, then tweens in motion. In a frame the test's
 * clock goes to the timer manager, whose timers step the tweens; a step writes the target from the
 * tween time reached so far and then adds the elapsed time, so values lag one frame behind the
 * clock. The tween manager then announces a completion and deletes the tween if it asked for that.
 * The last tests delete curves, tweens and managers while others still refer to them.
 */
#include "KorvBezierCurve.h"
#include "KorvBezierPathTween.h"
#include "KorvCoreServices.h"
#include "KorvEvent.h"
#include "KorvGeometryAsserts.h"
#include "KorvQuaternionCurve.h"
#include "KorvQuaternionTween.h"
#include "KorvTimerManager.h"
#include "KorvTween.h"
#include "KorvTweenManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

using namespace Korvid;

namespace {

struct EaseCase {
    // A plain int, so that 99 and -1, which name no curve, can stand in the table too; they are
    // expected to give the linear values.
    int type;
    double at25, at50, at75;
};

// Known values of each curve from 0 to 1 over a duration of 1, at a quarter, half and three quarters.
const EaseCase EASE_CASES[] = {
    {Tween::EASE_NONE, 0.25, 0.5, 0.75},
    {Tween::EASE_INQUAD, 0.0625, 0.25, 0.5625},
    {Tween::EASE_OUTQUAD, 0.4375, 0.75, 0.9375},
    {Tween::EASE_INOUTQUAD, 0.125, 0.5, 0.875},
    {Tween::EASE_INCUBIC, 0.015625, 0.125, 0.421875},
    {Tween::EASE_OUTCUBIC, 0.578125, 0.875, 0.984375},
    {Tween::EASE_INOUTCUBIC, 0.0625, 0.5, 0.9375},
    {Tween::EASE_INQUART, 0.00390625, 0.0625, 0.31640625},
    {Tween::EASE_OUTQUART, 0.68359375, 0.9375, 0.99609375},
    {Tween::EASE_INOUTQUART, 0.03125, 0.5, 0.96875},
    {Tween::EASE_INQUINT, 0.0009765625, 0.03125, 0.2373046875},
    {Tween::EASE_OUTQUINT, 0.7626953125, 0.96875, 0.9990234375},
    {Tween::EASE_INOUTQUINT, 0.015625, 0.5, 0.984375},
    {Tween::EASE_INSINE, 0.0761204674887, 0.2928932188135, 0.6173165676349},
    {Tween::EASE_OUTSINE, 0.3826834323651, 0.7071067811865, 0.9238795325113},
    {Tween::EASE_INOUTSINE, 0.1464466094067, 0.5, 0.8535533905933},
    {Tween::EASE_INEXPO, 0.005524271728, 0.03125, 0.1767766952966},
    {Tween::EASE_OUTEXPO, 0.8232233047034, 0.96875, 0.994475728272},
    {Tween::EASE_INOUTEXPO, 0.015625, 0.5, 0.984375},
    {Tween::EASE_INCIRC, 0.0317541634481, 0.1339745962156, 0.3385621722339},
    {Tween::EASE_OUTCIRC, 0.6614378277661, 0.8660254037844, 0.9682458365519},
    {Tween::EASE_INOUTCIRC, 0.0669872981078, 0.5, 0.9330127018922},
    {Tween::EASE_INBOUNCE, 0.47265625, 0.765625, 0.97265625},
    {Tween::EASE_OUTBOUNCE, 0.47265625, 0.765625, 0.97265625},
    {Tween::EASE_INOUTBOUNCE, 0.47265625, 0.765625, 0.97265625},
    {99, 0.25, 0.5, 0.75},
    {-1, 0.25, 0.5, 0.75},
};

TEST(TweenEasing, EveryCurveHasItsKnownValues)
{
    for (const EaseCase& ease : EASE_CASES) {
        SCOPED_TRACE(ease.type);
        EXPECT_NEAR(Tween::easedValue(ease.type, 0.25, 0, 1, 1), ease.at25, 1e-7);
        EXPECT_NEAR(Tween::easedValue(ease.type, 0.5, 0, 1, 1), ease.at50, 1e-7);
        EXPECT_NEAR(Tween::easedValue(ease.type, 0.75, 0, 1, 1), ease.at75, 1e-7);
    }
}

TEST(TweenEasing, StartChangeAndDurationScaleEveryCurve)
{
    for (const EaseCase& ease : EASE_CASES) {
        SCOPED_TRACE(ease.type);
        // Time 0.5 of 2 is a quarter of the way, so the table value is scaled by the change -4 and
        // added to 10: for EASE_INQUAD 10 - 4 * 0.0625 = 9.75. Time 1.5 is three quarters and
        // gives 7.75.
        EXPECT_NEAR(Tween::easedValue(ease.type, 0.5, 10, -4, 2), 10 - 4 * ease.at25, 1e-7);
        EXPECT_NEAR(Tween::easedValue(ease.type, 1.5, 10, -4, 2), 10 - 4 * ease.at75, 1e-7);
    }
}

TEST(TweenEasing, CurvesEndAtTheEndValueOrWhereTheirFormulaStops)
{
    for (const EaseCase& ease : EASE_CASES) {
        SCOPED_TRACE(ease.type);
        double expected = 1.0;
        // These formulas do not land on 1. EASE_INSINE uses a shortened half pi, whose cosine is
        // not quite zero; EASE_OUTEXPO stops at 1 - 2^-10 = 0.9990234375 and EASE_INOUTEXPO at 1 -
        // 2^-11 = 0.99951171875.
        if (ease.type == Tween::EASE_INSINE)
            expected = 1 - std::cos(1.570796325);
        else if (ease.type == Tween::EASE_OUTEXPO)
            expected = 1 - std::pow(2.0, -10);
        else if (ease.type == Tween::EASE_INOUTEXPO)
            expected = 1 - std::pow(2.0, -11);
        EXPECT_NEAR(Tween::easedValue(ease.type, 1, 0, 1, 1), expected, 1e-15);
    }
    EXPECT_DOUBLE_EQ(Tween::easedValue(Tween::EASE_INEXPO, 0, 0, 1, 1), std::pow(2.0, -10));
}

TEST(TweenEasing, ExpoPowersAreTakenInSinglePrecision)
{
    const double inPower = Tween::easedValue(Tween::EASE_INEXPO, 0.33, 0, 1, 1);
    const double outPower = 1 - Tween::easedValue(Tween::EASE_OUTEXPO, 0.33, 0, 1, 1);
    // The exponent is worked out in double and narrowed to float just before powf. The comparison
    // is exact, so taking the power in double would fail it, as the last check shows.
    EXPECT_EQ(inPower, static_cast<double>(powf(2.0f, static_cast<float>(10 * (0.33 - 1)))));
    EXPECT_EQ(outPower, static_cast<double>(powf(2.0f, static_cast<float>(-10 * 0.33))));
    EXPECT_NE(inPower, std::pow(2.0, 10 * (0.33 - 1)));
}

// Records the codes of the events a dispatcher sends it, in order, with their sender.
class CompletionLog : public EventHandler {
public:
    void listenTo(Tween* tween) { tween->addEventListener(this, EVENT_COMPLETE); }
    void handleEvent(Event* event) override { senders.push_back(event->getDispatcher()); }
    std::vector<EventDispatcher*> senders;
};

// Drives tweens frame by frame with a clock the test controls: every frame
// updates the timers (each tween's timer triggers once) and then the tween manager.
class TweenTest : public ::testing::Test {
protected:
    void TearDown() override { delete CoreServices::getInstance(); }

    // The order matters: the timers step the tweens, so a tween that ends in this frame is already
    // complete when the manager looks for one to announce.
    void frame(uint32_t milliseconds)
    {
        clock += milliseconds;
        CoreServices::getInstance()->getTimerManager()->updateTimers(clock);
        CoreServices::getInstance()->getTweenManager()->Update();
    }
    // The first frame only starts the tweens' timers.
    void start() { frame(0); }

    uint32_t clock = 1000;
};

TEST_F(TweenTest, LinearTweenWritesTheValueOfTheTimeBeforeEachStep)
{
    double value = -1;
    Tween tween(&value, Tween::EASE_NONE, 0, 10, 1.0);
    // Without a wait the constructor writes the start value at once; with one, as in the next
    // test, the target keeps what it held.
    EXPECT_EQ(value, 0);
    start();
    frame(125);
    EXPECT_EQ(value, 0) << "tween time 0 is not past the wait of 0";
    std::vector<double> written;
    // Tween time at these frames runs from 0.125 to 1.0, so the values go from 1.25 to 10. The
    // duration of 1 s thus takes nine frames of 125 ms after the start.
    for (int i = 0; i < 8; ++i) {
        frame(125);
        written.push_back(value);
    }
    EXPECT_EQ(written, (std::vector<double>{1.25, 2.5, 3.75, 5, 6.25, 7.5, 8.75, 10}));
    EXPECT_TRUE(tween.isComplete() || value == 10);
}

TEST_F(TweenTest, WaitLeavesTheTargetUntouchedUntilItHasPassed)
{
    double value = 42;
    Tween tween(&value, Tween::EASE_NONE, 0, 10, 1.0, false, false, 0.5);
    start();
    // These frames find tween time 0, 0.125, 0.25, 0.375 and 0.5; the last equals the wait but is
    // not past it.
    for (int i = 0; i < 5; ++i) {
        frame(125);
        EXPECT_EQ(value, 42) << "frame " << i;
    }
    frame(125);
    EXPECT_EQ(value, 1.25) << "tween time 0.625 is 0.125 s past the wait";
}

TEST_F(TweenTest, CompletionIsAnnouncedOnceAndTheTweenLeavesTheManager)
{
    double value = 0;
    Tween tween(&value, Tween::EASE_NONE, 0, 1, 0.25);
    CompletionLog log;
    log.listenTo(&tween);
    start();
    for (int i = 0; i < 10; ++i)
        frame(100);
    EXPECT_TRUE(tween.isComplete());
    EXPECT_EQ(log.senders, (std::vector<EventDispatcher*>{&tween}));
    // The manager has let go of the tween, but its timer is still updated and steps it, so a value
    // set by hand is overwritten while the tween exists.
    value = 5;
    frame(100);
    EXPECT_EQ(value, 1) << "a completed tween keeps writing its end value";
    EXPECT_EQ(log.senders.size(), 1u);
}

TEST_F(TweenTest, OneTweenCompletesPerFrameInRegistrationOrder)
{
    double a = 0, b = 0;
    Tween first(&a, Tween::EASE_NONE, 0, 1, 0.1);
    Tween second(&b, Tween::EASE_NONE, 0, 1, 0.1);
    CompletionLog log;
    log.listenTo(&first);
    log.listenTo(&second);
    start();
    // Both tweens end on the second frame. One manager update announces one completion, so the
    // second tween has been complete for a frame before its listener hears of it.
    frame(100);
    frame(100);
    EXPECT_TRUE(first.isComplete() && second.isComplete());
    EXPECT_EQ(log.senders, (std::vector<EventDispatcher*>{&first}));
    frame(100);
    EXPECT_EQ(log.senders, (std::vector<EventDispatcher*>{&first, &second}));
}

TEST_F(TweenTest, SetSpeedDividesTheDuration)
{
    double fast = 0, instant = 0;
    Tween doubled(&fast, Tween::EASE_NONE, 0, 10, 1.0);
    Tween stopped(&instant, Tween::EASE_NONE, 0, 10, 1.0);
    // Speed 2 turns 1.0 s into 0.5 s. Speed 0 does not freeze the tween: it ends on the first
    // frame after the start, with its end value written.
    doubled.setSpeed(2);
    stopped.setSpeed(0);
    start();
    frame(250);
    EXPECT_TRUE(stopped.isComplete());
    EXPECT_EQ(instant, 10);
    frame(250);
    EXPECT_EQ(fast, 5) << "half way after 0.25 s";
    frame(250);
    EXPECT_TRUE(doubled.isComplete());
    EXPECT_EQ(fast, 10);
}

TEST_F(TweenTest, RepeatingTweenStartsAgainAndNeverCompletes)
{
    double value = 0;
    Tween tween(&value, Tween::EASE_NONE, 0, 1, 0.5, true);
    CompletionLog log;
    log.listenTo(&tween);
    start();
    std::vector<double> written;
    for (int i = 0; i < 8; ++i) {
        frame(125);
        written.push_back(value);
    }
    EXPECT_TRUE(log.senders.empty());
    EXPECT_FALSE(tween.isComplete());
    // Neither the end value nor the start value is written at the restart: 0.75 stands from the
    // fourth frame to the sixth, and the seventh goes on with 0.25.
    EXPECT_EQ(written, (std::vector<double>{0, 0.25, 0.5, 0.75, 0.75, 0.75, 0.25, 0.5}));
}

TEST_F(TweenTest, ManagerDeletesCompletedTweenThatAsksForIt)
{
    double value = 0;
    auto* tween = new Tween(&value, Tween::EASE_NONE, 0, 1, 0.1, false, true);
    CompletionLog log;
    log.listenTo(tween);
    start();
    frame(200);
    // This frame finds tween time 0.2, past the duration of 0.1: the tween completes, is announced
    // and is then deleted by the manager, so the pointer must not be used from here on.
    frame(200);
    EXPECT_EQ(log.senders.size(), 1u);
    frame(200);
    EXPECT_EQ(value, 1) << "the deleted tween no longer runs";
}

TEST_F(TweenTest, DeletedRunningTweenIsNeverTouchedAgain)
{
    double value = 0;
    auto* tween = new Tween(&value, Tween::EASE_NONE, 0, 1, 0.1);
    start();
    delete tween;
    value = 7;
    frame(200);
    frame(200);
    EXPECT_EQ(value, 7);
}

TEST_F(TweenTest, RemoveTweenDeletesOnlyTweensThatAskForIt)
{
    double value = 0;
    TweenManager* manager = CoreServices::getInstance()->getTweenManager();
    Tween kept(&value, Tween::EASE_NONE, 0, 1, 0.1);
    // kept lives on the stack and did not ask to be deleted, so the manager just lets go of it.
    // The same call deletes dropped, which the test must not delete again.
    manager->removeTween(&kept);
    auto* dropped = new Tween(&value, Tween::EASE_NONE, 0, 1, 0.1, false, true);
    manager->removeTween(dropped);
    start();
    frame(200);
    frame(200);
    EXPECT_TRUE(kept.isComplete()) << "removed from the manager, its timer still drives it";
}

TEST_F(TweenTest, PausedTweenDoesNotAdvance)
{
    double value = 0;
    Tween tween(&value, Tween::EASE_NONE, 0, 1, 1.0);
    start();
    frame(250);
    frame(250);
    // The two frames so far wrote 0.25 and left tween time at 0.5. After the pause two more write
    // 0.5 and 0.75, so the paused 500 ms are not counted.
    tween.Pause(true);
    frame(250);
    frame(250);
    EXPECT_EQ(value, 0.25);
    tween.Pause(false);
    frame(250);
    frame(250);
    EXPECT_EQ(value, 0.75) << "measured again from the update before resuming";
}

TEST_F(TweenTest, BezierPathTweenMovesAlongThePathAndStopsShortOfItsEnd)
{
    BezierCurve line;
    line.addControlPoint2d(0, 0);
    line.addControlPoint2d(10, 0);
    Vector3 position(-1, -1, -1);
    BezierPathTween tween(&position, &line, Tween::EASE_NONE, 1.0);
    start();
    double previous = -1;
    // A path tween completes on reaching 1.0 without writing that step, unlike a plain tween,
    // which writes its end value.
    while (!tween.isComplete()) {
        frame(125);
        EXPECT_GE(position.x, previous);
        EXPECT_DOUBLE_EQ(position.y, 0);
        previous = position.x;
    }
    EXPECT_DOUBLE_EQ(position.x, line.getPointAt(0.875).x) << "the last step interpolated 0.875 of the path";
    EXPECT_LT(position.x, 10);
}

TEST_F(TweenTest, PathTweenHoldsItsVectorOnceItsCurveIsDeleted)
{
    auto* line = new BezierCurve;
    line->addControlPoint2d(0, 0);
    line->addControlPoint2d(10, 0);
    Vector3 position(-1, -1, -1);
    BezierPathTween tween(&position, line, Tween::EASE_NONE, 1.0);
    start();
    frame(250);
    frame(250);
    const Vector3 held = position;
    EXPECT_GT(held.x, 0);
    // The tween still runs to completion after this, but it must neither read the curve nor move
    // position; the tolerance of 0 below demands the same numbers.
    delete line;
    while (!tween.isComplete())
        frame(250);
    EXPECT_TRUE(KorvTest::vectorNear(position, held, 0));
}

// A stopped tween (its target's owner ended) writes nothing, also when asked to drive its
// object directly.
TEST_F(TweenTest, StoppedPathAndQuaternionTweensWriteNothing)
{
    BezierCurve w, x, y, z;
    for (BezierCurve* curve : {&w, &x, &y, &z}) {
        curve->addControlPoint2d(0, 0);
        curve->addControlPoint2d(1, 1);
    }
    Vector3 position(-1, -1, -1);
    Quaternion rotation(-1, -1, -1, -1);
    BezierPathTween path(&position, &w, Tween::EASE_NONE, 0.5);
    QuaternionTween turn(&rotation, &w, &x, &y, &z, Tween::EASE_NONE, 0.5);
    path.stop();
    turn.stop();
    start();
    for (int i = 0; i < 4; ++i)
        frame(250);
    // Called directly, without a timer step before it. The start values of -1 lie outside the
    // curves, which run from 0 to 1, so a write would show.
    path.updateCustomTween();
    turn.updateCustomTween();
    EXPECT_TRUE(KorvTest::vectorNear(position, Vector3(-1, -1, -1), 0));
    EXPECT_TRUE(KorvTest::quaternionNear(rotation, Quaternion(-1, -1, -1, -1), 0));
}

// Counts its deletions, to show that nobody deletes it twice.
class CountedTween : public Tween {
public:
    CountedTween(double* target, int& deaths, bool deleteOnComplete)
        : Tween(target, Tween::EASE_NONE, 0, 1, 0.1, false, deleteOnComplete)
        , deaths(deaths)
    {
    }
    ~CountedTween() override { ++deaths; }
    int& deaths;
};

// Runs an action on the first completion it hears of.
class CompletionAction : public EventHandler {
public:
    explicit CompletionAction(std::function<void()> action)
        : action(std::move(action))
    {
    }
    void handleEvent(Event*) override
    {
        ++heard;
        if (auto run = std::exchange(action, nullptr))
            run();
    }
    std::function<void()> action;
    int heard = 0;
};

// Handlers of the complete event may delete the tween that completes or the next one to
// complete; the manager deletes nothing twice and never reaches a deleted tween.
TEST_F(TweenTest, CompletionHandlersMayDeleteTheTweenThatCompletesOrAnother)
{
    struct Case {
        const char* what;
        bool deleteOnComplete;
        bool deletesItself;
        int heard;
        int deaths;
    };
    // The counts are taken before the test removes what is left. If the handler deletes the tween
    // it hears from, the other still completes and is heard a frame later; if it deletes the
    // other, no second event comes. A tween that asked for deletion adds a death unless the
    // handler got to it first, so a total of 3 would mean a double deletion.
    const Case cases[] = {
        {"the tween itself", false, true, 2, 1},
        {"the tween itself, which asked the manager to delete it", true, true, 2, 2},
        {"the next tween, completed on the same frame", false, false, 1, 1},
        {"the next tween, which asked the manager to delete it", true, false, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double a = 0, b = 0;
        int deaths = 0;
        auto* first = new CountedTween(&a, deaths, c.deleteOnComplete);
        auto* second = new CountedTween(&b, deaths, c.deleteOnComplete);
        CompletionAction handler([&] { delete (c.deletesItself ? first : second); });
        first->addEventListener(&handler, EVENT_COMPLETE);
        second->addEventListener(&handler, EVENT_COMPLETE);
        start();
        // The first frame runs at tween time 0, the second completes both tweens and announces
        // one, and the third announces the other if it still exists. The fourth would reach a
        // tween wrongly kept in a list.
        for (int i = 0; i < 4; ++i)
            frame(200);
        EXPECT_EQ(handler.heard, c.heard);
        EXPECT_EQ(deaths, c.deaths);
        if (!c.deleteOnComplete)
            delete (c.deletesItself ? second : first);
    }
}

// A manager a script made for itself lists tweens that others may delete, and a handler
// of a completion it announces may delete it.
TEST_F(TweenTest, AManagerOfItsOwnLetsGoOfDeletedTweensAndMayBeDeletedByAHandler)
{
    double a = 0, b = 0;
    int deaths = 0;
    auto* own = new TweenManager;
    auto* dropped = new Tween(&a, Tween::EASE_NONE, 0, 1, 0.1);
    auto* completing = new CountedTween(&b, deaths, true);
    own->addTween(dropped);
    own->addTween(completing);
    delete dropped;
    EXPECT_EQ(own->getTweenCount(), 1u);

    CompletionAction handler([&] { delete own; });
    completing->addEventListener(&handler, EVENT_COMPLETE);
    TimerManager* timers = CoreServices::getInstance()->getTimerManager();
    // Just the timers run here, not the shared tween manager, which lists the tween as well and
    // would announce it first. 1000 starts the timer, 1200 finds tween time 0 and 1400 finds 0.2,
    // past the duration.
    for (uint32_t t : {1000u, 1200u, 1400u})
        timers->updateTimers(t);
    ASSERT_TRUE(completing->isComplete());
    own->Update();
    EXPECT_EQ(handler.heard, 1);
    EXPECT_EQ(deaths, 1) << "deleted as it asked, after the handler deleted the manager";
    frame(200);
    EXPECT_EQ(CoreServices::getInstance()->getTweenManager()->getTweenCount(), 0u);
}

TEST_F(TweenTest, QuaternionTweenFollowsTheRotationCurve)
{
    BezierCurve w, x, y, z;
    const double keys[3][4] = {{1, 0, 0, 0}, {0.7071, 0.7071, 0, 0}, {0, 1, 0, 0}};
    for (const auto& key : keys) {
        // A component goes into the y of its control point, with x left at 0; the four curves get
        // their keys in step.
        w.addControlPoint2d(0, key[0]);
        x.addControlPoint2d(0, key[1]);
        y.addControlPoint2d(0, key[2]);
        z.addControlPoint2d(0, key[3]);
    }
    QuaternionCurve reference(&w, &x, &y, &z);
    Quaternion rotation;
    QuaternionTween tween(&rotation, &w, &x, &y, &z, Tween::EASE_NONE, 1.0);
    start();
    frame(250);
    frame(250);
    // The third step finds tween time 0.5, the same position at which the reference, built on the
    // same four curves, is read below.
    frame(250);
    Quaternion expected = reference.interpolate(0.5, true);
    EXPECT_NEAR(rotation.w, expected.w, 1e-12);
    EXPECT_NEAR(rotation.x, expected.x, 1e-12);
    EXPECT_NEAR(rotation.x, 0.7071, 1e-9) << "half way is the middle key";
}

} // namespace
