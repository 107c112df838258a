/*
 * Passes limits from a handle to its Bullet constraint, converting vectors on the way. Each setter
 * fetches the constraint anew through one typed accessor, since the scene may have deleted it
 * between calls.
 */
#include "KorvPhysicsGenericConstraint.h"

#include "KorvBulletConversions.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofConstraint.h>

namespace Korvid {

PhysicsGenericConstraint::PhysicsGenericConstraint(btGeneric6DofConstraint* constraint)
    : PhysicsConstraint(constraint)
{
}

btGeneric6DofConstraint* PhysicsGenericConstraint::generic() const
{
    // The cast holds because the constructor accepts no other constraint type; null stays null,
    // which the setters test for.
    return static_cast<btGeneric6DofConstraint*>(getConstraint());
}

void PhysicsGenericConstraint::setLinearLowerLimit(Vector3 limit)
{
    if (btGeneric6DofConstraint* c = generic())
        c->setLinearLowerLimit(toBullet(limit));
}

void PhysicsGenericConstraint::setLinearUpperLimit(Vector3 limit)
{
    if (btGeneric6DofConstraint* c = generic())
        c->setLinearUpperLimit(toBullet(limit));
}

void PhysicsGenericConstraint::setAngularLowerLimit(Vector3 limit)
{
    if (btGeneric6DofConstraint* c = generic())
        c->setAngularLowerLimit(toBullet(limit));
}

void PhysicsGenericConstraint::setAngularUpperLimit(Vector3 limit)
{
    if (btGeneric6DofConstraint* c = generic())
        c->setAngularUpperLimit(toBullet(limit));
}

} // namespace Korvid
