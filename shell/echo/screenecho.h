#pragma once

#include "KorvScreenEntity.h"
#include "KorvWatched.h"

// A 2D entity that draws another entity a second time under its own transform, where its
// children are drawn, while the entity stays in its own place. The echoed entity is not
// owned; it is watched, and once it ends the echo draws nothing of it.
class ScreenEcho : public Korvid::ScreenEntity {
public:
    // The echo's bBox is (1, 1, 1).
    explicit ScreenEcho(Korvid::Entity* entity);
    ~ScreenEcho() override = default;

    Korvid::Entity* getEntity() const { return entity; }

    Korvid::Watched<Korvid::Entity> entity;

protected:
    // Moves to the children's origin and draws the echoed entity there.
    void adjustMatrixForChildren() override;
};
