#pragma once

#include "KorvMatrix4.h"
#include "KorvSceneEntity.h"
#include "KorvString.h"

#include <cstdint>
#include <vector>

namespace Korvid {

class Bone;
class Material;
class Mesh;
class ShaderBinding;
class Skeleton;
class Texture;
class Vertex;
struct BoneAssignment;

// A 3D entity that draws one mesh with a material (and its own binding of the material's
// first pass) or a plain texture, from the mesh's vertex buffer or from client-side
// arrays. With a skeleton attached, the arrays path skins the vertices on the CPU first.
class SceneMesh : public SceneEntity {
public:
    // A mesh read from a mesh file; an unreadable file gives an empty mesh.
    explicit SceneMesh(const String& fileName);
    // A new empty mesh of that mesh type.
    explicit SceneMesh(int meshType);
    // Draws the given mesh and owns it (clear ownsMesh to share it).
    explicit SceneMesh(Mesh* mesh);
    // Deletes the owned skeleton, mesh and texture, and the local binding.
    ~SceneMesh() override;

    SceneMesh(const SceneMesh&) = delete;
    SceneMesh& operator=(const SceneMesh&) = delete;

    static SceneMesh* SceneMeshFromMesh(Mesh* mesh);

    Mesh* getMesh() const { return mesh; }
    Texture* getTexture() const { return texture; }
    Material* getMaterial() const { return material; }
    Skeleton* getSkeleton() const { return skeleton; }
    ShaderBinding* getLocalShaderOptions() const { return localShaderOptions; }

    // The previous mesh is left alive; the new one is not owned.
    void setMesh(Mesh* newMesh);
    // Lets go of the mesh if it is `ended`, an ending mesh that is not read: an empty mesh of
    // its own takes its place.
    void forgetMesh(const Mesh* ended);
    // The texture is not owned.
    void setTexture(Texture* newTexture);
    // Lets go of the texture if it is `ended`, an ending texture that is not read, also as the
    // local binding's "diffuse": the mesh is drawn untextured.
    void forgetTexture(const Texture* ended);
    // Lets go of the skeleton if it is `ended`, an ending skeleton that is not read: the bone
    // assignments point nowhere and the mesh keeps its last pose.
    void forgetSkeleton(const Skeleton* ended);
    // Through the material manager, which keeps the texture.
    void loadTexture(const String& fileName, bool clamp);
    // Drops the current material first; null or a material without shaders leaves none.
    // A texture already set is bound as "diffuse" in the new local binding.
    void setMaterial(Material* newMaterial);
    // Nothing changes when no material resource bears the name.
    void setMaterialByName(const String& name);
    void clearMaterial();

    // Attaches a skeleton the scene mesh does not own and resolves every bone
    // assignment; an assignment naming no bone of the skeleton keeps a null bone.
    void setSkeleton(Skeleton* newSkeleton);
    // Loads a skeleton file into a new skeleton, owned and added as a child entity.
    void loadSkeleton(const String& fileName);

    // Builds the mesh's vertex buffer once when caching, then draws from it while set.
    void cacheToVertexBuffer(bool cache);
    // Skins the mesh (with a skeleton) and draws it from client-side arrays.
    void renderMeshLocally();
    // Places every vertex from its rest data by its bones' rest and final matrices, with
    // the weights as stored; a vertex without a bone goes to the origin with a zero normal.
    void skinMesh();

    void Render() override;

    int32_t lightmapIndex = 0;
    bool showVertexNormals = false;
    double lineWidth = 1.0;
    bool lineSmooth = false;
    bool ownsMesh = true;
    bool ownsSkeleton = true;
    bool ownsTexture = false;
    bool useVertexBuffer = false;

protected:
    // Bounding radius and box from the mesh's vertices.
    void fitBoundsToMesh();

    Mesh* mesh;
    Texture* texture = nullptr;
    Material* material = nullptr;
    Skeleton* skeleton = nullptr;
    ShaderBinding* localShaderOptions = nullptr;

private:
    // A bone's rest matrix times its final matrix, computed once per skinning pass.
    struct SkinMatrix {
        const Bone* bone = nullptr;
        Matrix4 matrix;
    };
    const Matrix4& skinMatrix(const BoneAssignment& assignment);
    void skinVertex(Vertex& vertex);

    std::vector<SkinMatrix> skinMatrices;
    Matrix4 uncachedMatrix;
};

} // namespace Korvid
