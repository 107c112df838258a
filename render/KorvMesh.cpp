/*
 * Holds a mesh's polygons and computes normals, tangents, extents and a new centre from their
 * vertices. Methods that change vertex data here do not rebuild the cached streams; they set dirty
 * flags, and storeRenderArray clears a slot's flag when a fresh stream is handed in. Positions are
 * matched by exact coordinates, not by vertex object, when normals are smoothed or connected faces
 * are looked up.
 */
#include "KorvMesh.h"

#include "KorvObjectLife.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace Korvid {

Mesh::Mesh(int type)
    : meshType(type)
{
}

Mesh::Mesh(const String& path)
    : meshType(MESH_TRIANGLES)
{
    // The result is not checked: after a failed load the mesh stays an empty triangle mesh, while
    // a successful load replaces the type with the file's.
    loadMesh(path);
}

Mesh::~Mesh() = default;

// After this getRenderArray gives null for every slot, even where the dirty flag says clean, so
// users of a stream must also test the pointer.
void Mesh::clearMesh()
{
    polygons.clear();
    vertexBuffer.reset();
    for (auto& array : renderArrays)
        array.reset();
    vertexBufferAttached = false;
    useVertexColors = false;
}

void Mesh::addPolygon(Adopted<Polygon> polygon)
{
    polygons.emplace_back(polygon);
    dirtyVertexStreams();
}

unsigned int Mesh::getVertexCount() const
{
    unsigned int count = 0;
    for (const auto& polygon : polygons)
        count += polygon->getVertexCount();
    return count;
}

void Mesh::setVertexBuffer(Adopted<VertexBuffer> buffer)
{
    // Resetting a unique_ptr to the pointer it already holds would delete the buffer and keep a
    // dangling pointer, hence the test.
    if (buffer != vertexBuffer.get())
        vertexBuffer.reset(buffer);
    vertexBufferAttached = true;
}

void Mesh::dirtyArray(unsigned int type)
{
    if (type < RENDER_ARRAY_SLOTS)
        renderArrayDirty[type] = true;
}

void Mesh::dirtyArrays()
{
    for (bool& dirty : renderArrayDirty)
        dirty = true;
}

// Covers only the slots from positions to tangents; dirtyArrays marks all 16.
void Mesh::dirtyVertexStreams()
{
    for (int type = RENDER_ARRAY_POSITIONS; type <= RENDER_ARRAY_TANGENTS; ++type)
        renderArrayDirty[type] = true;
}

RenderDataArray* Mesh::getRenderArray(unsigned int type) const
{
    return type < RENDER_ARRAY_SLOTS ? renderArrays[type].get() : nullptr;
}

// Takes ownership of the array in every case: one for a slot outside 0 to 15 is deleted at once,
// so the caller must not use it afterwards.
void Mesh::storeRenderArray(unsigned int type, RenderDataArray* array)
{
    if (type >= RENDER_ARRAY_SLOTS) {
        delete array;
        return;
    }
    renderArrays[type].reset(array);
    renderArrayDirty[type] = false;
}

// Sets the flag on the polygons present now; polygons added later keep their own setting.
void Mesh::useVertexNormals(bool flag)
{
    for (auto& polygon : polygons)
        polygon->useVertexNormals = flag;
    dirtyArray(RENDER_ARRAY_NORMALS);
}

namespace {

// An exact vertex position as a hash key: the three doubles compared with ==, so
// -0 and +0 are one position. Positions holding NaN equal nothing and are never keys.
struct PositionKey {
    double x, y, z;
    bool operator==(const PositionKey& other) const { return x == other.x && y == other.y && z == other.z; }
};

struct PositionKeyHash {
    static size_t bitsOf(double value)
    {
        // Keys that compare equal must hash equal, and -0 and +0 differ in their sign bit.
        if (value == 0)
            value = 0; // folds -0 into +0
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        // Doubles such as 1.0 or 2.0 have only zeros in their low bits. Folding the high bits down
        // lets such values differ in the bits that choose a bucket.
        return static_cast<size_t>(bits ^ (bits >> 29));
    }
    size_t operator()(const PositionKey& key) const
    {
        size_t hash = bitsOf(key.x);
        hash = hash * 0x9E3779B97F4A7C15ull + bitsOf(key.y);
        hash = hash * 0x9E3779B97F4A7C15ull + bitsOf(key.z);
        return hash;
    }
};

bool hasNaN(const Vertex& vertex)
{
    return std::isnan(vertex.x) || std::isnan(vertex.y) || std::isnan(vertex.z);
}

// The face normals summed per position, each polygon counted once, in mesh order.
struct FaceNormalSum {
    Vector3 sum;
    int faces = 0;
    const Polygon* lastFace = nullptr;
};

} // namespace

