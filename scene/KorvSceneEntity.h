#pragma once

#include "KorvEntity.h"

#include <cstdint>

namespace Korvid {

// The 3D flavour of the entity node; every kind a scene draws derives from it.
class SceneEntity : public Entity {
public:
    SceneEntity();
    ~SceneEntity() override;

    // Whether the point of the window hits the entity; no 3D kind answers yes.
    virtual bool testMouseCollision(double x, double y);

    // Takes part in depth-only passes, that is in shadow maps.
    bool castShadows = true;
    // The collision shape kind a collision scene builds for the entity.
    int32_t collisionShapeType = 0;

    // Whether a scene's entity list holds the entity.
    bool isListedByScene() const { return sceneListings > 0; }

private:
    friend class Scene;
    // Entries in scenes' entity lists, kept by the scenes.
    unsigned int sceneListings = 0;
};

} // namespace Korvid
