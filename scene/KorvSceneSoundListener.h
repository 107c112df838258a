#pragma once

#include "KorvSceneEntity.h"

namespace Korvid {

// A scene entity that keeps the sound system's one listener at its place, facing along
// its -z axis with its y axis up; with several listeners, the one updated last decides.
class SceneSoundListener : public SceneEntity {
public:
    SceneSoundListener() = default;

    // Moves and turns the listener by the world matrix; the axes are not normalised.
    void Update() override;
};

} // namespace Korvid