// Works in two passes: the first sums face normals per position, the second writes the normalised
// mean to each vertex there. At a cube corner the face normals (1,0,0), (0,1,0) and (0,0,1) sum to
// (1,1,1), and the vertices there all get about (0.577, 0.577, 0.577). Without `smooth` only each
// polygon's calculateNormal runs.
void Mesh::calculateNormals(bool smooth, double /*angle*/)
{
    for (auto& polygon : polygons)
        polygon->calculateNormal();

    if (smooth && !polygons.empty()) {
        std::unordered_map<PositionKey, FaceNormalSum, PositionKeyHash> sums;
        sums.reserve(getVertexCount());
        for (const auto& polygon : polygons) {
            for (unsigned int i = 0; i < polygon->getVertexCount(); ++i) {
                const Vertex& vertex = *polygon->getVertex(i);
                if (hasNaN(vertex))
                    continue;
                FaceNormalSum& entry = sums[PositionKey{vertex.x, vertex.y, vertex.z}];
                // Polygons are visited one after another, so remembering the last one is enough to
                // count a polygon once, even if several of its vertices share the position.
                if (entry.lastFace == polygon.get())
                    continue;
                entry.sum = entry.sum + polygon->getFaceNormal();
                entry.faces++;
                entry.lastFace = polygon.get();
            }
        }
        for (auto& polygon : polygons) {
            for (unsigned int i = 0; i < polygon->getVertexCount(); ++i) {
                Vertex& vertex = *polygon->getVertex(i);
                if (hasNaN(vertex))
                    continue;
                // The first pass made an entry for every position without NaN, so this lookup
                // finds one with at least one face and the division below is never by 0.
                const FaceNormalSum& entry = sums[PositionKey{vertex.x, vertex.y, vertex.z}];
                Vector3 mean = entry.sum / static_cast<double>(entry.faces);
                mean.Normalize();
                vertex.normal = mean;
            }
        }
    }
    dirtyArray(RENDER_ARRAY_NORMALS);
}

void Mesh::calculateTangents()
{
    for (auto& polygon : polygons)
        polygon->calculateTangent();
    dirtyArray(RENDER_ARRAY_TANGENTS);
}

// The box is symmetric about the origin, not fitted to the vertices: x values from -1 to 3 give a
// width of 6. An empty mesh gives zero.
Vector3 Mesh::calculateBBox() const
{
    Vector3 extent;
    for (const auto& polygon : polygons) {
        for (unsigned int i = 0; i < polygon->getVertexCount(); ++i) {
            const Vertex& vertex = *polygon->getVertex(i);
            extent.x = std::max(extent.x, std::fabs(vertex.x));
            extent.y = std::max(extent.y, std::fabs(vertex.y));
            extent.z = std::max(extent.z, std::fabs(vertex.z));
        }
    }
    return extent * 2.0;
}

double Mesh::getRadius() const
{
    double radius = 0;
    for (const auto& polygon : polygons) {
        for (unsigned int i = 0; i < polygon->getVertexCount(); ++i) {
            const Vertex& vertex = *polygon->getVertex(i);
            double length = Vector3(vertex.x, vertex.y, vertex.z).length();
            // A NaN length fails this comparison and is skipped.
            if (length > radius)
                radius = length;
        }
    }
    return radius;
}

Vector3 Mesh::recenterMesh()
{
    // Both corners start at the origin, which is why the box always holds it. Vertices with x from
    // 2 to 6 give the range 0 to 6 and a centre of 3, and end up from -1 to 3.
    Vector3 largest, smallest;
    for (const auto& polygon : polygons) {
        for (unsigned int i = 0; i < polygon->getVertexCount(); ++i) {
            const Vertex& vertex = *polygon->getVertex(i);
            largest.x = std::max(largest.x, vertex.x);
            largest.y = std::max(largest.y, vertex.y);
            largest.z = std::max(largest.z, vertex.z);
            smallest.x = std::min(smallest.x, vertex.x);
            smallest.y = std::min(smallest.y, vertex.y);
            smallest.z = std::min(smallest.z, vertex.z);
        }
    }
    Vector3 centre = (largest + smallest) * 0.5;

    std::unordered_set<const Vertex*> moved;
    for (auto& polygon : polygons) {
        for (unsigned int i = 0; i < polygon->getVertexCount(); ++i) {
            Vertex* vertex = polygon->getVertex(i);
            // Polygons may share a vertex object; without this set it would be shifted once for
            // each polygon that uses it.
            if (!moved.insert(vertex).second)
                continue;
            vertex->x -= centre.x;
            vertex->y -= centre.y;
            vertex->z -= centre.z;
        }
    }
    dirtyArray(RENDER_ARRAY_POSITIONS);
    return centre;
}

std::vector<Polygon*> Mesh::getConnectedFaces(const Vertex* vertex) const
{
    std::vector<Polygon*> faces;
    for (const auto& polygon : polygons) {
        for (unsigned int i = 0; i < polygon->getVertexCount(); ++i) {
            const Vertex& other = *polygon->getVertex(i);
            if (other.x == vertex->x && other.y == vertex->y && other.z == vertex->z) {
                faces.push_back(polygon.get());
                // One match is enough; stopping here keeps a polygon from being listed twice.
                break;
            }
        }
    }
    return faces;
}

} // namespace Korvid
