#pragma once

#include "KorvEventDispatcher.h"

#include <memory>

namespace Korvid {

class Timer;

// Moves one double from a start value to an end value over a duration in seconds,
// shaped by an easing curve, optionally after a wait and optionally repeating.
// The tween advances on every trigger of its own 1 ms timer and belongs to the
// hub's tween manager from construction until the manager completes it or it is
// destroyed; the manager announces completion with EVENT_COMPLETE.
class Tween : public EventDispatcher {
public:
    // Ease types. 22 to 24 all give the bounce-out curve; any other value is linear.
    enum TweenEaseType : int {
        EASE_NONE = 0,
        EASE_INQUAD,
        EASE_OUTQUAD,
        EASE_INOUTQUAD,
        EASE_INCUBIC,
        EASE_OUTCUBIC,
        EASE_INOUTCUBIC,
        EASE_INQUART,
        EASE_OUTQUART,
        EASE_INOUTQUART,
        EASE_INQUINT,
        EASE_OUTQUINT,
        EASE_INOUTQUINT,
        EASE_INSINE,
        EASE_OUTSINE,
        EASE_INOUTSINE,
        EASE_INEXPO,
        EASE_OUTEXPO,
        EASE_INOUTEXPO,
        EASE_INCIRC,
        EASE_OUTCIRC,
        EASE_INOUTCIRC,
        EASE_INBOUNCE,
        EASE_OUTBOUNCE,
        EASE_INOUTBOUNCE
    };

    // Without a wait the target receives the start value at once. The target may be null.
    Tween(double* target, int easeType, double startValue, double endValue, double duration, bool repeat = false,
        bool deleteOnComplete = false, double waitTime = 0.0);
    ~Tween() override;

    // One step, run on every trigger of the tween's timer.
    void handleEvent(Event* event) override;

    // The eased value for the current tween time.
    double interpolateTween() const;
    // The value of an easing curve at time t of a duration d, from b by the change c.
    static double easedValue(int easeType, double t, double b, double c, double d);

    // Runs after every step that did not complete the tween; subclasses drive their object here.
    virtual void updateCustomTween();

    bool isComplete() const { return complete; }
    // Stops for good: no later step writes the target, and updateCustomTween drives nothing.
    void stop();
    bool isStopped() const { return stopped; }
    void Reset();
    void Pause(bool paused);
    // Divides the duration by the factor; a factor of 0 or less ends the tween on its next step.
    void setSpeed(double speed);
    void doOnComplete();

    bool repeat;
    bool deleteOnComplete;

private:
    double waitTime;
    int easeType;
    bool complete = false;
    bool stopped = false;
    double endValue;
    double change;
    double startValue;
    double endTime;
    double duration;
    // Not owned: whoever made the tween watches what the value lies in and stops the tween
    // when that ends.
    double* target;
    double currentValue;
    double tweenTime = 0.0;
    std::unique_ptr<Timer> timer;
};

} // namespace Korvid
