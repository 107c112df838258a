#pragma once

#include "KorvSceneEntity.h"

// A 3D entity that draws another entity a second time under its own transform. The
// echoed entity is not owned and must outlive the echo.
class SceneEcho : public Korvid::SceneEntity {
public:
    // The echo's bBox is (1, 1, 1).
    explicit SceneEcho(Korvid::Entity* entity);
    ~SceneEcho() override = default;

    void transformAndRender() override;
    Korvid::Entity* getEntity() const { return entity; }

    Korvid::Entity* entity;
};
