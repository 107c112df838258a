#pragma once

namespace KorvTest {

// Script text that defines armRaisingFinalizer(), which leaves two finalizers pending: the
// collector's next step runs a harmless one, the step after it one that raises "a finalizer
// raised". Each step runs one finalizer, and the collector is behind, so that every point that may
// collect takes a step: the first after the arming is where a failing call's message handler
// returns, the second where the engine goes on with the failure.
extern const char* const armingRaisingFinalizer;

} // namespace KorvTest
