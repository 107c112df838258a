/*
 * Draws a mesh with a texture or a material and, given a skeleton, deforms it on the CPU first.
 * Changes of mesh go through useMesh, which keeps the mesh non-null, watched and matched by the
 * bounds; the ownership flags tell the destructor what to delete. Render takes the vertex buffer
 * or the array path, and only the array path skins: skinMesh walks the vertices, skinVertex blends
 * the bones, and skinMatrix keeps one matrix per bone for that pass. When a watched mesh or
 * skeleton ends, the forget methods drop it and leave the entity drawable.
 */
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
{
    useMesh(new Mesh(fileName));
}

SceneMesh::SceneMesh(int meshType)
{
    useMesh(new Mesh(meshType));
}

SceneMesh::SceneMesh(Mesh* mesh)
{
    useMesh(mesh);
}

SceneMesh::~SceneMesh()
{
    announceEnd();
    // Watching stops before the deletes; otherwise the end of the mesh would run forgetMesh and
    // make a new mesh in a dying object.
    meshWatch.clear();
    skeletonWatch.clear();
    if (ownsSkeleton)
        delete skeleton;
    if (ownsMesh)
        delete mesh;
    if (ownsTexture)
        delete texture.get();
    delete localShaderOptions;
}

Made<SceneMesh> SceneMesh::SceneMeshFromMesh(Shared<Mesh> mesh)
{
    return new SceneMesh(mesh);
}

void SceneMesh::fitBoundsToMesh()
{
    bBoxRadius = mesh->getRadius();
    bBox = mesh->calculateBBox();
}

void SceneMesh::useMesh(Mesh* newMesh)
{
    meshWatch.unwatch(mesh);
    mesh = newMesh ? newMesh : new Mesh(MESH_TRIANGLES);
    meshWatch.watch(mesh);
    fitBoundsToMesh();
}

void SceneMesh::replaceOwnMesh(Mesh* newMesh)
{
    Mesh* previous = mesh;
    // Saved because the flag is about to describe the new mesh. useMesh also stops watching the
    // old one, so deleting it does not reach forgetMesh.
    const bool ownedPrevious = ownsMesh;
    useMesh(newMesh);
    ownsMesh = true;
    // Passing the current mesh again must not delete it.
    if (ownedPrevious && previous != mesh)
        delete previous;
}

void SceneMesh::forgetMesh(Mesh*)
{
    // Nulled first so that useMesh does not unwatch a mesh that is ending.
    mesh = nullptr;
    useMesh(nullptr);
    ownsMesh = true;
    useVertexBuffer = false;
}

void SceneMesh::setMesh(Mesh* newMesh)
{
    useMesh(newMesh);
    showVertexNormals = false;
    useVertexBuffer = false;
    // A null argument made useMesh create an empty mesh, which belongs to this entity; a mesh
    // passed in does not.
    ownsMesh = !newMesh;
}

void SceneMesh::setTexture(Texture* newTexture)
{
    texture = newTexture;
    ownsTexture = false;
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
    Shader* firstShader = newMaterial ? newMaterial->getShader(0) : nullptr;
    if (!firstShader)
        return;
    material = newMaterial;
    localShaderOptions = firstShader->createBinding();
    // A texture set earlier takes the place of the binding's diffuse one.
    if (texture) {
        localShaderOptions->clearTexture(DIFFUSE);
        localShaderOptions->addTexture(DIFFUSE, texture);
    }
}

void SceneMesh::setMaterialByName(const String& name)
{
    Resource* found = CoreServices::getInstance()->getResourceManager()->getResource(Resource::RESOURCE_MATERIAL, name);
    // An unknown name leaves the present material in place.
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
    skeletonWatch.unwatch(skeleton);
    skeleton = newSkeleton;
    skeletonWatch.watch(skeleton);
    // Bones are looked up again by ID; a null skeleton clears the pointers, which would otherwise
    // lead to bones of the old one.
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

void SceneMesh::forgetSkeleton(Skeleton*)
{
    skeleton = nullptr;
    // Runs through the vertices to clear their pointers to the ended skeleton's bones.
    setSkeleton(nullptr);
}

void SceneMesh::loadSkeleton(const String& fileName)
{
    auto* loaded = new Skeleton(fileName);
    addEntity(loaded);
    setSkeleton(loaded);
    // Set last, because setSkeleton resets the flag.
    ownsSkeleton = true;
}

const Bone* SceneMesh::boneOf(const BoneAssignment& assignment) const
{
    // skinMatrices has one entry per bone of the skeleton, so this bound also keeps the index used
    // in skinMatrix in range.
    if (!assignment.bone || !skeleton || assignment.boneID >= skinMatrices.size())
        return nullptr;
    return skeleton->getBone(static_cast<int>(assignment.boneID));
}

const Matrix4& SceneMesh::skinMatrix(uint32_t boneID, const Bone& bone)
{
    SkinMatrix& cached = skinMatrices[boneID];
    // The first vertex that uses a bone computes its matrix, and later ones reuse it.
    if (cached.bone != &bone) {
        cached.bone = &bone;
        cached.matrix = bone.getRestMatrix() * bone.getFinalMatrix();
    }
    return cached.matrix;
}

void SceneMesh::skinVertex(Vertex& vertex)
{
    Vector3 position, normal;
    for (const auto& assignment : vertex.boneAssignments) {
        const Bone* bone = boneOf(*assignment);
        if (!bone)
            continue;
        const Matrix4& matrix = skinMatrix(assignment->boneID, *bone);
        // The weights must add up to 1, as nothing divides by their sum. With weights 0.75 and
        // 0.25, and bones that take x to 5 and 1, x becomes 3.75 + 0.25 = 4.
        position += (matrix * vertex.restPosition) * assignment->weight;
        normal += matrix.rotateVector(vertex.restNormal) * assignment->weight;
    }
    vertex.set(position.x, position.y, position.z);
    normal.Normalize();
    vertex.setNormal(normal.x, normal.y, normal.z);
}

void SceneMesh::skinMesh()
{
    // Reset for each pass, since the bones may have moved since the last one.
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
