#pragma once

#include "KorvScreenEntity.h"

// A 2D entity that draws another entity a second time under its own transform. The
// echoed entity is not owned and must outlive the echo.
class ScreenEcho : public Korvid::ScreenEntity {
public:
    // The echo's bBox is (1, 1, 1).
    explicit ScreenEcho(Korvid::Entity* entity);
    ~ScreenEcho() override = default;

    void transformAndRender() override;
    Korvid::Entity* getEntity() const { return entity; }

    Korvid::Entity* entity;
};
