#pragma once

#include "KorvSceneEntity.h"
#include "KorvVector3.h"
#include "KorvWatched.h"

namespace Korvid {

// The first tracked entity a ray hit, with the hit's normal and point in world space;
// a null entity and zero vectors when none was hit. The entity turns null once deleted.
class RayTestResult {
public:
    Watched<SceneEntity> entity;
    Vector3 normal;
    Vector3 position;
};

} // namespace Korvid
