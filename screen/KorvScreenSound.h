#pragma once

#include "KorvScreenEntity.h"

namespace Korvid {

class Sound;

// A screen entity that keeps a positional sound at its place on the screen: screen
// units serve as sound units. The sound is made, not started, with the entity.
class ScreenSound : public ScreenEntity {
public:
    ScreenSound(const String& fileName, double referenceDistance, double maxDistance);
    ~ScreenSound() override;
    ScreenSound(const ScreenSound&) = delete;
    ScreenSound& operator=(const ScreenSound&) = delete;

    // The entity keeps ownership; the pointer dies with the entity.
    Sound* getSound() const { return sound; }
    // Moves the sound to the entity's world position, facing (0, 0, -1).
    void Update() override;

private:
    Sound* sound;
};

} // namespace Korvid
