#pragma once

#include "KorvScene.h"
#include "KorvSceneMesh.h"

#include <vector>

namespace KorvTest {

// A virtual scene that deletes what it holds and lets a test fill and read the static
// geometry and custom entities that scene files store.
class FileScene : public Korvid::Scene {
public:
    FileScene()
        : Scene(true)
    {
        ownsChildren = true;
    }
    void addStatic(Korvid::SceneMesh* mesh)
    {
        addEntity(mesh);
        staticGeometry.push_back(mesh);
    }
    void addCustom(Korvid::SceneEntity* entity) { customEntities.push_back(entity); }
    const std::vector<Korvid::SceneEntity*>& customs() const { return customEntities; }
};

} // namespace KorvTest
