#include "KorvScreenLine.h"

#include "KorvCoreServices.h"
#include "KorvEvent.h"
#include "KorvMesh.h"
#include "KorvRenderer.h"

namespace Korvid {

ScreenLine::ScreenLine(Vector2 start, Vector2 end)
    : ScreenMesh(MESH_LINES)
{
    makeLinePolygon();
    startVertex->set(start.x, start.y, 0);
    endVertex->set(end.x, end.y, 0);
    mesh->dirtyArray(RENDER_ARRAY_POSITIONS);
}

ScreenLine::ScreenLine(ScreenEntity* first, ScreenEntity* second)
    : ScreenMesh(MESH_LINES)
    , target1(first)
    , target2(second)
    , betweenEntities(true)
{
    makeLinePolygon();
    watchTargets();
}

ScreenLine::~ScreenLine()
{
    releaseTargets();
}

ScreenLine* ScreenLine::ScreenLineBetweenEntities(ScreenEntity* first, ScreenEntity* second)
{
    return new ScreenLine(first, second);
}

void ScreenLine::makeLinePolygon()
{
    auto* polygon = new Polygon();
    startVertex = polygon->addVertex(0, 0, 0, 0, 0);
    endVertex = polygon->addVertex(0, 0, 0, 1, 0);
    mesh->addPolygon(polygon);
    mesh->dirtyArray(RENDER_ARRAY_POSITIONS);
    mesh->dirtyArray(RENDER_ARRAY_COLORS);
    mesh->dirtyArray(RENDER_ARRAY_TEXCOORDS);
}

void ScreenLine::watchTargets()
{
    for (ScreenEntity* target : {target1, target2})
        if (target)
            target->addEventListener(this, EVENT_DISPATCHER_DESTROYED);
}

void ScreenLine::releaseTargets()
{
    for (ScreenEntity* target : {target1, target2})
        if (target)
            target->removeAllHandlersForListener(this);
    target1 = nullptr;
    target2 = nullptr;
}

void ScreenLine::handleEvent(Event* event)
{
    if (event->getEventCode() != EVENT_DISPATCHER_DESTROYED)
        return ScreenMesh::handleEvent(event);
    EventDispatcher* gone = event->getDispatcher();
    if (gone != target1 && gone != target2)
        return;
    if (gone == target1)
        target1 = nullptr;
    if (gone == target2)
        target2 = nullptr;
    releaseTargets();
}

void ScreenLine::setStart(Vector2 point)
{
    startVertex->x = point.x;
    startVertex->y = point.y;
    mesh->dirtyArray(RENDER_ARRAY_POSITIONS);
}

void ScreenLine::setEnd(Vector2 point)
{
    endVertex->x = point.x;
    endVertex->y = point.y;
    mesh->dirtyArray(RENDER_ARRAY_POSITIONS);
}

void ScreenLine::Update()
{
    if (!target1 || !target2)
        return;
    Vector3 p1 = target1->getPosition();
    Vector3 p2 = target2->getPosition();
    setPosition(p1.x, p1.y);
    endVertex->x = p2.x - p1.x;
    endVertex->y = p2.y - p1.y;
    mesh->dirtyArray(RENDER_ARRAY_POSITIONS);
}

void ScreenLine::Render()
{
    if (betweenEntities && !hasTargets())
        return;
    Renderer* target = CoreServices::getInstance()->getRenderer();
    target->setLineSize(ownLineWidth);
    if (lineSmooth)
        target->setLineSmooth(true);
    target->setTexture(texture);
    drawMeshArrays(target);
    target->setLineSmooth(false);
}

} // namespace Korvid
