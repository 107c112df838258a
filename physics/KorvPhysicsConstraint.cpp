/*
 * Links a handle and its Bullet constraint both ways through the constraint's user pointer, so
 * that whichever goes first can clear the link held by the other.
 */
#include "KorvPhysicsConstraint.h"

#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>

namespace Korvid {

PhysicsConstraint::PhysicsConstraint(btTypedConstraint* constraint)
    : constraint(constraint)
{
    constraint->setUserConstraintPtr(this);
}

PhysicsConstraint::~PhysicsConstraint()
{
    if (constraint)
        constraint->setUserConstraintPtr(nullptr);
}

PhysicsConstraint* PhysicsConstraint::ofConstraint(const btTypedConstraint* constraint)
{
    return static_cast<PhysicsConstraint*>(const_cast<btTypedConstraint*>(constraint)->getUserConstraintPtr());
}

} // namespace Korvid
