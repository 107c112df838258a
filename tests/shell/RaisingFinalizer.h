#pragma once

namespace KorvTest {

// Script text that defines armRaisingFinalizer(), which leaves two finalizers pending: the
// collector's next step runs a harmless one, the step after it one that raises "a finalizer
// raised". Each step runs one finalizer, and the collector is behind, so that every point that may
// collect takes a step: the first after the arming is where a failing call's message handler
// returns, the second where the engine goes on with the failure.
extern const char* const armingRaisingFinalizer;

// Script text that defines strikeWhen(ready, strike): from then on the collector runs a whole cycle
// at every allocation, and a finalizer runs strike() at the first collection where ready() holds,
// until then leaving a new one like itself; the global `armed` is true until it struck. calm() ends
// it. runsInside(target) tells whether the code running was called, however deep, from the
// function `target`.
extern const char* const strikingFinalizer;

} // namespace KorvTest
