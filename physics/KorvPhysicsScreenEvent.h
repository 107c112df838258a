#pragma once

#include "KorvEvent.h"
#include "KorvScreenEntity.h"
#include "KorvVector2.h"
#include "KorvWatched.h"

namespace Korvid {

// Codes of the contact events a PhysicsScreen dispatches.
enum PhysicsScreenEventCode : int { EVENT_NEW_SHAPE_COLLISION = 2048, EVENT_END_SHAPE_COLLISION = 2049 };

// One contact of two tracked entities: the entities of fixture A and fixture B (null for a
// fixture no tracked entity owns, or once that entity is deleted), where and how hard they
// touch. Points are in screen units.
class PhysicsScreenEvent : public Event {
public:
    PhysicsScreenEvent() = default;

    ScreenEntity* getFirstEntity() const { return firstEntity; }
    ScreenEntity* getSecondEntity() const { return secondEntity; }

    Watched<ScreenEntity> firstEntity;
    Watched<ScreenEntity> secondEntity;
    Vector2 localCollisionNormal;
    Vector2 worldCollisionNormal;
    Vector2 localCollisionPoint;
    Vector2 worldCollisionPoint;
    double impactStrength = 0;
    double frictionStrength = 0;
};

} // namespace Korvid
