/*
 * Ties a handle to its Box2D joint through the joint's user data, which must not outlive the
 * handle.
 */
#include "KorvPhysicsJoint.h"

#include "KorvPhysicsScreen.h"

#include <box2d/box2d.h>

namespace Korvid {

void PhysicsJoint::attach(b2Joint* made)
{
    joint = made;
    if (joint)
        joint->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
}

PhysicsJoint::~PhysicsJoint()
{
    if (joint)
        joint->GetUserData().pointer = 0;
}

} // namespace Korvid
