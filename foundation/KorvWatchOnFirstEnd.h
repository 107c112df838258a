#pragma once

namespace Korvid {

class ObjectLife;

// Plain pointers to ObjectLife objects held for a while on this thread, which become Watched
// ones once one of them begins to end: until then none of them can have ended, nor can a new
// object lie at the address of one. A walk over a list holds the entries it began with so, and
// so costs no links while its visits end none of them. Holds nest as local variables do. While
// the outermost lives, the first ENDS_LOOKED_FOR ends that begin are looked for among what each
// hold points at; at every later end, each hold watches at once. A hold's watch() is called once,
// at the first of these ends that concerns it, before the ending object tells any of its links.
class WatchOnFirstEnd {
public:
    WatchOnFirstEnd(const WatchOnFirstEnd&) = delete;
    WatchOnFirstEnd& operator=(const WatchOnFirstEnd&) = delete;

    // Looking through a long walk's entries costs about a twentieth of watching them.
    static constexpr int ENDS_LOOKED_FOR = 4;

    // Whether watch() was called: the plain pointers may name ended objects from then on.
    bool watching() const { return told; }

    // Tells the holds of this thread that `ending` begins to end; an ObjectLife does as it begins
    // to end.
    static void tellEnd(const ObjectLife* ending)
    {
        if (innermost && (endsLookedFor > 0 || !innermost->passed))
            tellHolds(ending);
    }

protected:
    WatchOnFirstEnd()
        : outer(innermost)
    {
        innermost = this;
        if (!outer)
            endsLookedFor = ENDS_LOOKED_FOR;
    }
    ~WatchOnFirstEnd() { innermost = outer; }

    // Whether the hold points at `object`; every object it points at lives when it is called.
    virtual bool holds(const ObjectLife* object) const = 0;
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
    static void tellHolds(const ObjectLife* ending);

    WatchOnFirstEnd* outer;
    bool told = false;
    // Whether an end after those looked for passed the hold (and so every hold outside it), making
    // it watch.
    bool passed = false;
    // The innermost hold living on this thread; those outside it follow through `outer`.
    static inline thread_local WatchOnFirstEnd* innermost = nullptr;
    // How many more ends are looked for while the outermost hold lives.
    static inline thread_local int endsLookedFor = 0;
};

} // namespace Korvid
