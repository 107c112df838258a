/*
 * Sets the limits and reads the angle of a hinge through its handle, looking the hinge up on each
 * call because the scene may have deleted it.
 */
#include "KorvPhysicsHingeConstraint.h"

#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>

namespace Korvid {

namespace {

constexpr btScalar SOFTNESS = 0.9f;
constexpr btScalar BIAS = 0.3f;
constexpr btScalar RELAXATION = 1.0f;

} // namespace

PhysicsHingeConstraint::PhysicsHingeConstraint(btHingeConstraint* hinge)
    : PhysicsConstraint(hinge)
{
}

btHingeConstraint* PhysicsHingeConstraint::hinge() const
{
    // The constructor takes nothing but a hinge, so the downcast matches the stored type.
    return static_cast<btHingeConstraint*>(getConstraint());
}

void PhysicsHingeConstraint::setLimits(double low, double high)
{
    if (btHingeConstraint* h = hinge())
        h->setLimit(static_cast<btScalar>(low), static_cast<btScalar>(high), SOFTNESS, BIAS, RELAXATION);
}

double PhysicsHingeConstraint::getAngle() const
{
    btHingeConstraint* h = hinge();
    return h ? h->getHingeAngle() : 0;
}

} // namespace Korvid
