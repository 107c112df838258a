/*
 * Draws a mesh with a texture and line settings, and keeps a mesh present while the entity lives.
 * The constructors pass through useMesh, which replaces null by an empty mesh and watches the
 * result; when the watched mesh ends elsewhere, forgetMesh puts a new one in its place. The
 * drawing and hit box code can therefore use the mesh without a null check.
 */
#include "KorvScreenMesh.h"

#include "KorvCoreServices.h"
#include "KorvMaterialManager.h"
#include "KorvMesh.h"
#include "KorvRenderer.h"
#include "KorvTexture.h"

#include <algorithm>

namespace Korvid {

ScreenMesh::ScreenMesh(Mesh* mesh)
{
    useMesh(mesh);
    updateHitBox();
}

ScreenMesh::ScreenMesh(int meshType)
{
    useMesh(new Mesh(meshType));
}

ScreenMesh::ScreenMesh(const String& fileName)
{
    useMesh(new Mesh(fileName));
}

ScreenMesh::~ScreenMesh()
{
    announceEnd();
    // The watch ends first; otherwise deleting the mesh would call forgetMesh, which would make a
    // new mesh for an entity that is going away.
    meshWatch.clear();
    if (ownsMesh)
        delete mesh;
}

void ScreenMesh::useMesh(Mesh* newMesh)
{
    mesh = newMesh ? newMesh : new Mesh(MESH_TRIANGLES);
    meshWatch.watch(mesh);
}

void ScreenMesh::forgetMesh()
{
    useMesh(nullptr);
    // The replacement was made here, so the entity has to delete it even if the lost mesh belonged
    // to someone else.
    ownsMesh = true;
}

Made<ScreenMesh> ScreenMesh::ScreenMeshWithType(int meshType)
{
    return new ScreenMesh(meshType);
}

Made<ScreenMesh> ScreenMesh::ScreenMeshWithMesh(Shared<Mesh> mesh)
{
    return new ScreenMesh(mesh);
}

void ScreenMesh::setTexture(Texture* newTexture)
{
    texture = newTexture;
}

void ScreenMesh::loadTexture(const String& fileName)
{
    texture = CoreServices::getInstance()->getMaterialManager()->createTextureFromFile(fileName, true, false);
}

void ScreenMesh::loadTexture(Image* image)
{
    texture = CoreServices::getInstance()->getMaterialManager()->createTextureFromImage(image, true, false);
}

void ScreenMesh::updateHitBox()
{
    if (mesh->getVertexCount() == 0)
        return;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    // Seeds the bounds from the first vertex instead of the origin: x from 5 to 15 gives width 10
    // and offset 5, not width 15.
    bool first = true;
    for (unsigned int p = 0; p < mesh->getPolygonCount(); ++p) {
        Polygon* polygon = mesh->getPolygon(p);
        for (unsigned int v = 0; v < polygon->getVertexCount(); ++v) {
            const Vertex* vertex = polygon->getVertex(v);
            minX = first ? vertex->x : std::min(minX, vertex->x);
            minY = first ? vertex->y : std::min(minY, vertex->y);
            maxX = first ? vertex->x : std::max(maxX, vertex->x);
            maxY = first ? vertex->y : std::max(maxY, vertex->y);
            first = false;
        }
    }
    setHitbox(maxX - minX, maxY - minY, minX, minY);
}

void ScreenMesh::drawMeshArrays(Renderer* target)
{
    if (mesh->useVertexColors)
        target->pushDataArrayForMesh(mesh, RENDER_ARRAY_COLORS);
    target->pushDataArrayForMesh(mesh, RENDER_ARRAY_POSITIONS);
    target->pushDataArrayForMesh(mesh, RENDER_ARRAY_TEXCOORDS);
    target->drawArrays(mesh->getMeshType());
}

void ScreenMesh::Render()
{
    Renderer* target = CoreServices::getInstance()->getRenderer();
    target->setLineSize(lineWidth);
    target->setLineSmooth(lineSmooth);
    target->setTexture(texture);
    drawMeshArrays(target);
}

} // namespace Korvid
