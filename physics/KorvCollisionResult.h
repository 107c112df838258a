#pragma once

#include "KorvVector3.h"

namespace Korvid {

// The contacts of two tracked entities as the last collision detection left them: the mean
// normal, seen on the first entity and pointing towards the second, and the mean distance
// (0 or negative) of their penetrating points.
class CollisionResult {
public:
    bool collided = false;
    Vector3 normal;
    double distance = 0;
    bool setOldPosition = false;
    Vector3 newPosition;
};

} // namespace Korvid
