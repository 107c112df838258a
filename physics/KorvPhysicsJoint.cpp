#include "KorvPhysicsJoint.h"

#include "KorvPhysicsScreen.h"

#include <box2d/box2d.h>

namespace Korvid {

PhysicsJoint::~PhysicsJoint()
{
    if (pendingScreen)
        pendingScreen->forgetPendingJoint(this);
    if (joint)
        joint->GetUserData().pointer = 0;
}

} // namespace Korvid
