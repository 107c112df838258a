#pragma once

#include "KorvObjectLife.h"
#include "KorvWatched.h"

class b2Joint;

namespace Korvid {

class PhysicsScreen;

// A caller-owned handle for one joint of a PhysicsScreen's world. The screen clears it when
// the joint goes (destroyJoint, one of its bodies destroyed, the world deleted); deleting
// the handle leaves the joint in the world.
class PhysicsJoint : public ObjectLife {
public:
    PhysicsJoint() = default;
    // Holds the joint (when not null) and names itself in its user data.
    explicit PhysicsJoint(b2Joint* joint) { attach(joint); }
    virtual ~PhysicsJoint();

    PhysicsJoint(const PhysicsJoint&) = delete;
    PhysicsJoint& operator=(const PhysicsJoint&) = delete;

    // Null when the handle holds no joint (yet, while its creation waits for a step to end).
    // The joint's user data names this handle while both live.
    b2Joint* joint = nullptr;

private:
    friend class PhysicsScreen;
    void attach(b2Joint* made);

    // The screen that will attach a joint once its world is free; null otherwise.
    Watched<PhysicsScreen> pendingScreen;
};

} // namespace Korvid
