#pragma once

#include "KorvEvent.h"
#include "KorvVector2.h"

namespace Korvid {

class ScreenEntity;

// Codes of the contact events a PhysicsScreen dispatches.
enum PhysicsScreenEventCode : int { EVENT_NEW_SHAPE_COLLISION = 2048, EVENT_END_SHAPE_COLLISION = 2049 };

// One contact of two tracked entities: the entities of fixture A and fixture B (null for a
// fixture no tracked entity owns), where and how hard they touch. Points are in screen units.
class PhysicsScreenEvent : public Event {
public:
    PhysicsScreenEvent() = default;

    ScreenEntity* getFirstEntity() const { return firstEntity; }
    ScreenEntity* getSecondEntity() const { return secondEntity; }

    ScreenEntity* firstEntity = nullptr;
    ScreenEntity* secondEntity = nullptr;
    Vector2 localCollisionNormal;
    Vector2 worldCollisionNormal;
    Vector2 localCollisionPoint;
    Vector2 worldCollisionPoint;
    double impactStrength = 0;
    double frictionStrength = 0;
};

} // namespace Korvid
