#pragma once

#include "KorvVector3.h"

namespace Korvid {

class SceneEntity;

// The first tracked entity a ray hit, with the hit's normal and point in world space;
// a null entity and zero vectors when none was hit.
class RayTestResult {
public:
    SceneEntity* entity = nullptr;
    Vector3 normal;
    Vector3 position;
};

} // namespace Korvid
