#pragma once

#include "KorvColor.h"
#include "KorvLazyVector.h"
#include "KorvObjectLife.h"
#include "KorvVector2.h"
#include "KorvVector3.h"

#include <cstdint>
#include <memory>

namespace Korvid {

class Bone;

// One bone's share in moving a vertex.
struct BoneAssignment : ObjectLife {
    uint32_t boneID = 0;
    double weight = 0;
    // The skeleton's bone, set when a scene mesh attaches a skeleton; not owned, and never
    // followed: skinning takes the bone of the scene mesh's own skeleton at boneID.
    Bone* bone = nullptr;
};

// A corner of a face: its position (the inherited x, y, z) with the attributes that
// drawing, lighting and skinning need. A polygon frees the vertices it removes while it
// lives, so it announces its end; its script handles hold its Vector3 part.
class Vertex : public Vector3, public ObjectLife {
public:
    Vertex();
    Vertex(double x, double y, double z);
    Vertex(double x, double y, double z, double u, double v);
    Vertex(double x, double y, double z, double nx, double ny, double nz);
    Vertex(double x, double y, double z, double nx, double ny, double nz, double u, double v);
    virtual ~Vertex();

    Vertex(const Vertex&) = delete;
    Vertex& operator=(const Vertex&) = delete;

    void setNormal(double nx, double ny, double nz);
    void setTexCoord(double u, double v);
    Vector2 getTexCoord() const { return texCoord; }

    // Appends an assignment with the weight clamped to 0..1.
    void addBoneAssignment(uint32_t boneID, double weight);
    int getNumBoneAssignments() const { return static_cast<int>(boneAssignments.size()); }
    BoneAssignment* getBoneAssignment(unsigned int index) const { return boneAssignments[index].get(); }
    // Scales the weights so that they sum to 1; weights that sum to 0 stay as they are.
    void normalizeWeights();

    // First: it fills the word that the end flag of ObjectLife starts.
    bool useVertexColor = false;
    Vector3 restNormal;
    Vector3 restPosition;
    Vector3 normal;
    Vector3 tangent;
    Color vertexColor;
    Vector2 texCoord;
    // Allocated with the first assignment: most vertices have none.
    LazyVector<std::unique_ptr<BoneAssignment>> boneAssignments;
};

} // namespace Korvid
