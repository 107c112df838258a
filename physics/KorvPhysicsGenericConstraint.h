#pragma once

#include "KorvPhysicsConstraint.h"
#include "KorvVector3.h"

class btGeneric6DofConstraint;

namespace Korvid {

// A handle over a six-degree-of-freedom constraint of a PhysicsScene; does nothing once the
// constraint is gone. Angles are radians, each wrapped into [-pi, pi] by Bullet.
class PhysicsGenericConstraint : public PhysicsConstraint {
public:
    explicit PhysicsGenericConstraint(btGeneric6DofConstraint* constraint);

    void setLinearLowerLimit(Vector3 limit);
    void setLinearUpperLimit(Vector3 limit);
    void setAngularLowerLimit(Vector3 limit);
    void setAngularUpperLimit(Vector3 limit);

private:
    btGeneric6DofConstraint* generic() const;
};

} // namespace Korvid
