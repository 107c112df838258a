#pragma once

#include "KorvFollowed.h"
#include "KorvMade.h"
#include "KorvMatrix4.h"
#include "KorvSceneEntity.h"
#include "KorvShared.h"
#include "KorvString.h"
#include "KorvWatched.h"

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
// Each of mesh, texture, material and skeleton may be deleted elsewhere, whoever owns it:
// an empty mesh of its own takes the mesh's place, the others are let go of (the bone
// assignments then point nowhere and the mesh keeps its last pose).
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

    static Made<SceneMesh> SceneMeshFromMesh(Shared<Mesh> mesh);

    Mesh* getMesh() const { return mesh; }
    Texture* getTexture() const { return texture; }
    Material* getMaterial() const { return material; }
    Skeleton* getSkeleton() const { return skeleton; }
    ShaderBinding* getLocalShaderOptions() const { return localShaderOptions; }

    // The previous mesh is left alive; the new one is not owned.
    void setMesh(Mesh* newMesh);
    // The texture is not owned.
    void setTexture(Texture* newTexture);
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
    // Draws `newMesh` from now on and owns it; the mesh drawn until now goes if it was owned.
    void replaceOwnMesh(Mesh* newMesh);

    // Never null; watched by meshWatch.
    Mesh* mesh = nullptr;
    Watched<Texture> texture;
    Watched<Material> material;
    // Watched by skeletonWatch.
    Skeleton* skeleton = nullptr;
    // Owned.
    ShaderBinding* localShaderOptions = nullptr;

private:
    void useMesh(Mesh* newMesh);
    void forgetMesh(Mesh* ended);
    void forgetSkeleton(Skeleton* ended);
    // The bone of the skeleton that the assignment names, or null: skinning reads no bone
    // through the assignment itself, which another scene mesh's skeleton may have set.
    const Bone* boneOf(const BoneAssignment& assignment) const;

    // A bone's rest matrix times its final matrix, computed once per skinning pass.
    struct SkinMatrix {
        const Bone* bone = nullptr;
        Matrix4 matrix;
    };
    const Matrix4& skinMatrix(uint32_t boneID, const Bone& bone);
    void skinVertex(Vertex& vertex);

    std::vector<SkinMatrix> skinMatrices;
    Followed<&SceneMesh::forgetMesh> meshWatch{this};
    Followed<&SceneMesh::forgetSkeleton> skeletonWatch{this};
};

} // namespace Korvid
