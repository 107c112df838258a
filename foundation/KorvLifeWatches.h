#pragma once

#include "KorvObjectLife.h"

#include <memory>
#include <unordered_map>

namespace Korvid {

// Follows the end of many objects for one owner, a link each: once one of them ends,
// `(owner->*Forget)(object)` runs (after its watch was dropped; it must not read the object).
// For the records an owner keeps of objects that others may delete, such as a scene's list of
// entities: the end reaches the owner whatever else happens to the object's listeners.
template <class Owner, class T, void (Owner::*Forget)(T*)>
class LifeWatches {
public:
    explicit LifeWatches(Owner* owner)
        : owner(owner)
    {
    }
    LifeWatches(const LifeWatches&) = delete;
    LifeWatches& operator=(const LifeWatches&) = delete;
    ~LifeWatches() { clear(); }

    // Watching an object twice keeps one watch.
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
        LifeWatches* watches;
        T* object;
        ~Node() { ObjectLife::unwatchLife(&link); }
    };

    static void ended(LifeLink* link)
    {
        Node* node = reinterpret_cast<Node*>(link);
        LifeWatches* self = node->watches;
        T* object = node->object;
        self->nodes.erase(object);
        (self->owner->*Forget)(object);
    }

    Owner* owner;
    std::unordered_map<const T*, std::unique_ptr<Node>> nodes;
};

} // namespace Korvid
