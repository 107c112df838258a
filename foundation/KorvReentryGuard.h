#pragma once

namespace Korvid {

// Marks a call as running for the guard's scope. A call made again from inside itself (a
// script's handler asking the hub for a frame while a frame runs) is not entered: `entered()`
// is false and one log line names the call.
class ReentryGuard {
public:
    ReentryGuard(bool& running, const char* what);
    ~ReentryGuard();
    ReentryGuard(const ReentryGuard&) = delete;
    ReentryGuard& operator=(const ReentryGuard&) = delete;

    bool entered() const { return first; }

private:
    bool& running;
    bool first;
};

} // namespace Korvid
