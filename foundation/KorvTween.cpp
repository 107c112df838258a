/*
 * Turns timer triggers into eased values written through a pointer. Each trigger reaches
 * handleEvent(), which adds the measured time to `tweenTime` and asks easedValue() for the value
 * at that point. Once wait and duration have passed, it writes the end value and sets `complete`.
 * The tween manager picks up that flag and calls doOnComplete().
 */
#include "KorvTween.h"

#include "KorvCoreServices.h"
#include "KorvEvent.h"
#include "KorvTimer.h"
#include "KorvTweenManager.h"

#include <cmath>

namespace Korvid {

namespace {

constexpr double HALF_PI = 1.570796325;
constexpr double PI = 3.14159265;

// Four arcs of the same parabola, each shifted sideways and raised. At x = 0.5 the second arc
// applies: x becomes about -0.045, and the result is 0.765625. At x = 1 the last arc gives 1.
double bounce(double x)
{
    if (x < 1 / 2.75)
        return 7.5625 * x * x;
    if (x < 2 / 2.75) {
        x -= 1.5 / 2.75;
        return 7.5625 * x * x + 0.75;
    }
    if (x < 2.5 / 2.75) {
        x -= 2.25 / 2.75;
        return 7.5625 * x * x + 0.9375;
    }
    x -= 2.625 / 2.75;
    return 7.5625 * x * x + 0.984375;
}

// 2 to the power of the exponent, both taken in single precision.
double powerOfTwo(double exponent)
{
    return powf(2.0f, static_cast<float>(exponent));
}

// The in-out curves run the in half up to l = 1 and the out half beyond it.
double inOut(double l, double b, double c, double (*in)(double), double (*out)(double))
{
    return l < 1 ? c / 2 * in(l) + b : c / 2 * out(l) + b;
}

} // namespace

Tween::Tween(double* target, int easeType, double startValue, double endValue, double duration, bool repeat,
    bool deleteOnComplete, double waitTime)
    : repeat(repeat)
    , deleteOnComplete(deleteOnComplete)
    , waitTime(waitTime)
    , easeType(easeType)
    , endValue(endValue)
    , change(endValue - startValue)
    , startValue(startValue)
    , endTime(duration)
    , duration(duration)
    , target(target)
    , currentValue(startValue)
{
    // With a wait, the target keeps its own value until the wait is over.
    if (waitTime == 0.0 && target)
        *target = startValue;
    timer = std::make_unique<Timer>(true, 1);
    timer->addEventListener(this, EVENT_TRIGGER);
    CoreServices::getInstance()->getTweenManager()->addTween(this);
}

Tween::~Tween()
{
    timer->removeAllHandlersForListener(this);
    timer.reset();
    // removeTween() deletes a tween whose flag is set, which here would delete this object a
    // second time.
    deleteOnComplete = false;
    CoreServices::getInstance()->getTweenManager()->removeTween(this);
}

void Tween::handleEvent(Event*)
{
    if (stopped)
        return;
    // The exact end value is written here because the curves are only sampled before the end, and
    // some, such as EASE_OUTEXPO, stop just short of it.
    if (tweenTime >= waitTime + duration) {
        if (!repeat) {
            if (target)
                *target = endValue;
            complete = true;
            return;
        }
        // The time includes the wait, so each repeat waits again.
        tweenTime = 0.0;
        complete = false;
    } else {
        // The value is written for the time reached so far, and only then is the new span added. A
        // zero duration never gets here with time past the wait, so easedValue() is not asked to
        // divide by it.
        if (target && tweenTime > waitTime) {
            currentValue = interpolateTween();
            *target = currentValue;
        }
        tweenTime += timer->getElapsedf();
    }
    // Also runs during the wait and on a restart, when no new value was written.
    updateCustomTween();
}

double Tween::interpolateTween() const
{
    return easedValue(easeType, tweenTime - waitTime, startValue, change, duration);
}

double Tween::easedValue(int easeType, double t, double b, double c, double d)
{
    // `x` runs from 0 to 1 over the duration, `l` from 0 to 2 for the in-out curves, and `y` from
    // -1 to 0 for the out curves.
    const double x = t / d;
    const double l = t / (d * 0.5);
    const double y = x - 1;
    switch (easeType) {
    case EASE_INQUAD:
        return c * x * x + b;
    case EASE_OUTQUAD:
        return -c * x * (x - 2) + b;
    case EASE_INOUTQUAD:
        // For b = 0, c = 10 and d = 2, t = 0.5 gives l = 0.5 and the value 1.25, while t = 1.5
        // gives l = 1.5 and 8.75. Both halves meet at 5.
        return inOut(
            l, b, c, [](double v) { return v * v; },
            [](double v) {
                double u = v - 1;
                return -(u * (u - 2) - 1);
            });
    case EASE_INCUBIC:
        return c * x * x * x + b;
    case EASE_OUTCUBIC:
        return c * (y * y * y + 1) + b;
    case EASE_INOUTCUBIC:
        return inOut(
            l, b, c, [](double v) { return v * v * v; },
            [](double v) {
                double m = v - 2;
                return m * m * m + 2;
            });
    case EASE_INQUART:
        return c * x * x * x * x + b;
    case EASE_OUTQUART:
        return -c * (y * y * y * y - 1) + b;
    case EASE_INOUTQUART:
        return inOut(
            l, b, c, [](double v) { return v * v * v * v; },
            [](double v) {
                double m = v - 2;
                return -(m * m * m * m - 2);
            });
    case EASE_INQUINT:
        return c * x * x * x * x * x + b;
    case EASE_OUTQUINT:
        return c * (y * y * y * y * y + 1) + b;
    case EASE_INOUTQUINT:
        return inOut(
            l, b, c, [](double v) { return v * v * v * v * v; },
            [](double v) {
                double m = v - 2;
                return m * m * m * m * m + 2;
            });
    case EASE_INSINE:
        return c - c * std::cos(x * HALF_PI) + b;
    case EASE_OUTSINE:
        return c * std::sin(x * HALF_PI) + b;
    case EASE_INOUTSINE:
        return -c / 2 * (std::cos(t * PI / d) - 1) + b;
    case EASE_INEXPO:
        return c * powerOfTwo(10 * (x - 1)) + b;
    case EASE_OUTEXPO:
        return c * (1 - powerOfTwo(-10 * t / d)) + b;
    case EASE_INOUTEXPO:
        return inOut(
            l, b, c, [](double v) { return powerOfTwo(10 * (v - 1)); },
            [](double v) { return 2 - powerOfTwo(-10 * (v - 1)); });
    case EASE_INCIRC:
        return -c * (std::sqrt(1 - x * x) - 1) + b;
    case EASE_OUTCIRC:
        return c * std::sqrt(1 - y * y) + b;
    case EASE_INOUTCIRC:
        return inOut(
            l, b, c, [](double v) { return -(std::sqrt(1 - v * v) - 1); },
            [](double v) {
                double m = v - 2;
                return std::sqrt(1 - m * m) + 1;
            });
    case EASE_INBOUNCE:
    case EASE_OUTBOUNCE:
    case EASE_INOUTBOUNCE:
        return c * bounce(x) + b;
    default:
        return b + t * c / d;
    }
}

void Tween::updateCustomTween() {}

void Tween::Reset()
{
    tweenTime = 0.0;
    complete = false;
}

void Tween::stop()
{
    // The flag is needed besides the pause, since a later Pause(false) would let the timer trigger
    // again. `complete` is left as it is.
    stopped = true;
    target = nullptr;
    timer->Pause(true);
}

void Tween::Pause(bool paused)
{
    timer->Pause(paused);
}

void Tween::setSpeed(double speed)
{
    // Always starts from the original duration, so calls don't add up: with 4 seconds, speed 2
    // gives 2 and a following speed 4 gives 1.
    duration = speed > 0 ? endTime / speed : 0.0;
}

void Tween::doOnComplete()
{
    dispatchEvent(new Event(), EVENT_COMPLETE);
}

} // namespace Korvid
