/*
 * Draws a segment whose end points are worked out afresh in each Render: they are written into the
 * two vertices of a line mesh, which is then pushed to the renderer and drawn. Both constructors
 * build the same mesh through makeLineMesh and differ only in where the points come from.
 */
#include "KorvSceneLine.h"

#include "KorvCoreServices.h"
#include "KorvMesh.h"
#include "KorvRenderer.h"

namespace Korvid {

SceneLine::SceneLine(SceneEntity* entity1, SceneEntity* entity2)
    : entity1(entity1)
    , entity2(entity2)
{
    makeLineMesh();
}

SceneLine::SceneLine(Vector3 start, Vector3 end)
    : start(start)
    , end(end)
{
    makeLineMesh();
}

SceneLine::~SceneLine()
{
    announceEnd();
    delete mesh;
}

void SceneLine::makeLineMesh()
{
    ignoreParentMatrix = true;
    mesh = new Mesh(MESH_LINES);
    auto* polygon = new Polygon();
    polygon->addVertex(0, 0, 0);
    polygon->addVertex(0, 0, 0);
    mesh->addPolygon(polygon);
}

void SceneLine::Render()
{
    Vector3 a = start;
    Vector3 b = end;
    if (entity1 && entity2) {
        a = entity1->getConcatenatedMatrix().getPosition();
        b = entity2->getConcatenatedMatrix().getPosition();
    }
    // getMesh hands the mesh out, so its polygon or vertices may be gone by now.
    Polygon* polygon = mesh->getPolygonCount() > 0 ? mesh->getPolygon(0) : nullptr;
    if (!polygon || polygon->getVertexCount() < 2)
        return;
    polygon->getVertex(0)->set(a.x, a.y, a.z);
    polygon->getVertex(1)->set(b.x, b.y, b.z);
    // The vertices were changed in place, so a position array built from them earlier is stale.
    mesh->dirtyArray(RENDER_ARRAY_POSITIONS);

    Renderer* target = CoreServices::getInstance()->getRenderer();
    target->setLineSize(lineWidth);
    target->setLineSmooth(lineSmooth);
    target->setTexture(nullptr);
    target->pushDataArrayForMesh(mesh, RENDER_ARRAY_POSITIONS);
    target->pushDataArrayForMesh(mesh, RENDER_ARRAY_TEXCOORDS);
    target->pushDataArrayForMesh(mesh, RENDER_ARRAY_NORMALS);
    target->drawArrays(mesh->getMeshType());
}

} // namespace Korvid
