/*
 * Keeps a face's vertices in order and derives its normal, tangent and 2D bounds from them. The
 * normal and tangent depend on the order of the first three vertices and are not refreshed when
 * vertices or texture coordinates change, so they must be calculated again afterwards.
 */
#include "KorvPolygon.h"

#include "KorvObjectLife.h"

namespace Korvid {

Polygon::Polygon() = default;

Polygon::~Polygon() = default;

Vertex* Polygon::addVertex(double x, double y, double z)
{
    // The returned pointer is only borrowed. It stays valid while the list grows, because the list
    // moves owning pointers and not the vertices.
    Vertex* vertex = new Vertex(x, y, z);
    addVertex(vertex);
    return vertex;
}

Vertex* Polygon::addVertex(double x, double y, double z, double u, double v)
{
    Vertex* vertex = new Vertex(x, y, z, u, v);
    addVertex(vertex);
    return vertex;
}

void Polygon::addVertex(Vertex* vertex)
{
    vertices.emplace_back(vertex);
}

void Polygon::removeVertex(int index)
{
    // Erasing frees the vertex, so pointers to it dangle, and later vertices move down by one
    // index. The index must be that of an existing vertex.
    vertices.erase(vertices.begin() + index);
}

static Vector3 positionOf(const Vertex& vertex)
{
    return Vector3(vertex.x, vertex.y, vertex.z);
}

void Polygon::calculateNormal()
{
    if (vertices.size() < 3)
        return;
    Vector3 a = positionOf(*vertices[0]) - positionOf(*vertices[1]);
    Vector3 b = positionOf(*vertices[1]) - positionOf(*vertices[2]);
    // The normal points to the side from which the corners run counter-clockwise: (0,0,0),
    // (1,0,0), (1,1,0) give +z.
    normal = a.crossProduct(b);
    normal.Normalize();
    for (auto& vertex : vertices)
        vertex->normal = normal;
}

void Polygon::calculateTangent()
{
    if (vertices.size() < 3)
        return;
    const Vertex& first = *vertices[0];
    const Vertex& second = *vertices[1];
    const Vertex& third = *vertices[2];

    Vector3 side0 = positionOf(first) - positionOf(second);
    Vector3 side1 = positionOf(third) - positionOf(first);
    Vector3 faceNormal = side1.crossProduct(side0);
    faceNormal.Normalize();

    double dv1 = first.texCoord.y - second.texCoord.y;
    double dv2 = third.texCoord.y - first.texCoord.y;
    double du1 = first.texCoord.x - second.texCoord.x;
    double du2 = third.texCoord.x - first.texCoord.x;

    Vector3 faceTangent = side0 * dv2 - side1 * dv1;
    faceTangent.Normalize();
    Vector3 binormal = side0 * du2 - side1 * du1;
    binormal.Normalize();
    // The raw tangent's sign depends on the mapping. For those same corners with texture
    // coordinates (0,0), (1,0), (1,1) it is (-1,0,0) and the binormal (0,1,0); their cross product
    // opposes the normal, so the tangent flips to (1,0,0), where u grows.
    if (faceTangent.crossProduct(binormal).dot(faceNormal) < 0)
        faceTangent = -faceTangent;

    tangent = faceTangent;
    for (auto& vertex : vertices)
        vertex->tangent = tangent;
}

Rectangle Polygon::getBounds2D() const
{
    double left = 1e9, top = 1e9;
    for (const auto& vertex : vertices) {
        if (vertex->x < left)
            left = vertex->x;
        if (vertex->y < top)
            top = vertex->y;
    }
    double width = 0, height = 0;
    // Extents need the final minimum, hence the second pass: x values 5, 2, 3 give left 2 and
    // width 3.
    for (const auto& vertex : vertices) {
        if (vertex->x - left > width)
            width = vertex->x - left;
        if (vertex->y - top > height)
            height = vertex->y - top;
    }
    Rectangle bounds;
    bounds.setRect(left, top, width, height);
    return bounds;
}

void Polygon::flipUVY()
{
    for (auto& vertex : vertices)
        vertex->texCoord.y = 1 - vertex->texCoord.y;
}

} // namespace Korvid
