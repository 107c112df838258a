/*
 * Supplies a mouse test that misses unless a derived kind overrides it.
 */
#include "KorvSceneEntity.h"

namespace Korvid {

SceneEntity::SceneEntity() = default;

SceneEntity::~SceneEntity() = default;

bool SceneEntity::testMouseCollision(double, double)
{
    return false;
}

} // namespace Korvid
