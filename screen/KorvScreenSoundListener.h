#pragma once

#include "KorvScreenEntity.h"

namespace Korvid {

// A screen entity that keeps the sound system's one listener at its place on the
// screen; with several listeners, the one updated last in a frame decides.
class ScreenSoundListener : public ScreenEntity {
public:
    ScreenSoundListener() = default;

    // Moves the listener to the entity's world position, facing (0, 0, -1) with y up.
    void Update() override;
};

} // namespace Korvid
