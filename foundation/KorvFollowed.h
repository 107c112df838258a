#pragma once

#include "KorvObjectLife.h"

#include <memory>
#include <type_traits>
#include <unordered_map>

namespace Korvid {

// The owner and the object of a `Forget` of Followed.
template <class Forget>
struct ForgetOf;
template <class O>
struct ForgetOf<void (O::*)()> {
    using Owner = O;
    using Object = void;
};
template <class O, class T>
struct ForgetOf<void (O::*)(T*)> {
    using Owner = O;
    using Object = T;
};

// The objects that others may delete, followed by their owner: once one ends, the owner's own
// member `Forget` runs (after the watch was dropped; it must not read the object). Declared in
// the owner as `Followed<&Owner::forget> name{this};`, it follows
// - with `void forget()`, one object at a time, in one link and with no allocation (the mesh a
//   screen mesh draws, a handler's own end);
// - with `void forget(T*)`, many objects, a link each, and tells which one ended (a scene's
//   entities); the end reaches the owner whatever else happens to the object's listeners.
// The watches go with the owner: an object that outlives it tells nobody.
template <auto Forget, class T = typename ForgetOf<decltype(Forget)>::Object>
class Followed {
    using Owner = typename ForgetOf<decltype(Forget)>::Owner;

public:
    explicit Followed(Owner* owner)
        : owner(owner)
    {
    }
    Followed(const Followed&) = delete;
    Followed& operator=(const Followed&) = delete;
    ~Followed() { clear(); }

    // Following an object twice keeps one watch.
    void watch(T* object)
    {
        if (!object || watches(object))
            return;
        auto node = std::make_unique<Node>(Node{LifeLink{ended}, this, object});
        static_cast<ObjectLife*>(object)->watchLife(&node->link);
        nodes.emplace(object, std::move(node));
    }

    void unwatch(const T* object) { nodes.erase(object); }
    bool watches(const T* object) const { return nodes.count(object) != 0; }
    void clear() { nodes.clear(); }

private:
    struct Node {
        LifeLink link;
        Followed* followed;
        T* object;
        ~Node() { ObjectLife::unwatchLife(&link); }
    };

    static void ended(LifeLink* link)
    {
        Node* node = reinterpret_cast<Node*>(link);
        Followed* self = node->followed;
        T* object = node->object;
        self->nodes.erase(object);
        (self->owner->*Forget)(object);
    }

    Owner* owner;
    std::unordered_map<const T*, std::unique_ptr<Node>> nodes;
};

template <auto Forget>
class Followed<Forget, void> {
    using Owner = typename ForgetOf<decltype(Forget)>::Owner;

public:
    explicit Followed(Owner* owner)
        : owner(owner)
    {
    }
    Followed(const Followed&) = delete;
    Followed& operator=(const Followed&) = delete;
    ~Followed() { clear(); }

    // Follows `object` instead of the one followed before; null follows none.
    void watch(ObjectLife* object)
    {
        clear();
        if (object)
            object->watchLife(&link);
    }

    void clear() { ObjectLife::unwatchLife(&link); }

    // The link, for an end told by a list that is not an object's own (a script's copy of a
    // value, see linkToEndOf).
    LifeLink* lifeLink() { return &link; }

private:
    static void ended(LifeLink* link)
    {
        static_assert(std::is_standard_layout_v<Followed>, "the link must lie at the start");
        Owner* owner = reinterpret_cast<Followed*>(link)->owner;
        (owner->*Forget)();
    }

    LifeLink link{ended};
    Owner* owner;
};

} // namespace Korvid
