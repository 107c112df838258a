#pragma once

#include "KorvSceneEntity.h"
#include "KorvVector3.h"
#include "KorvWatched.h"

namespace Korvid {

class Mesh;
class Vertex;

// A two-vertex line between two stored points, or between the current world positions
// of two entities. It ignores its parent's matrix, so with its own transform left at the
// identity it draws where the end points are, wherever it sits in the tree.
class SceneLine : public SceneEntity {
public:
    // Bound to both entities while both are set and alive (they are watched); otherwise draws
    // start to end.
    SceneLine(SceneEntity* entity1, SceneEntity* entity2);
    SceneLine(Vector3 start, Vector3 end);
    ~SceneLine() override;

    SceneLine(const SceneLine&) = delete;
    SceneLine& operator=(const SceneLine&) = delete;

    // Take effect while the line is not bound to two entities.
    void setStart(Vector3 point) { start = point; }
    void setEnd(Vector3 point) { end = point; }
    Mesh* getMesh() const { return mesh; }

    // Nothing once the mesh lost its line (a script cleared it).
    void Render() override;

    double lineWidth = 1.0;
    bool lineSmooth = false;

protected:
    // Owned.
    Mesh* mesh;
    Vector3 start;
    Vector3 end;
    Watched<SceneEntity> entity1;
    Watched<SceneEntity> entity2;

private:
    void makeLineMesh();
};

} // namespace Korvid
