#pragma once

#include "KorvObjectLife.h"

class btTypedConstraint;

namespace Korvid {

// A caller-owned handle over one constraint of a PhysicsScene's world. The scene owns the
// constraint: it removes and deletes it when one of its bodies leaves the world or the scene
// goes, and clears the handle then; deleting the handle leaves the constraint in the world.
class PhysicsConstraint : public ObjectLife {
public:
    explicit PhysicsConstraint(btTypedConstraint* constraint);
    virtual ~PhysicsConstraint();

    PhysicsConstraint(const PhysicsConstraint&) = delete;
    PhysicsConstraint& operator=(const PhysicsConstraint&) = delete;

    // Null once the scene has deleted the constraint.
    btTypedConstraint* getConstraint() const { return constraint; }

    // The handle of a constraint, or null when its handle was deleted.
    static PhysicsConstraint* ofConstraint(const btTypedConstraint* constraint);
    // Called by the scene as it deletes the constraint.
    void constraintDeleted() { constraint = nullptr; }

private:
    btTypedConstraint* constraint;
};

} // namespace Korvid
