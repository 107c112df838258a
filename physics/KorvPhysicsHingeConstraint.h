#pragma once

#include "KorvPhysicsConstraint.h"

class btHingeConstraint;

namespace Korvid {

// A handle over a hinge of a PhysicsScene; does nothing (angle 0) once the hinge is gone.
class PhysicsHingeConstraint : public PhysicsConstraint {
public:
    explicit PhysicsHingeConstraint(btHingeConstraint* hinge);

    // Radians, with softness 0.9, bias 0.3 and relaxation 1.0.
    void setLimits(double low, double high);
    double getAngle() const;

private:
    btHingeConstraint* hinge() const;
};

} // namespace Korvid
