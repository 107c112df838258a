#pragma once

namespace Korvid {

// Plain pointers to ObjectLife objects held for a while on this thread, which become Watched
// ones once any ObjectLife begins to end: until then none of them can have ended, nor can a
// new object lie at the address of one. A walk over a list holds the entries it began with
// so, and so costs no links while its visits end nothing. The first end that begins while a
// hold lives calls its watch() once, before that object tells any of its links; holds nest as
// local variables do.
class WatchOnFirstEnd {
public:
    WatchOnFirstEnd(const WatchOnFirstEnd&) = delete;
    WatchOnFirstEnd& operator=(const WatchOnFirstEnd&) = delete;

    // Whether watch() was called: the plain pointers may name ended objects from then on.
    bool watching() const { return told; }

    // Calls watch() on every hold waiting for an end; an ObjectLife does as it begins to end.
    static void tellEnd()
    {
        if (waiting)
            tellWaiting();
    }

protected:
    WatchOnFirstEnd()
        : outer(waiting)
    {
        waiting = this;
    }
    ~WatchOnFirstEnd()
    {
        if (waiting == this)
            waiting = outer;
    }

    // Watches what the hold points at; every object it points at lives when it is called.
    virtual void watch() = 0;
    // Calls watch() now, unless an end did.
    void watchNow()
    {
        if (!told) {
            told = true;
            watch();
        }
    }

private:
    static void tellWaiting();

    WatchOnFirstEnd* outer;
    bool told = false;
    // The innermost hold not told yet; those outside it follow through `outer`.
    static inline thread_local WatchOnFirstEnd* waiting = nullptr;
};

} // namespace Korvid
