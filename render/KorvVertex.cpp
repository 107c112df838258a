/*
 * Builds vertices and keeps their bone weights. The longer constructors run the position
 * constructor first and then add a normal, a texture coordinate or both, so restPosition is set
 * whichever one is used.
 */
#include "KorvVertex.h"

#include <algorithm>

namespace Korvid {

Vertex::Vertex()
    : Vertex(0, 0, 0)
{
}

Vertex::Vertex(double x, double y, double z)
    : Vector3(x, y, z)
    , restPosition(x, y, z)
{
}

Vertex::Vertex(double x, double y, double z, double u, double v)
    : Vertex(x, y, z)
{
    texCoord = Vector2(u, v);
}

Vertex::Vertex(double x, double y, double z, double nx, double ny, double nz)
    : Vertex(x, y, z)
{
    normal = Vector3(nx, ny, nz);
}

Vertex::Vertex(double x, double y, double z, double nx, double ny, double nz, double u, double v)
    : Vertex(x, y, z, nx, ny, nz)
{
    texCoord = Vector2(u, v);
}

Vertex::~Vertex() = default;

void Vertex::setNormal(double nx, double ny, double nz)
{
    normal = Vector3(nx, ny, nz);
}

void Vertex::setTexCoord(double u, double v)
{
    texCoord = Vector2(u, v);
}

void Vertex::addBoneAssignment(uint32_t boneID, double weight)
{
    auto assignment = std::make_unique<BoneAssignment>();
    assignment->boneID = boneID;
    // The clamp looks at one weight alone, so a vertex may still sum to more than 1: two weights
    // of 0.8 stay so until normalizeWeights turns them into 0.5 each.
    if (weight > 1)
        weight = 1;
    if (weight < 0)
        weight = 0;
    assignment->weight = weight;
    boneAssignments.push_back(std::move(assignment));
}

void Vertex::normalizeWeights()
{
    double sum = 0;
    for (const auto& assignment : boneAssignments)
        sum += assignment->weight;
    // A vertex without assignments ends here too.
    if (sum == 0)
        return;
    double factor = 1 / sum;
    for (auto& assignment : boneAssignments)
        assignment->weight *= factor;
}

} // namespace Korvid
