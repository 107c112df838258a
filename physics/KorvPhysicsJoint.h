#pragma once

class b2Joint;

namespace Korvid {

class PhysicsScreen;

// A caller-owned handle for one joint of a PhysicsScreen's world. The screen clears it when
// the joint goes (destroyJoint, one of its bodies destroyed, the world deleted); deleting
// the handle leaves the joint in the world.
class PhysicsJoint {
public:
    PhysicsJoint() = default;
    virtual ~PhysicsJoint();

    PhysicsJoint(const PhysicsJoint&) = delete;
    PhysicsJoint& operator=(const PhysicsJoint&) = delete;

    // Null when the handle holds no joint (yet, while its creation waits for a step to end).
    b2Joint* joint = nullptr;

private:
    friend class PhysicsScreen;
    // The screen that will attach a joint once its current step ends; null otherwise.
    PhysicsScreen* pendingScreen = nullptr;
};

} // namespace Korvid
