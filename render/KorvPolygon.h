#pragma once

#include "KorvObjectLife.h"
#include "KorvRectangle.h"
#include "KorvVector3.h"
#include "KorvVertex.h"

#include <memory>
#include <vector>

namespace Korvid {

// One face: an ordered list of vertices it owns, with a face normal and tangent
// computed from its first three vertices.
class Polygon : public ObjectLife {
public:
    Polygon();
    virtual ~Polygon();

    Polygon(const Polygon&) = delete;
    Polygon& operator=(const Polygon&) = delete;

    unsigned int getVertexCount() const { return static_cast<unsigned int>(vertices.size()); }
    Vertex* getVertex(unsigned int index) const { return vertices[index].get(); }

    Vertex* addVertex(double x, double y, double z);
    Vertex* addVertex(double x, double y, double z, double u, double v);
    // The polygon takes ownership of the vertex.
    void addVertex(Vertex* vertex);
    void removeVertex(int index);

    Vector3 getFaceNormal() const { return normal; }
    Vector3 getFaceTangent() const { return tangent; }
    // Sets the face normal only; vertex normals stay.
    void setNormal(const Vector3& faceNormal) { normal = faceNormal; }

    // Face normal from the first three vertices, copied into every vertex.
    void calculateNormal();
    // Face tangent (the direction in which u grows) from the first three vertices,
    // copied into every vertex.
    void calculateTangent();
    // Bounds of the vertices' x and y; (1e9, 1e9, 0, 0) without vertices.
    Rectangle getBounds2D() const;
    // Turns every texture coordinate (u, v) into (u, 1 - v).
    void flipUVY();

    // When set, drawing sends each vertex's normal; otherwise the face normal.
    bool useVertexNormals = true;

private:
    std::vector<std::unique_ptr<Vertex>> vertices;
    Vector3 normal;
    Vector3 tangent;
};

} // namespace Korvid
