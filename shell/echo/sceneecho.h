#pragma once

#include "KorvSceneEntity.h"
#include "KorvWatched.h"

// A 3D entity that draws another entity a second time under its own transform, where its
// children are drawn, while the entity stays in its own place. The echoed entity is not
// owned; it is watched, and once it ends the echo draws nothing of it.
class SceneEcho : public Korvid::SceneEntity {
public:
    // The echo's bBox is (1, 1, 1).
    explicit SceneEcho(Korvid::Entity* entity);
    ~SceneEcho() override = default;

    Korvid::Entity* getEntity() const { return entity; }

    Korvid::Watched<Korvid::Entity> entity;

protected:
    // Draws the echoed entity at the children's origin.
    void adjustMatrixForChildren() override;
};
