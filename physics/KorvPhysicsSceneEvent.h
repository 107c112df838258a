#pragma once

#include "KorvEvent.h"
#include "KorvPhysicsSceneEntity.h"
#include "KorvVector3.h"
#include "KorvWatched.h"

namespace Korvid {

// Code of the contact events a PhysicsScene dispatches.
enum PhysicsSceneEventCode : int { EVENT_PHYSICS_SCENE_COLLISION = 0x900 };

// One penetrating contact point after a simulation step: the physics children whose bodies
// are the contact's first and second objects (null for any other object, or once the child
// is deleted), the solver's
// impulse and the points and normal in world space.
class PhysicsSceneEvent : public Event {
public:
    PhysicsSceneEvent() { eventType = "PhysicsSceneEvent"; }

    Watched<PhysicsSceneEntity> entityA;
    Watched<PhysicsSceneEntity> entityB;
    double appliedImpulse = 0;
    Vector3 positionOnA;
    Vector3 positionOnB;
    Vector3 worldNormalOnB;
};

} // namespace Korvid
