#include "KorvSceneMesh.h"

#include "KorvBone.h"
#include "KorvCoreServices.h"
#include "KorvMaterial.h"
#include "KorvMaterialManager.h"
#include "KorvMesh.h"
#include "KorvRenderer.h"
#include "KorvResource.h"
#include "KorvResourceManager.h"
#include "KorvShader.h"
#include "KorvShaderBinding.h"
#include "KorvSkeleton.h"
#include "KorvTexture.h"

namespace Korvid {

namespace {

const char* const DIFFUSE = "diffuse";

Renderer* hubRenderer()
{
    return CoreServices::getInstance()->getRenderer();
}

} // namespace

SceneMesh::SceneMesh(const String& fileName)
    : mesh(new Mesh(fileName))
{
    fitBoundsToMesh();
}

SceneMesh::SceneMesh(int meshType)
    : mesh(new Mesh(meshType))
{
    fitBoundsToMesh();
}

SceneMesh::SceneMesh(Mesh* mesh)
    : mesh(mesh)
{
    fitBoundsToMesh();
}

SceneMesh::~SceneMesh()
{
    announceEnd();
    if (ownsSkeleton)
        delete skeleton;
    if (ownsMesh)
        delete mesh;
    if (ownsTexture)
        delete texture;
    delete localShaderOptions;
}

SceneMesh* SceneMesh::SceneMeshFromMesh(Mesh* mesh)
{
    return new SceneMesh(mesh);
}

void SceneMesh::fitBoundsToMesh()
{
    if (!mesh)
        return;
    bBoxRadius = mesh->getRadius();
    bBox = mesh->calculateBBox();
}

void SceneMesh::forgetMesh(const Mesh* ended)
{
    if (mesh != ended)
        return;
    mesh = new Mesh(MESH_TRIANGLES);
    ownsMesh = true;
    useVertexBuffer = false;
    fitBoundsToMesh();
}

void SceneMesh::setMesh(Mesh* newMesh)
{
    mesh = newMesh;
    fitBoundsToMesh();
    showVertexNormals = false;
    useVertexBuffer = false;
    ownsMesh = false;
}

void SceneMesh::setTexture(Texture* newTexture)
{
    texture = newTexture;
    ownsTexture = false;
}

void SceneMesh::forgetTexture(const Texture* ended)
{
    if (texture != ended)
        return;
    texture = nullptr;
    if (localShaderOptions)
        localShaderOptions->clearTexture(DIFFUSE);
}

void SceneMesh::loadTexture(const String& fileName, bool clamp)
{
    texture = CoreServices::getInstance()->getMaterialManager()->createTextureFromFile(fileName, clamp, true);
    ownsTexture = false;
}

void SceneMesh::clearMaterial()
{
    delete localShaderOptions;
    localShaderOptions = nullptr;
    material = nullptr;
}

void SceneMesh::setMaterial(Material* newMaterial)
{
    clearMaterial();
    if (!newMaterial || newMaterial->getNumShaders() == 0)
        return;
    material = newMaterial;
    localShaderOptions = material->getShader(0)->createBinding();
    if (texture) {
        localShaderOptions->clearTexture(DIFFUSE);
        localShaderOptions->addTexture(DIFFUSE, texture);
    }
}

void SceneMesh::setMaterialByName(const String& name)
{
    Resource* found = CoreServices::getInstance()->getResourceManager()->getResource(Resource::RESOURCE_MATERIAL, name);
    if (found)
        setMaterial(static_cast<Material*>(found));
}

void SceneMesh::cacheToVertexBuffer(bool cache)
{
    if (cache && !mesh->hasVertexBuffer())
        hubRenderer()->createVertexBufferForMesh(mesh);
    useVertexBuffer = cache;
}

void SceneMesh::setSkeleton(Skeleton* newSkeleton)
{
    skeleton = newSkeleton;
    for (unsigned int p = 0; p < mesh->getPolygonCount(); ++p) {
        Polygon* polygon = mesh->getPolygon(p);
        for (unsigned int v = 0; v < polygon->getVertexCount(); ++v) {
            Vertex* vertex = polygon->getVertex(v);
            for (auto& assignment : vertex->boneAssignments)
                assignment->bone = skeleton ? skeleton->getBone(static_cast<int>(assignment->boneID)) : nullptr;
        }
    }
    ownsSkeleton = false;
}

void SceneMesh::forgetSkeleton(const Skeleton* ended)
{
    if (skeleton == ended)
        setSkeleton(nullptr);
}

void SceneMesh::loadSkeleton(const String& fileName)
{
    skeleton = new Skeleton(fileName);
    addEntity(skeleton);
    setSkeleton(skeleton);
    ownsSkeleton = true;
}

const Matrix4& SceneMesh::skinMatrix(const BoneAssignment& assignment)
{
    if (assignment.boneID < skinMatrices.size()) {
        SkinMatrix& cached = skinMatrices[assignment.boneID];
        if (cached.bone != assignment.bone) {
            cached.bone = assignment.bone;
            cached.matrix = assignment.bone->getRestMatrix() * assignment.bone->getFinalMatrix();
        }
        return cached.matrix;
    }
    uncachedMatrix = assignment.bone->getRestMatrix() * assignment.bone->getFinalMatrix();
    return uncachedMatrix;
}

void SceneMesh::skinVertex(Vertex& vertex)
{
    Vector3 position, normal;
    for (const auto& assignment : vertex.boneAssignments) {
        if (!assignment->bone)
            continue;
        const Matrix4& matrix = skinMatrix(*assignment);
        position += (matrix * vertex.restPosition) * assignment->weight;
        normal += matrix.rotateVector(vertex.restNormal) * assignment->weight;
    }
    vertex.set(position.x, position.y, position.z);
    normal.Normalize();
    vertex.setNormal(normal.x, normal.y, normal.z);
}

void SceneMesh::skinMesh()
{
    skinMatrices.assign(skeleton ? skeleton->getNumBones() : 0, SkinMatrix());
    for (unsigned int p = 0; p < mesh->getPolygonCount(); ++p) {
        Polygon* polygon = mesh->getPolygon(p);
        for (unsigned int v = 0; v < polygon->getVertexCount(); ++v)
            skinVertex(*polygon->getVertex(v));
    }
    mesh->dirtyArray(RENDER_ARRAY_POSITIONS);
    mesh->dirtyArray(RENDER_ARRAY_NORMALS);
    mesh->dirtyArray(RENDER_ARRAY_TANGENTS);
}

void SceneMesh::renderMeshLocally()
{
    if (skeleton)
        skinMesh();
    Renderer* target = hubRenderer();
    if (mesh->useVertexColors)
        target->pushDataArrayForMesh(mesh, RENDER_ARRAY_COLORS);
    target->pushDataArrayForMesh(mesh, RENDER_ARRAY_POSITIONS);
    target->pushDataArrayForMesh(mesh, RENDER_ARRAY_NORMALS);
    target->pushDataArrayForMesh(mesh, RENDER_ARRAY_TANGENTS);
    target->pushDataArrayForMesh(mesh, RENDER_ARRAY_TEXCOORDS);
    target->drawArrays(mesh->getMeshType());
}

void SceneMesh::Render()
{
    Renderer* target = hubRenderer();
    target->setLineSize(lineWidth);
    target->setLineSmooth(lineSmooth);
    if (material)
        target->applyMaterial(material, localShaderOptions, 0);
    else
        target->setTexture(texture);
    if (useVertexBuffer)
        target->drawVertexBuffer(mesh->getVertexBuffer(), mesh->useVertexColors);
    else
        renderMeshLocally();
    if (material)
        target->clearShader();
    if (showVertexNormals)
        target->setTexture(nullptr);
}

} // namespace Korvid
