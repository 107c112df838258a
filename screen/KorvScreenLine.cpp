/*
 * Draws one segment as a two-vertex line mesh. A line between fixed points stores both points in
 * the vertices and leaves the entity's position alone; a line between entities puts its position
 * on the first target at each Update and moves only vertex 1. Vertex moves go through lineEnd,
 * which gives null when the polygon is gone.
 */
#include "KorvScreenLine.h"

#include "KorvCoreServices.h"
#include "KorvMesh.h"
#include "KorvRenderer.h"

namespace Korvid {

ScreenLine::ScreenLine(Vector2 start, Vector2 end)
    : ScreenMesh(MESH_LINES)
{
    makeLinePolygon();
    setStart(start);
    setEnd(end);
}

ScreenLine::ScreenLine(ScreenEntity* first, ScreenEntity* second)
    : ScreenMesh(MESH_LINES)
    , target1(first)
    , target2(second)
    , betweenEntities(true)
{
    makeLinePolygon();
}

ScreenLine::~ScreenLine()
{
    announceEnd();
}

Made<ScreenLine> ScreenLine::ScreenLineBetweenEntities(ScreenEntity* first, ScreenEntity* second)
{
    return new ScreenLine(first, second);
}

void ScreenLine::makeLinePolygon()
{
    auto* polygon = new Polygon();
    polygon->addVertex(0, 0, 0, 0, 0);
    polygon->addVertex(0, 0, 0, 1, 0);
    mesh->addPolygon(polygon);
    linePolygon = polygon;
    mesh->dirtyArray(RENDER_ARRAY_POSITIONS);
    mesh->dirtyArray(RENDER_ARRAY_COLORS);
    mesh->dirtyArray(RENDER_ARRAY_TEXCOORDS);
}

Vertex* ScreenLine::lineEnd(unsigned int index) const
{
    return linePolygon && index < linePolygon->getVertexCount() ? linePolygon->getVertex(index) : nullptr;
}

void ScreenLine::moveEnd(unsigned int index, double x, double y)
{
    Vertex* vertex = lineEnd(index);
    if (!vertex)
        return;
    vertex->x = x;
    vertex->y = y;
    mesh->dirtyArray(RENDER_ARRAY_POSITIONS);
}

void ScreenLine::setStart(Vector2 point)
{
    moveEnd(0, point.x, point.y);
}

void ScreenLine::setEnd(Vector2 point)
{
    moveEnd(1, point.x, point.y);
}

void ScreenLine::Update()
{
    if (!target1 || !target2)
        return;
    Vector3 p1 = target1->getPosition();
    Vector3 p2 = target2->getPosition();
    setPosition(p1.x, p1.y);
    // Relative to the position just set: targets at (10, 20) and (40, 60) give position (10, 20)
    // and end (30, 40).
    moveEnd(1, p2.x - p1.x, p2.y - p1.y);
}

void ScreenLine::Render()
{
    // A line between fixed points has no targets either, so the flag tells the two apart.
    if (betweenEntities && !hasTargets())
        return;
    Renderer* target = CoreServices::getInstance()->getRenderer();
    target->setLineSize(ownLineWidth);
    if (lineSmooth)
        target->setLineSmooth(true);
    target->setTexture(texture);
    drawMeshArrays(target);
    // Switched off again so that smoothing does not carry over to what is drawn next.
    target->setLineSmooth(false);
}

} // namespace Korvid
