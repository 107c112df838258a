#pragma once

#include "KorvScreenEntity.h"

// A 2D entity that draws another entity a second time under its own transform, where its
// children are drawn, while the entity stays in its own place. The echoed entity is not
// owned and must outlive the echo.
class ScreenEcho : public Korvid::ScreenEntity {
public:
    // The echo's bBox is (1, 1, 1).
    explicit ScreenEcho(Korvid::Entity* entity);
    ~ScreenEcho() override = default;

    Korvid::Entity* getEntity() const { return entity; }

    Korvid::Entity* entity;

protected:
    // Moves to the children's origin and draws the echoed entity there.
    void adjustMatrixForChildren() override;
};
