#pragma once

#include "KorvSceneEntity.h"
#include "KorvString.h"

namespace Korvid {

class Sound;

// A scene entity that carries a positional sound in scene units and moves its source with
// itself; the sound is made, not started, with the entity.
class SceneSound : public SceneEntity {
public:
    SceneSound(const String& fileName, double referenceDistance, double maxDistance, bool directionalSound = false);
    ~SceneSound() override;
    SceneSound(const SceneSound&) = delete;
    SceneSound& operator=(const SceneSound&) = delete;

    // The entity keeps ownership; the pointer dies with the entity.
    Sound* getSound() const { return sound; }
    // Moves the source to the world position and, when directional, turns it along the
    // entity's -z axis (scaled with the entity, not normalised).
    void Update() override;

    bool directionalSound;

private:
    // Owned: scripts reach it only through borrowed handles, which let go.
    Sound* sound;
};

} // namespace Korvid
